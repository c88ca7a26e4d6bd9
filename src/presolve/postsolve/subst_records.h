// Records of the substitutions: a variable solved from a two-variable
// equality row (operation 13) or from a longer one (operation 14), the
// replay that gives the eliminated variable its value back and the
// postsolve that gives the removed row its multiplier.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct SimpleSubstRecord {
  int32_t row;        // the removed equality row
  int32_t substi;     // the eliminated variable g
  int32_t stay;       // the kept variable h
  double stayLo;      // presolve bounds of h after the substitution
  double stayUp;
  double coefSubsti;  // F, coefficient of g in the row
  double objSubsti;   // objective coefficient of g at the substitution
  double coefStay;    // E, coefficient of h in the row
  double rhs;         // b, the row's right-hand side
  int32_t snapshot;   // g's saved column (without the row)
};

struct SubstRecord {
  int32_t row;        // the removed equality row
  int32_t substiPos;  // position of the eliminated variable in the saved row
  double objSubsti;   // its objective coefficient at the substitution
  double rhs;         // b, the row's right-hand side
  int32_t snapshot;   // the saved row followed by the eliminated variable's column
};

// Room for one more record: max(1, min(app_m, app_n, 2 capacity)).
SimpleSubstRecord *reserveSimpleSubstRecord(ZV_context *zc, PresolveData *pd);
SubstRecord *reserveSubstRecord(ZV_context *zc, PresolveData *pd);

// x[substi] := (rhs - coefStay x[stay]) / coefSubsti; 1 when x changed.
int expandSimpleSubst(ZV_context *zc, double *x, const SimpleSubstRecord &rec);
// The eliminated variable from the saved row; 1 when x changed.
int expandSubst(ZV_context *zc, PresolveData *pd, double *x, const SubstRecord &rec);
// The expansion of one operation when it is a substitution, else 0.
int expandSubstitutionOp(ZV_context *zc, PresolveData *pd, const PresolveOp &op, double *x);
// Every substitution on the stack replayed on x, newest first.
void replaySubstitutions(ZV_context *zc, PresolveData *pd, double *x);

// The removed row's multiplier that makes the eliminated variable
// stationary; residual and multipliers as the postsolve walk keeps them.
void postsolveSimpleSubst(ZV_context *zc, PresolveData *pd, const SimpleSubstRecord &rec, double *residual,
                          double *multipliers);
void postsolveSubst(ZV_context *zc, PresolveData *pd, const SubstRecord &rec, double *residual,
                    double *multipliers);
