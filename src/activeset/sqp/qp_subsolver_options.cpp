// The nested instance of an SQP QP solve: a clone of kind 5 that prints
// through the QP log writer, with the outer thread and linear-solver
// choices, the remaining time, tight feasibility tolerances, at most 100
// iterations and the algorithm and Hessian option the QP is solved with.
// Outcome: the instance, or NULL when it cannot be made.
#include <algorithm>
#include <utility>

#include "activeset/active_set_state.h"
#include "activeset/sqp/qp_subproblem.h"
#include "context/clone.h"
#include "linalg/timers.h"
#include "options/param_copy.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kQpOutlev = 4;
constexpr int32_t kQpMaxit = 100;
constexpr int32_t kQpMaxNodes = 10000;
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

// The BLAS back end the outer solve resolved (not its option): the nested
// context sets up that one at its first solve without repeating the outer
// choice, its library open or its warnings.
void copyBlasSelection(ZV_context *zc, ZV_context *sub) {
  sub->blasSelection = zc->blasSelection;
  setInt(sub, ZV_PARAM_BLASOPTION, zc->blasSelection);
  if (zc->blasSelection == ZV_BLASOPTION_DYNAMIC && zc->options.blasoptionlib != nullptr) {
    ZV_set_char_param(sub, ZV_PARAM_BLASOPTIONLIB, zc->options.blasoptionlib);
  }
}

void copyThreadsAndSolvers(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  copyBlasSelection(zc, sub);
  setInt(sub, ZV_PARAM_LINSOLVER, zc->resolvedLinsolver);
  setInt(sub, ZV_PARAM_NUMTHREADS, o.numthreads);
  setInt(sub, ZV_PARAM_BLAS_NUMTHREADS, o.blas_numthreads);
  setInt(sub, ZV_PARAM_LINSOLVER_NUMTHREADS, o.linsolver_numthreads);
  // The nested solve runs with the outer thread settings.
  sub->threadSetupDone = 1;
  sub->threadsInUse = zc->threadsInUse;
}

// The MISQP mode's QP is a mixed-integer QP: it is solved by branch and
// bound with the outer MIP settings (those the outer solve found), quietly,
// within a node budget, and without a nested search of its own.
void setMixedIntegerOptions(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  const MipRecordedOptions &r = zc->mipRecorded;
  copyParamsForQpSubsolve(zc, sub);
  const std::pair<int, int32_t> resolved[] = {
      {ZV_PARAM_MIP_BRANCHRULE, r.mip_branchrule},
      {ZV_PARAM_MIP_SELECTRULE, r.mip_selectrule},
      {ZV_PARAM_MIP_ROUNDING, r.mip_rounding},
      {ZV_PARAM_MIP_ROOT_NLPALG, r.mip_root_nlpalg},
      {ZV_PARAM_MIP_LPALG, r.mip_lpalg},
      {ZV_PARAM_MIP_NODE_NLPALG, r.mip_node_nlpalg},
      {ZV_PARAM_MIP_ROOT_LPALG, r.mip_root_lpalg},
      {ZV_PARAM_MIP_NODE_LPALG, r.mip_node_lpalg},
      {ZV_PARAM_MIP_PSEUDOINIT, r.mip_pseudoinit},
      {ZV_PARAM_MIP_MIR, r.mip_mir},
      {ZV_PARAM_MIP_HEUR_STRATEGY, r.mip_heuristic_strategy},
      {ZV_PARAM_MIP_HEUR_FEASPUMP, r.mip_heuristic_feaspump},
      {ZV_PARAM_MIP_HEUR_MPEC, r.mip_heuristic_mpec},
      {ZV_PARAM_MIP_HEUR_DIVING, r.mip_heuristic_diving},
      {ZV_PARAM_MIP_HEUR_LNS, r.mip_heuristic_lns},
      {ZV_PARAM_MIP_OUTINTERVAL, r.mip_outinterval},
      {ZV_PARAM_MIP_GOMORY, r.mip_gomory},
      {ZV_PARAM_MIP_CLIQUE, r.mip_clique},
      {ZV_PARAM_MIP_ZEROHALF, r.mip_zerohalf},
      {ZV_PARAM_MIP_LIFTPROJECT, r.mip_liftproject},
      {ZV_PARAM_MIP_KNAPSACK, r.mip_knapsack},
      {ZV_PARAM_MIP_NUMTHREADS, o.mip_numthreads},
      {ZV_PARAM_MIP_OUTLEVEL, o.mip_outsub == ZV_MIP_OUTSUB_YES ? o.mip_outlevel : 0},
      {ZV_PARAM_MIP_DEBUG, 0},
      {ZV_PARAM_MIP_OUTSUB, 0},
      {ZV_PARAM_MIP_MAXNODES, o.mip_maxnodes > 0 ? std::min(o.mip_maxnodes, kQpMaxNodes) : kQpMaxNodes},
      {ZV_PARAM_MIP_METHOD, ZV_MIP_METHOD_BB},
      {ZV_PARAM_MIP_RELAXABLE, ZV_MIP_RELAXABLE_ALL},
      {ZV_PARAM_MIP_TERMINATE, ZV_MIP_TERMINATE_OPTIMAL},
      {ZV_PARAM_MIP_MULTISTART, 0},
      {ZV_PARAM_MULTISTART, 0},
      {ZV_PARAM_CONVEX, 0},
      {ZV_PARAM_MIP_HEUR_MISQP, ZV_MIP_HEUR_MISQP_OFF},
  };
  for (const auto &[id, value] : resolved) setInt(sub, id, value);
}

void setTimeLimits(ZV_context *zc, ZV_context *sub) {
  const SolverOptions &o = zc->options;
  const double spent = zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
  const double remaining = std::min(o.maxtime, o.maxtime_real) - spent;
  const double real = std::max(0.0, std::min(o.maxtime_real, remaining));
  setDouble(sub, ZV_PARAM_MAXTIMEREAL, real);
  setDouble(sub, ZV_PARAM_MIP_MAXTIMEREAL, std::min(o.mip_maxtime_real, real));
  double maxtime = std::max(0.0, std::min(o.maxtime, remaining));
  if (zc->activeSetState->misqpMode != 0) maxtime = std::min(maxtime, o.mip_sub_maxtime);
  setDouble(sub, ZV_PARAM_MAXTIME, maxtime);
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
  if (as.misqpMode != 0) setMixedIntegerOptions(zc, sub);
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
  if (as.misqpMode == 0) setInt(sub, ZV_PARAM_CONVEX, 0);
  if (as.misqpMode == 0 && as.iterationCount > 0) {
    setInt(sub, ZV_PARAM_HONORBNDS, 0);
    setInt(sub, ZV_PARAM_BAR_INITPT, kInitptNearBounds);
    setInt(sub, ZV_PARAM_STRAT_WARM_START, 1);
  }
  sub->options.newpoint = kNestedNewpoint;
  return sub;
}
