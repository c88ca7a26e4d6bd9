// Steps shared by the node subproblem builders. NODErestartShared returns
// the first failing setter's code (0 when all succeed); the others cannot
// fail or report refusal as false.
#include "minlp/classic/subproblem_steps.h"

#include <algorithm>

#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "context/older/older_getters.h"
#include "context/subproblem_state.h"
#include "eval/eval_callback.h"
#include "minlp/classic/node_subproblem.h"
#include "zorvan.h"

void NODEcopyModelRows(const ZV_context *ctx, int32_t rowTypes[], double cLo[], double cUp[], int32_t jacCons[],
                       int32_t jacVars[]) {
  const int32_t m = std::max(ctx->app_m, 0);
  const int64_t nnzJ = std::max<int64_t>(ctx->app_nnzJ, 0);
  // A model without a type array leaves rowTypes as it came, so the caller's initial fill decides
  // the types in that case.
  if (m > 0 && ctx->app_cType != nullptr) std::copy(ctx->app_cType, ctx->app_cType + m, rowTypes);
  if (m > 0) std::copy(ctx->app_cLoBnds, ctx->app_cLoBnds + m, cLo);
  if (m > 0) std::copy(ctx->app_cUpBnds, ctx->app_cUpBnds + m, cUp);
  if (nnzJ > 0) std::copy(ctx->app_jacIndexCons, ctx->app_jacIndexCons + nnzJ, jacCons);
  if (nnzJ > 0) std::copy(ctx->app_jacIndexVars, ctx->app_jacIndexVars + nnzJ, jacVars);
}

bool NODEaddRows(ZV_context *sub, int32_t count, const double lo[], const double up[]) {
  if (count <= 0) return true;
  std::vector<int> index(static_cast<size_t>(count), 0);
  // ZV_add_cons fills index with the new rows' numbers, which both bound setters need, so it must
  // run first. A refusal from a bound setter leaves the added rows in sub.
  return ZV_add_cons(sub, count, index.data()) == 0 && ZV_set_con_lobnds(sub, count, index.data(), lo) == 0 &&
         ZV_set_con_upbnds(sub, count, index.data(), up) == 0;
}

bool NODEsetStartPoint(ZV_context *sub, const NodeStartPoint &s) {
  if (!s.x.empty() && ZV_set_var_primal_init_values_all(sub, s.x.data()) != 0) return false;
  if (!s.conDual.empty() && ZV_set_con_dual_init_values_all(sub, s.conDual.data()) != 0) return false;
  return s.varDual.empty() || ZV_set_var_dual_init_values_all(sub, s.varDual.data()) == 0;
}

int32_t NODErestartShared(ZV_context *sub, const MINLPnode *basisNode, NodeStartPoint &s, const double lo[],
                          const double up[]) {
  // Missing multipliers become 0, for instance those of rows sub has beyond the caller's vector; a
  // longer vector is cut to app_m. The change is made in the caller's s.
  s.conDual.resize(static_cast<size_t>(std::max(sub->app_m, 0)), 0.0);
  // The braced list runs all five setters in this order even after one fails. Unlike in
  // NODEsetStartPoint, nothing is skipped when empty, so s.x and s.varDual must hold a value for
  // each variable of sub.
  const int results[] = {ZV_set_var_primal_init_values_all(sub, s.x.data()),
                         ZV_set_con_dual_init_values_all(sub, s.conDual.data()),
                         ZV_set_var_dual_init_values_all(sub, s.varDual.data()), ZV_set_var_lobnds_all(sub, lo),
                         ZV_set_var_upbnds_all(sub, up)};
  for (int rc : results) {
    if (rc != 0) return rc;
  }
  setSubproblemMode(sub, kSubproblemReSolveMode);
  if (basisNode == nullptr) return 0;
  // The stored basis may come from a subproblem of another size, so only the common part is
  // copied: 12 stored row statuses on a sub with 10 rows set rows 0 to 9.
  const int32_t n = std::min(basisNode->nRelaxNumVars, sub->app_n);
  const int32_t m = std::min(basisNode->nRelaxNumCons, sub->app_m);
  for (int32_t j = 0; j < n && basisNode->pRelaxVarStatus != nullptr; ++j) {
    storeVarBasisStatus(sub, j, basisNode->pRelaxVarStatus[j]);
  }
  for (int32_t i = 0; i < m && basisNode->pRelaxConStatus != nullptr; ++i) {
    storeConBasisStatus(sub, i, basisNode->pRelaxConStatus[i]);
  }
  return 0;
}

void NODEboundGubZeroSides(const MINLPnode *node, double xUp[]) {
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (s->nBranchDecType != NODE_DECISION_GUB) continue;
    // The minimum can only tighten: an upper bound of 1 becomes 0, one of -2 stays.
    for (int32_t k = 0; k < s->nNumZeroVars; ++k) xUp[s->pZeroVars[k]] = std::min(xUp[s->pZeroVars[k]], 0.0);
  }
}

namespace {

bool differencedCallback(const ZV_context *ctx, const EvalCallback *cb) {
  // The callback's own choice wins over the solver option; only an unset one falls through to the
  // option and to the test for a missing gradient routine.
  if (cb->gradopt == CB_GRADOPT_FORWARD || cb->gradopt == CB_GRADOPT_CENTRAL) return true;
  if (cb->gradopt != CB_GRADOPT_UNSET) return false;
  const int32_t solverGradopt = ctx->options.gradopt;
  return solverGradopt == ZV_GRADOPT_FORWARD || solverGradopt == ZV_GRADOPT_CENTRAL || cb->gradCallback == nullptr;
}

}  // namespace

bool NODEhasDifferencedCallbacks(const ZV_context *ctx) {
  const ModelInstance *model = ctx->model;
  if (model == nullptr) return false;
  if (model->fdGradientKinds != 0) return true;
  for (int32_t k = 0; k < model->nCallbacks; ++k) {
    if (differencedCallback(ctx, model->callbacks[k])) return true;
  }
  return false;
}

void NODErecordBuild(MINLPnode *node, ZV_context *parentCtx, MINLPlincons *lincons, int32_t gubNodes,
                     int64_t gubNnz) {
  MINLPsubproblem *rec = node->pSubRec;
  // Each GUB node counts for two rows, so 3 nodes are recorded as 6; the cast widens before the
  // multiplication, which therefore cannot overflow.
  rec->nNumGubRows = 2 * static_cast<int64_t>(gubNodes);
  rec->nNumGubNnz = gubNnz;
  rec->pParentCtx = parentCtx;
  rec->pAppX = node->pAppX;
  rec->pAppLambda = node->pAppLambda;
  *rec->ppLincons = lincons;
}

bool NODEreplaceObjective(ZV_context *sub, const std::vector<int> &vars, const std::vector<double> &coefs,
                          double constant) {
  constexpr int kMinimise = 0;
  ModelInstance *model = sub->model;
  // Tested before any change, so this refusal leaves sub's objective intact, while a later one can
  // leave it partly replaced.
  if (model == nullptr || (model->quadratic != nullptr && model->quadratic->nObjTerms > 0)) return false;
  if (ZV_del_obj_eval_callback_all(sub) != 0 || ZV_del_obj_linear_struct_all(sub) != 0) return false;
  // ZV_add_obj_constant adds to the constant the model already carries, so only the difference is
  // passed: 5 wanted with 2 present adds 3.
  const double copied = model->cste != nullptr ? *model->cste : 0.0;
  if (constant - copied != 0.0 && ZV_add_obj_constant(sub, constant - copied) != 0) return false;
  const auto nnz = static_cast<int>(vars.size());
  if (nnz > 0 && ZV_add_obj_linear_struct(sub, nnz, vars.data(), coefs.data()) != 0) return false;
  return ZV_set_obj_goal(sub, kMinimise) == 0;
}
