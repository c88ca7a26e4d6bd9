// The QP step of the LP layer in an SQP iteration: the LP's data with the
// QP Hessian (none in the feasibility phase, where the step columns are
// kept in [-1000, 1000]) solved on a nested instance. The step stands when
// the merit model decreases along it; a non-negative slope, or a nested
// solve without a solution (-500 or below), hands the iteration back to the
// LP of the current point (the LP box, the penalty at the iteration start).
#include <algorithm>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/sqp/qp_subproblem.h"
#include "activeset/sqp/sqp_step.h"
#include "eval/eval_protocol.h"
#include "linalg/timers.h"
#include "lp/lp_subproblem.h"
#include "zorvan_params.h"

namespace {

constexpr double kFeasibilityBox = 1000.0;
constexpr int kNoSolution = -500;
constexpr int kInfeasibleFirst = -200, kInfeasibleLast = -299, kUnbounded = -300;
constexpr int kSlotQp = 38;

bool storedHessian(int32_t hessopt) {
  return hessopt == ZV_HESSOPT_EXACT || hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1 ||
         hessopt == HESSOPT_GAUSS_NEWTON;
}

int32_t statusOf(int rc) {
  if (rc <= kInfeasibleFirst && rc >= kInfeasibleLast) return LP_STATUS_INFEASIBLE;
  if (rc == kUnbounded) return LP_STATUS_UNBOUNDED;
  return rc <= kNoSolution ? LP_STATUS_FAILED : LP_STATUS_OPTIMAL;
}

// The LP of the current point replaces the QP in this iteration.
void fallBackToLp(ZV_context *zc, ActiveSetState &as) {
  as.sqpQpStep = 0;
  zc->penaltyParam = as.penaltyAtStart;
  const int32_t mode = zc->pre_isLinear != 0 || as.penaltyColsAllowed != 0 ? as.lpPenaltyMode : 1;
  // The LP step lives in the LP box, not in the QP's variable bounds.
  const int32_t sqpIteration = as.sqpIteration, qpSolves = as.lp.iterQpSolves;
  as.sqpIteration = 0;
  setupLpSubproblem(zc, mode);
  as.sqpIteration = sqpIteration;
  as.lp.iterQpSolves = qpSolves;
  as.lpSolveCount = 1;
  if (as.lpReload == 0) as.lp.loadMode = LP_LOAD_CHANGE_ALL;
}

}  // namespace

void buildSqpQpProblem(ZV_context *zc, SqpQpProblem &p) {
  ActiveSetState &as = *zc->activeSetState;
  LpSubproblem &lp = as.lp;
  const int32_t n = zc->pre_n, nCols = as.lpCols;
  p.lo.assign(lp.colLower, lp.colLower + nCols);
  p.up.assign(lp.colUpper, lp.colUpper + nCols);
  p.first.clear();
  p.second.clear();
  p.values.clear();
  int64_t nnzH = 0;
  if (lp.objectiveKind == LP_OBJECTIVE_FEASIBILITY) {
    for (int32_t j = 0; j < n; ++j) {
      p.lo[j] = std::max(p.lo[j], -kFeasibilityBox);
      p.up[j] = std::min(p.up[j], kFeasibilityBox);
    }
  } else if (storedHessian(zc->resolvedHessopt)) {
    nnzH = buildQpHessian(zc, n, nCols, p.first, p.second, p.values);
  }
  QpSubproblemData &qp = p.data;
  qp.nCols = nCols;
  qp.nRows = as.lpRows;
  qp.c = lp.cost;
  qp.colLo = p.lo.data();
  qp.colUp = p.up.data();
  qp.rowLo = lp.rowLower;
  qp.rowUp = lp.rowUpper;
  qp.nnzJ = as.lpNnz;
  qp.jacCols = lp.colIndex;
  qp.jacRows = as.lpMatIndex;
  qp.jacValues = lp.values;
  qp.nnzH = nnzH;
  qp.hessFirst = p.first.data();
  qp.hessSecond = p.second.data();
  qp.hessValues = p.values.data();
}

bool solveSqpQpStep(ZV_context *zc) {
  ActiveSetState &as = *zc->activeSetState;
  LpSubproblem &lp = as.lp;
  const bool timed = zc->options.debug == ZV_DEBUG_PROBLEM && zc->timers != nullptr;
  if (timed) timerStart(zc->timers, kSlotQp);
  const bool feasibility = lp.objectiveKind == LP_OBJECTIVE_FEASIBILITY;
  SqpQpProblem p;
  buildSqpQpProblem(zc, p);
  QpSubproblemOut out;
  out.basis = as.lpBasis;
  out.x = as.lpStep;
  out.rowMultipliers = as.lpRowWork;
  out.colMultipliers = lp.reducedCosts;
  const int rc = solveQpSubproblem(zc, QP_SOLVER_NESTED, p.data, out);
  SqpQpData &s = as.sqp;
  s.lastResult = rc;
  s.solveCount += 1;
  lp.iterQpSolves += 1;
  lp.iterations = out.iterations;
  lp.status = statusOf(rc);
  double slope = -1.0;
  if (!feasibility) slope = qpStepSlope(zc, as);
  if (timed) timerAccumulate(zc->timers, kSlotQp);
  if ((slope >= 0.0 || rc <= kNoSolution) && as.misqpMode == 0) fallBackToLp(zc, as);
  if (as.sqpQpStep != 0 && !feasibility && rc == 0 && sqpStepRayPassesObjrange(zc, as)) s.unboundedRay = 1;
  // The LP engine's model stays at the point of its last solve.
  if (as.sqpQpStep != 0) lp.matrixChanged = 1;
  return as.sqpQpStep != 0;
}
