// Fixed variables: a variable whose bounds coincide leaves the presolved
// problem at that value (operation 1). The postsolve gives it the bound
// multiplier that makes its Lagrangian gradient vanish; the point expansion
// writes its value back into application points.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"
#include "presolve/postsolve/presolve_records.h"

// Removes variable rec.var at rec.value (snapshot -1 on entry) with its
// record and operation; with one presolved variable left it is only fixed
// in its bounds. A complementarity partner of a variable fixed away from 0
// is fixed at 0 in turn. 0 or a negative code (-204, -205 for a partner
// whose bounds exclude 0, a failed push).
int addFixedVarRecord(ZV_context *zc, PresolveData *pd, FixedVarRecord rec);

// Removes rec.var at rec.value with its record and operation 1 whatever
// presolveop_fixvar says (with one presolved variable left it is only fixed
// in its bounds); no partner rule. 0 or a negative code.
int removeWithFixedVarRecord(ZV_context *zc, PresolveData *pd, FixedVarRecord rec);
// The complementarity partner p of a variable fixed away from 0 must be 0:
// 0 when its bounds (presolve and application) allow it, else the report of
// infeasible variable bounds (-205).
int requirePartnerZero(ZV_context *zc, PresolveData *pd, int32_t p);
// Marks removed every complementarity pair that lost a variable.
void markRemovedPairs(ZV_context *zc);

// Whether x_j may leave its start value for `value`: no host start value,
// one equal to value, or the resolved presolve_initpt allows the shift.
bool startValueMayMove(const ZV_context *zc, int32_t j, double value);

// residual: the app_n dual residuals; multipliers: app_l.
void postsolveFixedVar(ZV_context *zc, PresolveData *pd, const FixedVarRecord &rec, double *residual,
                       double *multipliers);
// 1 when point[var] changed to the fixed value, else 0.
int expandFixedVar(const FixedVarRecord &rec, double *point);
