// A barrier run on a problem whose variables are all fixed: the point is
// known, so it is evaluated there instead of iterating (the rows of the
// fixed variables and the equalities would outnumber the variables). A
// feasible point ends the run with code 0, zero row multipliers and the
// gradient carried by the fixed variables' bound multipliers; otherwise, or
// when the host cannot evaluate it, the iterations run as usual.
#include "interior/barrier_fixed_point.h"

#include <algorithm>

#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"

bool barrierSolveAtFixedPoint(ZV_context *zc) {
  const int32_t n = zc->pre_n, m = zc->pre_m;
  if (n == 0 || zc->pre_nFixedVars < n || zc->pre_ncc > 0 || zc->pre_l == nullptr) return false;
  std::copy(zc->pre_xLoBnds, zc->pre_xLoBnds + n, zc->pre_x);
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  const bool evaluated = evalCode(evalFCGA(zc, set, zc->runControl, 0, 1, 1, 0)) == 0 && appValuesDefined(zc);
  setupScaling(zc, set.alg);
  if (!evaluated) return false;
  const double error = feasError(zc, zc->app_x, zc->app_c, nullptr, nullptr, nullptr);
  if (checkFeasibility(zc, zc->app_x, zc->app_c, error, solveFeasTol(zc)) == 0) return false;
  std::fill(zc->pre_l, zc->pre_l + m, 0.0);
  for (int32_t j = 0; j < n; ++j) zc->pre_l[m + j] = -zc->pre_objGrad[j];
  zc->absFeasError = error;
  zc->absOptError = 0.0;
  zc->optErrorScale = 1.0;
  zc->nIters = 0;
  zc->returnCode = 0;
  zc->solveState = SOLVE_STATE_DONE;
  return true;
}
