// The dive: a depth-first, heuristically terminated branch and bound on a
// clone of a node's relaxation with the integer types restored, guided by
// and started at the node's relaxation point. Outcomes: 1 when the dive
// found a point (then in x, obj and, for an NLP node, lambda and c), 0
// otherwise with x unchanged; the clone is always released.
#include <algorithm>
#include <vector>

#include "context/clone.h"
#include "minlp/branching/diving_branching.h"
#include "minlp/classic/heur_steps.h"
#include "minlp/classic/node_subproblem.h"
#include "options/param_copy.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int32_t kDiveTerminate = 2;     // heuristic termination of the dive's search
constexpr int32_t kDiveMaxNodes = 0;
constexpr int32_t kDiveSelectDepthFirst = 1;
constexpr int32_t kDiveBranchLessFractional = 4;
constexpr int32_t kDiveNlpActiveSet = 3;
constexpr int kFirstApproximateCode = -109;
constexpr int kLastApproximateCode = -100;
constexpr int kNodeBudgetWithPoint = -406;

// The dive's options by id; mip_heuristic_strategy follows the solve helped.
struct DiveOption {
  int id;
  int32_t value;
};
constexpr DiveOption kDiveOptions[] = {
    {ZV_PARAM_MIP_TERMINATE, kDiveTerminate},
    {ZV_PARAM_MIP_MAXNODES, kDiveMaxNodes},
    {ZV_PARAM_MIP_SELECTRULE, kDiveSelectDepthFirst},
    {ZV_PARAM_MIP_BRANCHRULE, kDiveBranchLessFractional},
    {ZV_PARAM_MIP_MIR, 0},
    {ZV_PARAM_MIP_KNAPSACK, 0},
    {ZV_PARAM_MIP_ROUNDING, 0},
    {ZV_PARAM_MIP_HEUR_FEASPUMP, 0},
    {ZV_PARAM_MIP_HEUR_MPEC, 0},
    {ZV_PARAM_MIP_HEUR_DIVING, 0},
    {ZV_PARAM_MIP_ROOT_NLPALG, kDiveNlpActiveSet},
    {ZV_PARAM_MIP_NODE_NLPALG, kDiveNlpActiveSet},
    // The dive must not open the parent's debug file anew, which would
    // truncate it while the parent writes to it.
    {ZV_PARAM_MIP_DEBUG, 0},
};

// Releases the clone on every way out.
struct CloneGuard {
  ZV_context *ctx = nullptr;
  ~CloneGuard() {
    if (ctx != nullptr) (void)ZV_free(&ctx);
  }
};

// The clone of the node's subproblem as a mixed-integer problem again: the
// model's integer types restored, then the node's bounds set anew (a binary
// type resets its bounds to [0, 1], which would drop the node's fixings).
bool restoreIntegerTypes(const ZV_context *ctx, ZV_context *clone) {
  const int32_t n = std::min(ctx->app_n, clone->app_n);
  const std::vector<double> lo(clone->app_xLoBnds, clone->app_xLoBnds + clone->app_n);
  const std::vector<double> up(clone->app_xUpBnds, clone->app_xUpBnds + clone->app_n);
  for (int32_t j = 0; j < n; ++j) {
    if (HEURisIntegerType(ctx, j) && ZV_set_var_type(clone, j, ctx->app_xType[j]) != 0) return false;
  }
  return ZV_set_var_lobnds_all(clone, lo.data()) == 0 && ZV_set_var_upbnds_all(clone, up.data()) == 0;
}

bool setDiveOptions(const ZV_context *ctx, ZV_context *clone) {
  for (const DiveOption &option : kDiveOptions) {
    if (ZV_set_int_param(clone, option.id, option.value) != 0) return false;
  }
  return ZV_set_int_param(clone, ZV_PARAM_MIP_HEUR_STRATEGY, ctx->options.mip_heuristic_strategy) == 0;
}

ZV_context *copyNodeSubproblem(MINLPnode *node) {
  ZV_context *sub = node->pSubCtx;
  ZV_context *clone = cloneSolverInstance(sub, NODEsubOutput, node->pSubRec, nullptr, CLONE_NODE_SUBPROBLEM);
  if (clone == nullptr) return nullptr;
  copyModelAndParams(sub, clone, 0, 0, 0);
  copyParams(sub, clone);
  copyThreadParams(sub, clone);
  if (node->nIsLinear != 0) clone->linearMipNode = 1;
  return clone;
}

// The node's relaxation point, in subproblem space: the guide point and the
// start point of the dive.
bool setGuideAndStart(ZV_context *sub, ZV_context *clone) {
  const auto subN = static_cast<size_t>(std::max(sub->app_n, 0));
  std::vector<double> point(subN + 1, 0.0), multipliers(subN + static_cast<size_t>(std::max(sub->app_m, 0)) + 1);
  int status = 0;
  double value = 0.0;
  if (ZV_get_solution(sub, &status, &value, point.data(), multipliers.data()) != 0) return false;
  zorvan::set_guide_point(clone, point.data());
  return ZV_set_var_primal_init_values_all(clone, point.data()) == 0;
}

// The dive's point goes to the node's arrays; the incumbent of a dive that
// a limit stopped counts too.
bool diveFoundPoint(int rc, ZV_context *clone, MINLPnode *node, double *obj) {
  int status = 0;
  (void)ZV_get_solution(clone, &status, obj, node->pSubX, node->pSubLambda);
  const bool incumbent = ZV_get_mip_incumbent_x(clone, node->pSubX) == 0;
  if (incumbent) (void)ZV_get_mip_incumbent_obj(clone, obj);
  return HEURdiveSucceeded(rc, incumbent);
}

}  // namespace

bool HEURdiveSucceeded(int rc, bool haveIncumbent) {
  if (rc == 0 || rc == kNodeBudgetWithPoint || haveIncumbent) return true;
  return rc >= kFirstApproximateCode && rc <= kLastApproximateCode;
}

ZV_context *HEURnewDiveClone(ZV_context *ctx, MINLPnode *node) {
  if (node == nullptr || node->pSubCtx == nullptr || node->pSubRec == nullptr) return nullptr;
  CloneGuard guard{copyNodeSubproblem(node)};
  ZV_context *clone = guard.ctx;
  if (clone == nullptr || !restoreIntegerTypes(ctx, clone) || !setDiveOptions(ctx, clone) ||
      !setGuideAndStart(node->pSubCtx, clone)) {
    return nullptr;
  }
  guard.ctx = nullptr;
  return clone;
}

int HEURdiving(ZV_context *ctx, MINLPnode *node, double *x, double *lambda, int /*evalStatus*/, double *obj,
               double *c, double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/,
               void * /*userParams*/, int32_t *iterations, double *absFeasErr, double *relFeasErr, double *absOptErr,
               double *relOptErr, float *time) {
  logMessage(ctx, "Zorvan running diving heuristic\n");
  CloneGuard guard{HEURnewDiveClone(ctx, node)};
  ZV_context *clone = guard.ctx;
  if (clone == nullptr) return kHeurDiveNothing;
  const int rc = ZV_solve(clone);
  if (!diveFoundPoint(rc, clone, node, obj)) return kHeurDiveNothing;
  double seconds = 0.0;
  (void)ZV_get_abs_feas_error(clone, absFeasErr);
  (void)ZV_get_rel_feas_error(clone, relFeasErr);
  (void)ZV_get_abs_opt_error(clone, absOptErr);
  (void)ZV_get_rel_opt_error(clone, relOptErr);
  (void)ZV_get_solve_time_real(clone, &seconds);
  *time = static_cast<float>(seconds);
  *iterations = clone->nLPIters;
  const MINLPsubproblem *rec = node->pSubRec;
  const int32_t n = rec->nAppN, m = rec->nAppM;
  std::copy(node->pSubX, node->pSubX + n, x);
  if (node->nSubIsNLP == 1) {
    if (lambda != nullptr) {
      std::copy(node->pSubLambda, node->pSubLambda + m, lambda);
      std::copy(node->pSubLambda + rec->nSubM, node->pSubLambda + rec->nSubM + n, lambda + m);
    }
    if (node->pSubC != nullptr && ZV_get_con_values_all(clone, node->pSubC) == 0) {
      std::copy(node->pSubC, node->pSubC + m, c);
    }
  }
  return kHeurDiveFound;
}
