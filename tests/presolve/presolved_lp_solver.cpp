/*
 * Solves the presolved LP held in the context with Clp and leaves the result there as an algorithm
 * would. solvePresolvedLp evaluates the derivatives, builds and solves the model, then stores the
 * point and its multipliers. evaluateFinalPoint takes over from there: it unscales the point
 * first, then evaluates the functions and after them the derivatives.
 */
#include "presolve/presolved_lp_solver.h"

#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include <vector>

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "presolve/problem/scaling_bracket.h"

namespace {

constexpr int kClpPrimalInfeasible = 1;
constexpr int kInfeasibleCode = -200;
constexpr double kClpTolerance = 1e-10;

}  // namespace

int evaluateFinalPoint(ZV_context *zc) {
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  if (evalCode(ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1)) < 0) return -1;
  return evalCode(ZvEvaluateGA(zc, set, zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1)) == 1 ? 0 : -1;
}

int solvePresolvedLp(ZV_context *zc) {
  // The model below reads pre_jac and pre_objGrad, so the derivatives have to be evaluated first.
  if (evalCode(ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1)) != 1) {
    return -1;
  }
  const int n = zc->pre_n, m = zc->pre_m;
  const auto nnz = static_cast<int>(zc->pre_nnzJ);
  std::vector<int> rows(zc->pre_jacIndexCons, zc->pre_jacIndexCons + nnz);
  std::vector<int> cols(zc->pre_jacIndexVars, zc->pre_jacIndexVars + nnz);
  CoinPackedMatrix a(true, rows.data(), cols.data(), zc->pre_jac, nnz);
  // Empty trailing columns and rows are still part of the model.
  a.setDimensions(m, n);
  ClpSimplex lp;
  lp.setLogLevel(0);
  lp.loadProblem(a, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_objGrad, zc->pre_cLoBnds, zc->pre_cUpBnds);
  lp.setPrimalTolerance(kClpTolerance);
  lp.setDualTolerance(kClpTolerance);
  lp.dual();
  if (lp.status() == kClpPrimalInfeasible) {
    zc->returnCode = kInfeasibleCode;
    zc->solveState = SOLVE_STATE_DONE;
    return 0;
  }
  if (lp.status() != 0) return lp.status();
  const double *x = lp.primalColumnSolution(), *y = lp.dualRowSolution(), *d = lp.dualColumnSolution();
  for (int j = 0; j < n; ++j) {
    zc->pre_x[j] = x[j];
    // Clp's reduced costs are d = c - A'y, so lambda = -y and z = -d make c + A'lambda + z zero.
    // The bound multipliers follow the m row multipliers.
    zc->pre_l[m + j] = -d[j];
  }
  for (int i = 0; i < m; ++i) zc->pre_l[i] = -y[i];
  return evaluateFinalPoint(zc);
}
