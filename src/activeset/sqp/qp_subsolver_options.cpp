// The nested instance of an SQP QP solve: a clone of kind 5 that prints
// through the QP log writer, with the outer thread and linear-solver
// choices, the remaining time, tight feasibility tolerances, at most 100
// iterations and the algorithm and Hessian option the QP is solved with.
// Outcome: the instance, or NULL when it cannot be made.
#include <algorithm>

#include "activeset/active_set_state.h"
#include "activeset/sqp/qp_subproblem.h"
#include "context/clone.h"
#include "linalg/timers.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kQpOutlev = 4;
constexpr int32_t kQpMaxit = 100;
constexpr double kQpFeasTol = 1e-8;
constexpr double kOptTolCeiling = 1e-6, kOptTolFloor = 1e-8, kOptTolShare = 0.1;
constexpr int32_t kLargeQp = 2000;
constexpr int32_t kLinsysSlacks = 1, kLinsysBounds = 2;
constexpr int32_t kInitptNearBounds = 2;
constexpr int32_t kHessianNoFAllow = 1;
constexpr int32_t kSwitchNever = 0;
// Beyond the settable new-point values: the new-point routine runs at every
// iterate and no iterate files are written.
constexpr int32_t kNestedNewpoint = 3;

void setInt(ZV_context *sub, int id, int value) { ZV_set_int_param(sub, id, value); }
void setDouble(ZV_context *sub, int id, double value) { ZV_set_double_param(sub, id, value); }

void copyThreadsAndSolvers(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  setInt(sub, ZV_PARAM_BLASOPTION, o.blasoption);
  setInt(sub, ZV_PARAM_LINSOLVER, zc->resolvedLinsolver);
  setInt(sub, ZV_PARAM_NUMTHREADS, o.numthreads);
  setInt(sub, ZV_PARAM_BLAS_NUMTHREADS, o.blas_numthreads);
  setInt(sub, ZV_PARAM_LINSOLVER_NUMTHREADS, o.linsolver_numthreads);
  // The nested solve runs with the outer thread settings.
  sub->threadSetupDone = 1;
  sub->threadsInUse = zc->threadsInUse;
}

void setTimeLimits(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  const double spent = zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
  const double remaining = std::min(o.maxtime, o.maxtime_real) - spent;
  const double real = std::max(0.0, std::min(o.maxtime_real, remaining));
  setDouble(sub, ZV_PARAM_MAXTIMEREAL, real);
  setDouble(sub, ZV_PARAM_MIP_MAXTIMEREAL, std::min(o.mip_maxtime_real, real));
  setDouble(sub, ZV_PARAM_MAXTIME, std::max(0.0, std::min(o.maxtime, remaining)));
}

}  // namespace

int32_t resolvedQpAlgorithm(const ZV_context *zc) {
  const int32_t chosen = zc->options.act_qpalg;
  if (chosen != ZV_ACT_QPALG_AUTO) return chosen;
  const int32_t hessopt = zc->resolvedHessopt;
  if (hessopt == ZV_HESSOPT_LBFGS && zc->pre_n >= kLargeQp) return ZV_ACT_QPALG_BAR_CG;
  if ((hessopt == ZV_HESSOPT_LBFGS || hessopt == ZV_HESSOPT_BFGS) && zc->pre_n < kLargeQp) {
    return ZV_ACT_QPALG_ACT_CG;
  }
  return ZV_ACT_QPALG_BAR_DIRECT;
}

ZV_context *newQpSubSolver(ZV_context *zc, QpSubproblemRecord *record) {
  ZV_context *sub = cloneSolverInstance(zc, qpLogCallback, record, nullptr, CLONE_SQP_QP);
  if (sub == nullptr) return nullptr;
  const ActiveSetState &as = *zc->activeSetState;
  const SolverOptions &o = zc->options;
  copyThreadsAndSolvers(zc, sub);
  setTimeLimits(zc, sub);
  setInt(sub, ZV_PARAM_OUTLEV, kQpOutlev);
  setInt(sub, ZV_PARAM_DATACHECK, 0);
  setInt(sub, ZV_PARAM_DERIVCHECK, 0);
  setInt(sub, ZV_PARAM_HESSIAN_NO_F, kHessianNoFAllow);
  setInt(sub, ZV_PARAM_NLP_ALGORITHM, zc->resolvedActQpalg);
  setInt(sub, ZV_PARAM_HESSOPT, zc->resolvedHessopt == ZV_HESSOPT_LBFGS ? ZV_HESSOPT_PRODUCT : ZV_HESSOPT_EXACT);
  setDouble(sub, ZV_PARAM_FEASTOL, kQpFeasTol);
  setDouble(sub, ZV_PARAM_FEASTOLABS, kQpFeasTol);
  const double kkt = std::max(as.feasError, as.optError);
  setDouble(sub, ZV_PARAM_OPTTOLABS, std::max(kOptTolFloor, std::min(kOptTolCeiling, kOptTolShare * kkt)));
  setInt(sub, ZV_PARAM_SCALE, 0);
  setInt(sub, ZV_PARAM_BAR_REFINEMENT, 1);
  setInt(sub, ZV_PARAM_MAXIT, kQpMaxit);
  setInt(sub, ZV_PARAM_BAR_MAXCROSSIT, 1);
  setInt(sub, ZV_PARAM_BAR_LINSYS, record->nRows > 0 ? kLinsysSlacks : kLinsysBounds);
  setInt(sub, ZV_PARAM_PRESOLVE, o.presolve);
  setInt(sub, ZV_PARAM_PRESOLVEOP_SINGVAR, o.presolveop_singvar);
  setInt(sub, ZV_PARAM_PRESOLVEOP_DUALFIX, o.presolveop_dualfix);
  setInt(sub, ZV_PARAM_PRESOLVEOP_SUBSTITUTION, o.presolveop_substitution);
  if (as.penaltyColsAllowed != 0) setInt(sub, ZV_PARAM_BAR_SWITCHRULE, kSwitchNever);
  setInt(sub, ZV_PARAM_CONVEX, 0);
  if (as.iterationCount > 0) {
    setInt(sub, ZV_PARAM_HONORBNDS, 0);
    setInt(sub, ZV_PARAM_BAR_INITPT, kInitptNearBounds);
    setInt(sub, ZV_PARAM_STRAT_WARM_START, 1);
  }
  sub->options.newpoint = kNestedNewpoint;
  return sub;
}
