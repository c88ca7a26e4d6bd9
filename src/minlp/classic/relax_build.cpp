// NODEinitAppRelaxation: the continuous relaxation of a classic node as its
// subproblem context. A fresh build appends to the model's rows the GUB
// rows of the path and the chosen cuts, with the node bounds and a start
// point; a node sharing the root's subproblem only gets new bounds, start
// point and (from its parent) basis, and is marked as a re-solve. Returns
// 1, or -600 when a build step fails (-503, -204, -205 passed on when the
// re-use path fails with them).
#include <algorithm>
#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "context/subproblem_state.h"
#include "minlp/classic/build_skeleton.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/subproblem_steps.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int32_t kPassedOn[] = {-503, -204, -205};

// The rows and nonzeros of the relaxation and the cut limits of its pools.
struct Layout {
  int32_t gubNodes = 0;
  int64_t gubNnz = 0;
  int32_t rows = 0;  // m'
  int64_t nnz = 0;   // nnzJ'
  CUTSpool *global = nullptr;
  CUTSpool *inherited = nullptr;
  int32_t globalLimit = 0;
  int32_t localLimit = 0;
};

// The start point and whether it is the parent's stored point.
struct StartPoint : NodeStartPoint {
  bool fromParent = false;
};

// Step 2: the node's pools (made once per node, refilled on every build)
// and the cut limits, the global pool first.
void prepareCuts(ZV_context *ctx, MINLPnode *node, Layout *layout) {
  MINLPnode *parent = node->pParent;
  if (parent != nullptr) {
    layout->global = NODEgetRoot(node)->pOwnCuts;
    int32_t size = parent->nNumGenCuts;
    if (parent->pParent != nullptr) {
      NODEfreeInheritedCutPool(parent);
      size += parent->nNumGlobalCuts;
    }
    NODEfreeInheritedCutPool(node);
    node->pInheritedCuts = poolCreate(ctx, node, CUTS_POOL_INHERITED, size);
    if (node->pOwnCuts == nullptr) node->pOwnCuts = poolCreate(ctx, node, CUTS_POOL_OWN, parent->nNumLocalCuts);
    NODEcollectAncestorCuts(ctx, node->pInheritedCuts, node, parent->nHaveRelaxSol == 1 ? parent->pRelaxX : nullptr);
  } else {
    layout->global = node->pOwnCuts;
  }
  layout->inherited = node->pInheritedCuts;
  const auto limit = static_cast<int32_t>(std::trunc(ctx->app_m * ctx->options.mip_cutfactor));
  int32_t loaded = 0;
  layout->globalLimit = std::min(poolGetNumGlobalCuts(layout->global), limit);
  NODEcountPoolCuts(layout->global, CUTS_SCOPE_GLOBAL, layout->globalLimit, &layout->rows, &layout->nnz, &loaded);
  layout->localLimit = std::min(poolGetNumLocalCuts(layout->inherited), limit - loaded);
  NODEcountPoolCuts(layout->inherited, CUTS_SCOPE_LOCAL, layout->localLimit, &layout->rows, &layout->nnz, &loaded);
  const int32_t n = std::max(ctx->app_n, 0);
  if (node->pVarMark == nullptr) allocInts(ctx, &node->pVarMark, static_cast<uint64_t>(n));
  if (ctx->app_xType != nullptr) std::copy(ctx->app_xType, ctx->app_xType + n, node->pVarMark);
}

// Step 5: the parent's stored point, else the model's start with its
// multipliers unless the host gave no start point.
StartPoint startPoint(const ZV_context *ctx, const MINLPnode *node, int32_t rows) {
  const int32_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  StartPoint s{{std::vector<double>(static_cast<size_t>(n), 0.0), std::vector<double>(static_cast<size_t>(rows), 0.0),
                std::vector<double>(static_cast<size_t>(n), 0.0)},
               false};
  const MINLPnode *parent = node->pParent;
  if (parent != nullptr && parent->nHaveRelaxSol == 1 && parent->pRelaxX != nullptr) {
    std::copy(parent->pRelaxX, parent->pRelaxX + n, s.x.begin());
    s.fromParent = true;
    return s;
  }
  if (ctx->app_x != nullptr) std::copy(ctx->app_x, ctx->app_x + n, s.x.begin());
  if (ctx->primalInitMissing == 0 && ctx->app_l != nullptr) {
    std::copy(ctx->app_l, ctx->app_l + std::min(m, rows), s.conDual.begin());
    std::copy(ctx->app_l + m, ctx->app_l + m + n, s.varDual.begin());
  }
  return s;
}

// Step 6: start point, bounds with the GUB zero sides, re-solve mode and
// the parent's basis when the start point is its; the first failing call
// decides the status.
int32_t restartShared(ZV_context *sub, const MINLPnode *node, StartPoint &s, std::vector<double> &up,
                      const std::vector<double> &lo) {
  NODEboundGubZeroSides(node, up.data());
  return NODErestartShared(sub, s.fromParent ? node->pParent : nullptr, s, lo.data(), up.data());
}

// Step 7: the added rows and entries, bounds and start point of a fresh
// subproblem; false when an exported builder refuses.
bool buildFresh(ZV_context *ctx, ZV_context *sub, MINLPnode *node, const Layout &layout, const StartPoint &s,
                std::vector<double> &lo, std::vector<double> &up) {
  const int32_t m = std::max(ctx->app_m, 0);
  const int64_t nnzJ = std::max<int64_t>(ctx->app_nnzJ, 0);
  const auto rows = static_cast<size_t>(layout.rows);
  const auto nnz = static_cast<size_t>(layout.nnz);
  std::vector<int32_t> rowTypes(rows, 0), jacCons(nnz, 0), jacVars(nnz, 0);
  std::vector<double> cLo(rows, 0.0), cUp(rows, 0.0);
  NODEcopyModelRows(ctx, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(), jacVars.data());
  NODEaddGubBranchRows(node, m, nnzJ, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(), jacVars.data());
  int32_t rowPos = m + 2 * layout.gubNodes;
  int64_t nnzPos = nnzJ + layout.gubNnz;
  NODEloadPoolCuts(ctx, layout.global, CUTS_SCOPE_GLOBAL, layout.globalLimit, &rowPos, &nnzPos, rowTypes.data(),
                   jacCons.data(), jacVars.data(), cLo.data(), cUp.data(), lo.data(), up.data());
  NODEloadPoolCuts(ctx, layout.inherited, CUTS_SCOPE_LOCAL, layout.localLimit, &rowPos, &nnzPos, rowTypes.data(),
                   jacCons.data(), jacVars.data(), cLo.data(), cUp.data(), lo.data(), up.data());
  if (ZV_set_var_lobnds_all(sub, lo.data()) != 0 || ZV_set_var_upbnds_all(sub, up.data()) != 0) return false;
  if (!NODEaddRows(sub, layout.rows - m, cLo.data() + m, cUp.data() + m)) return false;
  const int64_t addedNnz = layout.nnz - nnzJ;
  if (addedNnz > 0) {
    std::vector<double> coefs(static_cast<size_t>(addedNnz), 1.0);
    int64_t coefPos = layout.gubNnz;
    NODEloadPoolCutCoefs(layout.global, CUTS_SCOPE_GLOBAL, layout.globalLimit, &coefPos, coefs.data());
    NODEloadPoolCutCoefs(layout.inherited, CUTS_SCOPE_LOCAL, layout.localLimit, &coefPos, coefs.data());
    if (ZV_add_con_linear_struct(sub, addedNnz, jacCons.data() + nnzJ, jacVars.data() + nnzJ, coefs.data()) != 0) {
      return false;
    }
  }
  if (!NODEsetStartPoint(sub, s)) return false;
  sub->threadSetupDone = 1;
  if (NODEhasDifferencedCallbacks(ctx)) setNodeBounds(sub, ctx->app_xLoBnds, ctx->app_xUpBnds);
  return true;
}

}  // namespace

int32_t NODEinitAppRelaxation(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                              MINLPnode *node, int32_t useCuts) {
  NODEsetSubproblemKind(node, 1, SubproblemKind{});
  const int32_t n = std::max(ctx->app_n, 0);
  Layout layout;
  NODEcountGubBranchRows(node, &layout.gubNodes, &layout.gubNnz);
  layout.rows = std::max(ctx->app_m, 0) + 2 * layout.gubNodes;
  layout.nnz = std::max<int64_t>(ctx->app_nnzJ, 0) + layout.gubNnz;
  if (useCuts != 0) prepareCuts(ctx, node, &layout);
  const int32_t printRoot = node->pParent == nullptr ? 1 : 0;
  if (NODEbeginSubproblemSolve(ctx, n, layout.rows, layout.nnz, ctx->app_nnzH, printRoot, node) != 1) {
    return kRelaxBuildFailed;
  }
  ZV_context *sub = node->pSubCtx;
  std::vector<double> lo(xLo, xLo + n), up(xUp, xUp + n);
  NODEapplyNodeBounds(node, n, lo.data(), up.data());
  StartPoint s = startPoint(ctx, node, layout.rows);
  if (node->nSubShared == 1) {
    const int32_t rc = restartShared(sub, node, s, up, lo);
    if (rc != 0) {
      if (node->nDebug == 1) logMessage(ctx, "ERROR: NODEinitAppRelaxation: ZVL_init_problem failed with status=%d.\n", rc);
      return std::find(std::begin(kPassedOn), std::end(kPassedOn), rc) != std::end(kPassedOn) ? rc : kRelaxBuildFailed;
    }
  } else if (!buildFresh(ctx, sub, node, layout, s, lo, up)) {
    return kRelaxBuildFailed;
  }
  NODErecordBuild(node, ctx, lincons, layout.gubNodes, layout.gubNnz);
  return 1;
}
