// The integer-variable strategies of a mixed-integer solve: integer
// variables relaxed to continuous ones, binaries replaced by complementarity
// pairs, all on a reformulated clone (kind 6) solved by ZV_solve, whose
// results are copied back into the host's context.
#pragma once

#include <cstdint>

#include "solve/algorithm_registry.h"
#include "zorvan.h"

// The clone's user pointer and the user pointer of its output routine.
struct MINLPintvarRecord {
  int32_t n, m;
  int64_t nnzJ, nnzH;
  ZV_context *clone;
  int32_t cloneN, cloneM;
  int64_t cloneNnzJ, cloneNnzH;
  int64_t spare[2];
  ZV_context *host;
  double *hostX;
  double *hostLambda;
  int32_t *action;
  void *userParams;
};

// The reformulation object, held by the host's context while it runs.
struct MINLPintvarData {
  ZV_context *host;
  MINLPintvarRecord *record;
  ZV_context *clone;
  double *x, *lambda, *c, *objGrad, *jac, *hess, *hessVec;  // clone-size work arrays
  double *hostX, *hostLambda;
  int32_t *action;  // per host variable: 0 keep, 1 relax, 2 complementarity pair
};

// Actions of the action array.
enum IntvarAction : int32_t { INTVAR_KEEP = 0, INTVAR_RELAX = 1, INTVAR_PAIR = 2 };

// 1 when the reformulation must run (a variable set to relax or to a pair,
// or mip_intvar_strategy 1 or 2); a least-squares model asking for pairs
// gets the two warnings, the option 0 and the answer 0.
int MINLPcheckIntvarStrategy(ZV_context *zc);

// A zeroed object held by the context.
MINLPintvarData *MINLPintvarCreate(ZV_context *zc);
// Builds the reformulated clone: 0, -600 when the clone or a builder call
// failed, -503 when the complementarity pairs ran out of memory.
int MINLPapplyIntvarStrategy(ZV_context *zc, MINLPintvarData *data);
// Solves the clone and copies its results into the host's context and the
// host's obj, x and lambda; returns the clone's solve result.
int MINLPintvarSolve(MINLPintvarData *data, double *x, double *lambda, double *obj, void *userParams);
// The clone, the record and the arrays; then the object itself.
void MINLPintvarRelease(MINLPintvarData *data);
void MINLPintvarFree(MINLPintvarData *data);
// The clone's output routine: the text through the host's messages.
int MINLPintvarPuts(const char *text, void *record);

// Releases and frees the object the context holds, if any.
void releaseIntvarObject(ZV_context *zc);

// The reformulation road of the mixed-integer entry: create, apply, solve
// when apply gave 0, release and free on every way out; the result is also
// the host's last return code.
int runIntvarStrategy(ZV_context *zc, const SolveCallArgs &args);
