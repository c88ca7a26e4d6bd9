// Builds the subproblem clone of modes 1 and 4 through the ZV_ builders:
// variables and bounds, elastic constraints (mode 4), complementarity pairs,
// the callbacks and the clone's options. The first builder call that fails
// fails the build, and the half-built clone is released.
#include <algorithm>
#include <numeric>
#include <vector>

#include "auglag/auglag_subproblem.h"
#include "context/builder_chain.h"
#include "context/clone.h"
#include "options/param_copy.h"
#include "presolve/problem/classify.h"

namespace {

// Turns the presolved problem and the current point into a second solver context whose functions
// are evaluated through callbacks. Variables go in first, because bounds, rows, pairs and
// derivative patterns refer to them by index, with slack slots after the pre_n variables. Only the
// elastic mode gives the clone rows of its own; the other mode passes an objective callback
// without constraints. The calls report to one BuilderChain, whose rc decides at the end whether
// the clone is kept.
constexpr int kNoClone = -600;
constexpr int kDebugProblem = 1;

using Builder = BuilderChain;

void addVariables(ZV_context *zc, const AugLagrState *al, ZV_context *sub, Builder &b) {
  const double range = zc->options.bndrange;
  b(ZV_add_vars(sub, al->pointLen, nullptr));
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    // A bound at or beyond bndrange counts as infinite and is not passed on.
    if (zc->pre_xLoBnds[j] > -range) b(ZV_set_var_lobnd(sub, j, zc->pre_xLoBnds[j]));
    if (zc->pre_xUpBnds[j] < range) b(ZV_set_var_upbnd(sub, j, zc->pre_xUpBnds[j]));
  }
  b(ZV_set_var_primal_init_values_all(sub, al->point));
  // Slack slots of the elastic mode get no bounds from this function.
  if (augLagrElastic(al)) return;
  for (int32_t k = zc->pre_n; k < al->pointLen; ++k) b(ZV_set_var_lobnd(sub, k, 0.0));
  // A ranged row's slack measures from the lower bound up to the upper one.
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (zc->conType[i] == BOUND_RANGE && al->rowSlot[i] >= 0) {
      b(ZV_set_var_upbnd(sub, al->rowSlot[i], zc->pre_cUpBnds[i] - zc->pre_cLoBnds[i]));
    }
  }
}

// The rows keep their presolved limits; each slack enters its row through the extra Jacobian entry
// added in addCallbacks.
void addElasticRows(ZV_context *zc, ZV_context *sub, Builder &b) {
  const double range = zc->options.bndrange;
  b(ZV_add_cons(sub, zc->pre_m, nullptr));
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (zc->pre_cLoBnds[i] > -range) b(ZV_set_con_lobnd(sub, i, zc->pre_cLoBnds[i]));
    if (zc->pre_cUpBnds[i] < range) b(ZV_set_con_upbnd(sub, i, zc->pre_cUpBnds[i]));
  }
}

void addCallbacks(ZV_context *zc, AugLagrState *al, ZV_context *sub, Builder &b) {
  const bool elastic = augLagrElastic(al);
  const int32_t m = elastic ? zc->pre_m : 0;
  std::vector<int> rows(static_cast<size_t>(std::max(m, 1)));
  std::iota(rows.begin(), rows.end(), 0);
  EvalCallback *cb = nullptr;
  // One callback serves the objective and, in the elastic mode, rows 0 to pre_m - 1; otherwise m
  // is 0 and no row list is passed.
  b(ZV_add_eval_callback(sub, 1, m, m > 0 ? rows.data() : nullptr, augLagrSubEvalFC, &cb));
  // Calls after a failed one still run, so a missing callback has to stop this function before cb
  // is used.
  if (cb == nullptr) return;
  std::vector<int> jacCons, jacVars;
  if (elastic) {
    jacCons.assign(zc->pre_jacIndexCons, zc->pre_jacIndexCons + zc->pre_nnzJ);
    jacVars.assign(zc->pre_jacIndexVars, zc->pre_jacIndexVars + zc->pre_nnzJ);
    for (int32_t i = 0; i < m; ++i) {
      // Row i gets one entry for its own slack, after the pre_nnzJ presolved ones: with pre_n =
      // 10, row 3 adds the pair (3, 13). This needs a slack slot for every row, in row order.
      jacCons.push_back(i);
      jacVars.push_back(zc->pre_n + i);
    }
  }
  b(ZV_set_cb_grad(sub, cb, -1, nullptr, static_cast<int64_t>(jacCons.size()), jacCons.empty() ? nullptr : jacCons.data(),
                   jacVars.empty() ? nullptr : jacVars.data(), augLagrSubEvalGA));
  b(ZV_set_newpt_callback(sub, augLagrSubNewPoint, al->callbackData));
  b(ZV_set_cb_user_params(sub, cb, al->callbackData));
  const SolverOptions &o = zc->options;
  b(ZV_set_double_param(sub, ZV_PARAM_FEASTOL, o.feastol));
  b(ZV_set_double_param(sub, ZV_PARAM_FEASTOLABS, o.feastol_abs));
  b(ZV_set_int_param(sub, ZV_PARAM_CG_MAXIT, o.cg_maxit));
  b(ZV_set_int_param(sub, ZV_PARAM_LMSIZE, o.lmsize));
  b(ZV_set_int_param(sub, ZV_PARAM_NUMTHREADS, o.numthreads));
  b(ZV_set_int_param(sub, ZV_PARAM_BLAS_NUMTHREADS, o.blas_numthreads));
  // The bounds and patterns given to the clone are in presolved indices, taken from a problem that
  // has already been through presolve.
  b(ZV_set_int_param(sub, ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO));
  b(ZV_set_int_param(sub, ZV_PARAM_SCALE, 0));
  b(ZV_set_int_param(sub, ZV_PARAM_OUTLEV, 0));
  b(ZV_set_int_param(sub, ZV_PARAM_HONORBNDS, ZV_HONORBNDS_ALWAYS));
  b(ZV_set_int_param(sub, ZV_PARAM_BAR_MAXCROSSIT, 1));
  if (o.debug == kDebugProblem) b(ZV_set_int_param(sub, ZV_PARAM_DEBUG, kDebugProblem));
  // Filled in only by the elastic branch, so the choice of Hessian callback below depends on that
  // mode.
  int hessopt = 0;
  if (elastic) {
    hessopt = zc->resolvedHessopt;
    b(ZV_set_int_param(sub, ZV_PARAM_HESSOPT, hessopt));
    b(ZV_set_int_param(sub, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT));
    // Comes last in this branch, so a parameter it also sets replaces the value given above.
    copyParamsForAugLagSubproblem(zc, sub);
  } else if ((o.al_method == ZV_AL_METHOD_AUTO || o.al_method == ZV_AL_METHOD_BC_LBFGSB) && zc->pre_ncc == 0) {
    b(ZV_set_int_param(sub, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL));
    b(ZV_set_int_param(sub, ZV_PARAM_AL_METHOD, ZV_AL_METHOD_BC_LBFGSB));
  } else {
    b(ZV_set_int_param(sub, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG));
    // This branch registers no Hessian callback, so a request for exact second derivatives is
    // turned into L-BFGS.
    if (o.hessopt == ZV_HESSOPT_EXACT) b(ZV_set_int_param(sub, ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS));
  }
  if (hessopt == ZV_HESSOPT_EXACT) {
    std::vector<int> h1(zc->pre_hessIndexVars1, zc->pre_hessIndexVars1 + zc->pre_nnzH);
    std::vector<int> h2(zc->pre_hessIndexVars2, zc->pre_hessIndexVars2 + zc->pre_nnzH);
    // Slacks appear only on the diagonal, with no cross terms: pre_n = 10 and m = 3 add (10, 10),
    // (11, 11) and (12, 12).
    for (int32_t i = 0; i < m; ++i) {
      h1.push_back(zc->pre_n + i);
      h2.push_back(zc->pre_n + i);
    }
    b(ZV_set_cb_hess(sub, cb, static_cast<int64_t>(h1.size()), h1.empty() ? nullptr : h1.data(),
                     h2.empty() ? nullptr : h2.data(), augLagrSubEvalH));
  } else if (hessopt == ZV_HESSOPT_PRODUCT) {
    // Hessian-vector products need no sparsity pattern, hence zero entries and null index lists.
    b(ZV_set_cb_hess(sub, cb, 0, nullptr, nullptr, augLagrSubEvalHV));
  }
}

}  // namespace

int augLagrBuildSubproblem(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  al->subContext = cloneSolverInstance(zc, augLagrSubPuts, nullptr, nullptr, CLONE_AUGLAG_SUBPROBLEM);
  // No clone at all gives -600, while a failed builder call returns the chain's rc.
  if (al->subContext == nullptr) return kNoClone;
  ZV_context *sub = al->subContext;
  Builder b;
  addVariables(zc, al, sub, b);
  if (augLagrElastic(al)) addElasticRows(zc, sub, b);
  if (zc->pre_ncc > 0) {
    std::vector<int> types(static_cast<size_t>(zc->pre_ncc), 0);
    // The pair lists hold presolved variable indices, which are valid in the clone because its
    // first pre_n variables keep their order.
    b(ZV_add_compcons(sub, zc->pre_ncc, types.data(), zc->pre_ccIndexList1, zc->pre_ccIndexList2, nullptr));
  }
  b(ZV_set_obj_goal(sub, 0));
  addCallbacks(zc, al, sub, b);
  // The code is held in b, not in the clone, so it can still be returned after the release.
  if (b.rc != 0) ZV_free(&al->subContext);
  return b.rc;
}
