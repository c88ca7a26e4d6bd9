#include "presolve/presolved_lp_solver.h"

#include <coin/ClpSimplex.hpp>
#include <coin/CoinPackedMatrix.hpp>

#include <vector>

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "presolve/scaling_bracket.h"

int solvePresolvedLp(ZV_context *zc) {
  if (evalCode(ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1)) != 1) {
    return -1;
  }
  const int n = zc->pre_n, m = zc->pre_m;
  const auto nnz = static_cast<int>(zc->pre_nnzJ);
  std::vector<int> rows(zc->pre_jacIndexCons, zc->pre_jacIndexCons + nnz);
  std::vector<int> cols(zc->pre_jacIndexVars, zc->pre_jacIndexVars + nnz);
  const CoinPackedMatrix a(true, rows.data(), cols.data(), zc->pre_jac, nnz);
  ClpSimplex lp;
  lp.setLogLevel(0);
  // An empty trailing column or row must still be part of the model.
  CoinPackedMatrix shaped(a);
  shaped.setDimensions(m, n);
  lp.loadProblem(shaped, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_objGrad, zc->pre_cLoBnds, zc->pre_cUpBnds);
  lp.setPrimalTolerance(1e-10);
  lp.setDualTolerance(1e-10);
  lp.dual();
  if (lp.status() != 0) return lp.status();
  const double *x = lp.primalColumnSolution(), *y = lp.dualRowSolution(), *d = lp.dualColumnSolution();
  for (int j = 0; j < n; ++j) {
    zc->pre_x[j] = x[j];
    zc->pre_l[m + j] = -d[j];
  }
  for (int i = 0; i < m; ++i) zc->pre_l[i] = -y[i];
  // The objective and constraint values of the optimum, evaluated at the
  // application point as an algorithm does.
  unscaleSolution(zc, zc->presolveData);
  return evalCode(ZvEvaluateFC(zc, getEvalArrays(zc), zc->runControl, 0, 1, 1)) < 0 ? -1 : 0;
}
