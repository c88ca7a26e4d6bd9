// Set-up of a run of the augmented Lagrangian method and its start point.
// The set-up answers -1 for a maximisation, for an LP method on a model
// that is not an LP, or when the debug files cannot be opened.
#include <algorithm>
#include <cstdio>

#include "auglag/auglag_debug_files.h"
#include "auglag/auglag_pdlp_frame.h"
#include "auglag/auglag_penalty.h"
#include "auglag/auglag_solve.h"
#include "context/alloc.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "solve/feasibility.h"

namespace {

// Limits the size of the elastic start slacks only; the other modes do not use it.
constexpr double kElasticSlackCap = 1e3;

// Slots of the non-elastic layout: one-sided rows first, then ranged rows,
// each in row order; equalities and free rows have none.
void assignSlots(ZV_context *zc, AugLagrState *al) {
  // With pre_n = 4 and rows ranged, lower, equal, upper, the lower row gets slot 4, the upper row
  // 5 and the ranged row 6, and the equality keeps -1. The elastic mode gives every row slot pre_n
  // + i, which the evaluations index directly.
  int32_t next = zc->pre_n;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    const int t = zc->conType[i];
    al->rowSlot[i] = -1;
    if (al->mode == AUGLAG_MODE_ELASTIC_CLONE) {
      al->rowSlot[i] = zc->pre_n + i;
    } else if (t == BOUND_LOWER || t == BOUND_UPPER) {
      al->rowSlot[i] = next++;
    }
  }
  if (al->mode == AUGLAG_MODE_ELASTIC_CLONE) return;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (zc->conType[i] == BOUND_RANGE) al->rowSlot[i] = next++;
  }
}

// Reads pre_c, which must hold the constraint values at the start point.
double startSlack(const ZV_context *zc, const AugLagrState *al, int32_t i) {
  const double c = zc->pre_c[i];
  const double l = zc->pre_cLoBnds[i];
  const double u = zc->pre_cUpBnds[i];
  const int t = zc->conType[i];
  if (al->mode == AUGLAG_MODE_ELASTIC_CLONE) {
    // The slack only repairs a violation: c = 7 against an upper bound of 5 gives -2, so c + s =
    // 5, while c = 3 gives 0.
    if (t == BOUND_UPPER) return std::max(-kElasticSlackCap, std::min(0.0, u - c));
    if (t == BOUND_LOWER) return std::min(kElasticSlackCap, std::max(0.0, l - c));
    return std::clamp(u - c, -kElasticSlackCap, kElasticSlackCap);
  }
  // A satisfied row starts with residual 0: c = 3 and upper bound 5 give slack 2. A violated one
  // gets slack 0, so its residual is the violation.
  if (t == BOUND_UPPER) return std::max(0.0, u - c);
  if (t == BOUND_LOWER) return std::max(0.0, c - l);
  // For the range 1 to 4 and c = 6 the slack is cut to 3, leaving the residual 6 - 1 - 3 = 2. The
  // clamp requires u >= l.
  if (t == BOUND_RANGE) return std::clamp(c - l, 0.0, u - l);
  return 0.0;
}

int countNonEqualities(const ZV_context *zc) {
  int count = 0;
  // Free rows are counted too although assignSlots gives them no slot, so the point can end in
  // entries no row uses; they start at 0.
  for (int32_t i = 0; i < zc->pre_m; ++i) count += zc->conType[i] != BOUND_EQUAL ? 1 : 0;
  return count;
}

}  // namespace

// Needs the slots and lengths already set. Without pre_x the whole point, slacks included, is
// zero; pre_l must hold constraint and then bound multipliers, multLen in all.
void augLagrInitPoint(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  std::fill(al->point, al->point + al->pointLen, 0.0);
  if (zc->pre_x != nullptr) {
    std::copy(zc->pre_x, zc->pre_x + zc->pre_n, al->point);
    for (int32_t i = 0; i < zc->pre_m; ++i) {
      if (al->rowSlot[i] >= 0) al->point[al->rowSlot[i]] = startSlack(zc, al, i);
    }
  }
  if (zc->pre_l != nullptr) {
    std::copy(zc->pre_l, zc->pre_l + al->multLen, al->mult);
  } else {
    std::fill(al->mult, al->mult + al->multLen, 0.0);
  }
}

// The mode and restartRequested must be set in the state beforehand. The lengths come first, then
// the arrays, slots and start point, and the penalty last, as each step reads what the earlier
// ones stored.
int augLagrInit(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  const SolverOptions &o = zc->options;
  if (zc->pre_objGoal == 1 || zc->objGoal == 1) {
    std::fputs("AugLagr: I cannot yet solve maximization.\n", stdout);
    std::fflush(stdout);
    return -1;
  }
  if (augLagrOpenDebugFiles(zc) == 0) {
    zc->solveState = SOLVE_STATE_DONE;
    return -1;
  }
  void *data = nullptr;
  allocBytes(zc, &data, sizeof(AugLagrCallbackData));
  al->callbackData = static_cast<AugLagrCallbackData *>(data);
  al->callbackData->parent = zc;
  zc->returnCode = 0;
  al->subContext = nullptr;
  al->lastSubStatus = 0;
  al->convergedCount = 0;
  al->penaltyCap = o.al_maxpenalty;
  const bool elastic = al->mode == AUGLAG_MODE_ELASTIC_CLONE;
  al->pointLen = zc->pre_n + (elastic ? zc->pre_m : countNonEqualities(zc));
  al->multLen = zc->pre_m + zc->pre_n;
  // At least one element is requested, so a model without variables or rows still gets an array.
  allocDoubles(zc, &al->point, static_cast<uint64_t>(std::max(al->pointLen, 1)));
  allocDoubles(zc, &al->step, static_cast<uint64_t>(std::max(al->pointLen, 1)));
  allocDoubles(zc, &al->mult, static_cast<uint64_t>(std::max(al->multLen, 1)));
  allocDoubles(zc, &al->multStep, static_cast<uint64_t>(std::max(al->multLen, 1)));
  allocInts(zc, &al->rowSlot, static_cast<uint64_t>(std::max(zc->pre_m, 1)));
  assignSlots(zc, al);
  augLagrInitPoint(zc);
  const bool restarting = al->restartRequested != 0;
  // A restart rebuilds the point and penalty but carries on the iteration totals; convergedCount
  // and lastSubStatus above are reset either way.
  if (!restarting) {
    zc->nIters = 0;
    al->subIterTotal = 0;
    al->feasRiseCount = 0;
    al->lastSubFeasErr = 0.0;
  }
  if (al->mode == AUGLAG_MODE_PDLP) {
    if (zc->pre_isLinear == 0) {
      if (o.outlev > 2) logMessage(zc, "The problem is not an LP.  The algorithm choice must be revised.\n");
      return -1;
    }
    al->subproblemKind = AUGLAG_SUB_PDLP;
    // Fails when its own layout disagrees with the lengths set above. It also fills nu and
    // pweight, which the next two lines read.
    if (augLagrPdlpSetup(zc, al) != 0) return -1;
    // The weight splits one step size between the dual and primal sides: nu = 0.5 and pweight = 2
    // give sigma = 1 and primalStep = 0.25, whose product is nu squared.
    al->sigma = al->nu * al->pweight;
    al->primalStep = al->nu / al->pweight;
  } else {
    al->subproblemKind = al->mode == AUGLAG_MODE_BOUND_CLONE     ? AUGLAG_SUB_BOUND_CLONE
                         : al->mode == AUGLAG_MODE_ELASTIC_CLONE ? AUGLAG_SUB_ELASTIC_CLONE
                                                                 : AUGLAG_SUB_PROJECTED_GRAD;
    al->sigma = augLagrInitialPenalty(zc, al);
    al->primalStep = 1.0;
  }
  // Has to follow both branches, since the tolerances are derived from the penalty chosen there.
  augLagrTolerancesFromPenalty(al);
  al->stepNorm = al->multStepNorm = 0.0;
  augLagrSyncReport(zc, al);
  // A restart continues the running log, so the headers are not printed again.
  if (!restarting && o.outlev > 1) {
    const double feas = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
    printIterLogHeader(zc, o.outlev, 0, zc->pre_f, feas);
    if (augLagrDebugOn(zc)) augLagrWriteSummaryHeader(zc, al->debugFiles);
  }
  return 0;
}
