// The block of the augmented Lagrangian method inside the context: the
// point and multiplier vectors of a run, the penalty and the tolerances of
// the outer iteration, and the counters its termination test keeps.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

// The subproblem step of a run.
enum AugLagrMode : int32_t {
  AUGLAG_MODE_BOUND_CLONE = 1,     // bound-constrained subproblem on a cloned context
  AUGLAG_MODE_PDLP = 2,            // first-order primal-dual periods for an LP
  AUGLAG_MODE_ELASTIC_CLONE = 4,   // constrained subproblem with elastic slacks on a clone
  AUGLAG_MODE_PROJECTED_GRAD = 5,  // internal projected-gradient iteration
};

// subproblemKind by mode.
enum AugLagrSubproblemKind : int32_t {
  AUGLAG_SUB_PROJECTED_GRAD = 11,
  AUGLAG_SUB_BOUND_CLONE = 12,
  AUGLAG_SUB_PDLP = 21,
  AUGLAG_SUB_ELASTIC_CLONE = 41,
};

struct AugLagrCallbackData {
  ZV_context *parent;
};

// Mode 2: the matrices, the record and the LP view of the first-order
// method (auglag_pdlp_frame.cpp owns it).
struct AugLagrPdlp;

struct AugLagrDebugFiles {
  FILE *summary;
  FILE *profile;
};

struct AugLagrState {
  int32_t mode;
  int32_t subproblemKind;
  int32_t pointLen;
  int32_t multLen;
  double *point;  // pre_n variables, then the slack slots
  double *mult;   // pre_m constraint multipliers, then pre_n bound multipliers
  double *step;
  double *multStep;
  double stepNorm;
  double multStepNorm;
  double sigma;
  double penaltyCap;
  double pTol;
  double dTol;
  double primalStep;
  double halfResidualSq;
  double stationarityErr;
  double complementarityErr;
  double gradNormStart;
  double prevFeasErr;
  double subObj;
  double subKkt;
  int32_t subIterLast;
  int32_t subIterTotal;
  double lastSubFeasErr;
  int32_t feasRiseCount;
  int32_t lastSubStatus;
  int32_t convergedCount;
  int32_t restartRequested;
  ZV_context *subContext;
  AugLagrCallbackData *callbackData;
  AugLagrDebugFiles *debugFiles;
  // Per constraint: the point position of its slack (-1 for none).
  int32_t *rowSlot;
  // Termination-test bookkeeping of the solve.
  double preInfeas;      // infeasibility of the presolved problem at `point`
  double prevAppObj;     // application objective at the previous test
  int32_t prevFeasible;  // feasible flag at the previous test
  int32_t foundFeasible;
  int32_t consecFeasible;  // tests in a row at a feasible point
  int32_t smallStepCount;
  int32_t smallChangeCount;
  int32_t infeasStallCount;  // kept by other methods; this one never advances it
  // Mode 2 only: the first-order LP method's weights and counters.
  int32_t numMv;
  int32_t isAvrg;
  double optGap;
  double nu;
  double pweight;
  AugLagrPdlp *pdlp;
};

// The context's block, created zero-filled on first use.
AugLagrState *augLagrStateOf(ZV_context *zc);
// Frees the block and its vectors; the context's pointer becomes NULL.
void augLagrFreeState(ZV_context *zc);
// Frees the vectors of a run; the scalars stay for a restart.
void augLagrFreeRunVectors(ZV_context *zc, AugLagrState *al);

inline bool augLagrElastic(const AugLagrState *al) { return al->mode == AUGLAG_MODE_ELASTIC_CLONE; }

// The final feasibility target min(scale feastol, feastol_abs).
inline double augLagrFeasTarget(const ZV_context *zc) {
  const double scaled = zc->feasErrorScale * zc->resolvedFeastol;
  return scaled < zc->resolvedFeastolAbs ? scaled : zc->resolvedFeastolAbs;
}

// Keeps the context's report copies (penalty, subproblem iterations) in step.
inline void augLagrSyncReport(ZV_context *zc, const AugLagrState *al) {
  zc->alPenalty = al->sigma;
  zc->alSubIterTotal = al->subIterTotal;
}
