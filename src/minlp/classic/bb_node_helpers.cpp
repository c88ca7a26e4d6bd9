// Node helpers of the standard branch and bound: the relaxation skip of the
// heuristic termination mode (1 branch without solving, 0 solve), the
// hand-over of the root's saved subproblem to a node, and the creation of a
// node's own and inherited cut pools.
#include "minlp/classic/bb_record.h"
#include "minlp/classic/branching.h"
#include "minlp/driver/variable_type.h"

namespace {

constexpr int32_t kTerminateHeuristic = 2;
constexpr int32_t kStrategyBasic = 1;
constexpr int32_t kStrategyAdvanced = 2;
constexpr int32_t kStrategyExtensive = 3;
constexpr double kAdvancedGuideLimit = 2.0;
constexpr double kExtensiveGuideLimit = 0.33;

// field must be the address of one of this node's two pool fields, with kind to match: anything
// other than pOwnCuts is released as the inherited pool. The old pool goes first, so pointers to
// it must not be used after the call.
CUTSpool *replacePool(ZV_context *ctx, MINLPnode *node, CUTSpool **field, int32_t kind, int32_t hashSize) {
  if (field == &node->pOwnCuts) {
    NODEfreeOwnCutPool(node);
  } else {
    NODEfreeInheritedCutPool(node);
  }
  *field = poolCreate(ctx, node, kind, hashSize);
  return *field;
}

}  // namespace

// The first integer variable that is not fixed settles the answer; later ones are not looked at.
// With no such variable the relaxation is solved and the guide is left alone.
int32_t NODEskipRelaxation(ZV_context *ctx, MINLPnode *node) {
  if (ctx->options.mip_terminate != kTerminateHeuristic) return 0;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (ctx->app_xType == nullptr || !zorvan::is_integer_type(ctx->app_xType[j])) continue;
    if (NODEisVarFixed(node, j) == 1) continue;
    const int32_t strategy = ctx->options.mip_heuristic_strategy;
    const double guide = NODEgetGuide(node);
    if (strategy == kStrategyBasic) return 1;
    // Under strategy 2 a guide of 1.5 skips the solve, while 2.0 or more falls through to the
    // reset below.
    if (strategy == kStrategyAdvanced && guide < kAdvancedGuideLimit) return 1;
    if (strategy == kStrategyExtensive && guide < kExtensiveGuideLimit) return 1;
    NODEsetGuide(node, 0.0);
    return 0;
  }
  return 0;
}

void NODEuseRootSubproblem(ZV_context *subCtx, MINLPsubproblem *subRec, double *subX, double *subLambda, double *subC,
                           double *subObjGrad, double *subJac, double *subHess, double *subHessVector, double *appX,
                           double *appLambda, MINLPnode *node) {
  node->pSubCtx = subCtx;
  node->pSubRec = subRec;
  double *values[] = {subX, subLambda, subC, subObjGrad, subJac, subHess, subHessVector, appX, appLambda};
  int k = 0;
  // values must follow the order of NODEsubproblemArrays and hold an entry for each array it
  // gives; all are double pointers, so a swapped pair would still compile and mix up the node's
  // data.
  for (double **array : NODEsubproblemArrays(node)) *array = values[k++];
  NODEsetSubShared(node, 1);
}

CUTSpool *NODEcreateOwnCutPool(ZV_context *ctx, MINLPnode *node, int32_t hashSize) {
  return replacePool(ctx, node, &node->pOwnCuts, CUTS_POOL_OWN, hashSize);
}

CUTSpool *NODEcreateInheritedCutPool(ZV_context *ctx, MINLPnode *node, int32_t hashSize) {
  return replacePool(ctx, node, &node->pInheritedCuts, CUTS_POOL_INHERITED, hashSize);
}
