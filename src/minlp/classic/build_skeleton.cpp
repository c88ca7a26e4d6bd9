// NODEbuildSkeleton: a node subproblem as the model plus the builder's
// variables, rows and entries, the GUB rows of the path and the rows of a
// row store. Returns 1, -600 for a refused build call, and for a failing
// re-use or finish status -503 (out of memory) or -600.
#include "minlp/classic/build_skeleton.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/subproblem_state.h"
#include "cuts/linear_row_store.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/subproblem_builders.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int32_t kLinearRow = 1;

// The row and entry totals of one build. They fix the array lengths and the offsets at which each
// block of rows and entries starts.
struct Sizes {
  int32_t n = 0, m = 0, gubNodes = 0, rows = 0;
  int64_t nnzJ = 0, gubNnz = 0, nnz = 0;
};

// Every GUB-split node counted on the path brings two rows. With 10 model rows, 2 builder rows, 1
// such node and 3 stored rows, rows is 10 + 2 + 2 * 1 + 3 = 17.
Sizes countSizes(const ZV_context *ctx, const MINLPlincons *lincons, const MINLPnode *node,
                 const SkeletonBuild &build) {
  Sizes s;
  s.n = std::max(ctx->app_n, 0);
  s.m = std::max(ctx->app_m, 0);
  s.nnzJ = std::max<int64_t>(ctx->app_nnzJ, 0);
  NODEcountGubBranchRows(node, &s.gubNodes, &s.gubNnz);
  const int32_t stored = lincons != nullptr ? LINCONSgetNumRows(lincons) : 0;
  const int64_t storedNnz = lincons != nullptr ? LINCONSgetNumNnz(lincons) : 0;
  s.rows = s.m + static_cast<int32_t>(build.rowLo.size()) + 2 * s.gubNodes + stored;
  s.nnz = s.nnzJ + static_cast<int64_t>(build.entryRow.size()) + s.gubNnz + storedNnz;
  return s;
}

// Gives the added variables and rows a start value of zero. An empty vector stays empty, because
// that is how a builder says the part is not to be set.
void padStart(NodeStartPoint &start, const Sizes &s, int32_t subN) {
  if (!start.x.empty()) start.x.resize(static_cast<size_t>(subN), 0.0);
  if (!start.conDual.empty()) start.conDual.resize(static_cast<size_t>(s.rows), 0.0);
  if (!start.varDual.empty()) start.varDual.resize(static_cast<size_t>(subN), 0.0);
}

// Steps 5 to 11 on a fresh subproblem; false when an exported call refuses.
bool buildFresh(ZV_context *ctx, MINLPlincons *lincons, MINLPnode *node, const Sizes &s, SkeletonBuild &build) {
  ZV_context *sub = node->pSubCtx;
  const auto rows = static_cast<size_t>(s.rows);
  const auto nnz = static_cast<size_t>(s.nnz);
  // Every row starts as linear, so the builder's rows, copied below with bounds alone, need no
  // type of their own.
  std::vector<int32_t> rowTypes(rows, kLinearRow), jacCons(nnz, 0), jacVars(nnz, 0);
  std::vector<double> cLo(rows, 0.0), cUp(rows, 0.0);
  // Rows and entries are laid out in the same block order: model, builder, GUB, stored. The
  // offsets below depend on it: with m = 10, e = 2 and one GUB node, GUB rows start at 12 and
  // stored rows at 14.
  NODEcopyModelRows(ctx, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(), jacVars.data());
  const auto e = static_cast<int32_t>(build.rowLo.size());
  std::copy(build.rowLo.begin(), build.rowLo.end(), cLo.begin() + s.m);
  std::copy(build.rowUp.begin(), build.rowUp.end(), cUp.begin() + s.m);
  const auto f = static_cast<int64_t>(build.entryRow.size());
  // entryCol and entryCoef must be as long as entryRow, since its size alone sets where the GUB
  // entries begin.
  std::copy(build.entryRow.begin(), build.entryRow.end(), jacCons.begin() + s.nnzJ);
  std::copy(build.entryCol.begin(), build.entryCol.end(), jacVars.begin() + s.nnzJ);
  NODEaddGubBranchRows(node, s.m + e, s.nnzJ + f, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(),
                       jacVars.data());
  if (lincons != nullptr) {
    LINCONSloadStructure(lincons, s.m + e + 2 * s.gubNodes, s.nnzJ + f + s.gubNnz, rowTypes.data(), cLo.data(),
                         cUp.data(), jacCons.data(), jacVars.data());
  }
  // The added columns must exist before the bounds are set, because build.lo and build.up cover
  // all n + k variables.
  if (build.addedVars > 0 && ZV_add_vars(sub, build.addedVars, nullptr) != 0) return false;
  if (ZV_set_var_lobnds_all(sub, build.lo.data()) != 0 || ZV_set_var_upbnds_all(sub, build.up.data()) != 0) {
    return false;
  }
  // Only the rows behind the model's m are added, hence the shifted pointers.
  if (!NODEaddRows(sub, s.rows - s.m, cLo.data() + s.m, cUp.data() + s.m)) return false;
  const int64_t addedNnz = s.nnz - s.nnzJ;
  if (addedNnz > 0) {
    // GUB entries keep the preset coefficient 1. This array begins after the model's entries, so
    // stored coefficients start at f + gubNnz here, not at nnzJ + f + gubNnz as in the structure
    // arrays.
    std::vector<double> coefs(static_cast<size_t>(addedNnz), 1.0);
    std::copy(build.entryCoef.begin(), build.entryCoef.end(), coefs.begin());
    if (lincons != nullptr) LINCONSloadCoefs(lincons, f + s.gubNnz, coefs.data());
    if (ZV_add_con_linear_struct(sub, addedNnz, jacCons.data() + s.nnzJ, jacVars.data() + s.nnzJ, coefs.data()) !=
        0) {
      return false;
    }
  }
  // Runs after the columns were added, so an objective may use the added variables, as one made of
  // slacks does.
  if (build.objective && !build.objective(sub)) return false;
  if (!NODEsetStartPoint(sub, build.start)) return false;
  sub->threadSetupDone = 1;
  if (NODEhasDifferencedCallbacks(ctx)) {
    std::vector<double> fdLo(build.lo), fdUp(build.up);
    // The model's own bounds replace the builder's for the first n variables, while added
    // variables keep theirs.
    std::copy(ctx->app_xLoBnds, ctx->app_xLoBnds + s.n, fdLo.begin());
    std::copy(ctx->app_xUpBnds, ctx->app_xUpBnds + s.n, fdUp.begin());
    setNodeBounds(sub, fdLo.data(), fdUp.data());
  }
  return true;
}

}  // namespace

void NODEsetRelaxedTypes(ZV_context *sub, const std::vector<int32_t> &types) {
  if (types.empty()) return;
  // The old array is released first, as the new list may differ in length.
  freeInts(&sub->app_xTypeSaved);
  allocInts(sub, &sub->app_xTypeSaved, types.size());
  std::copy(types.begin(), types.end(), sub->app_xTypeSaved);
}

void NODEsetSubproblemKind(MINLPnode *node, int32_t isNlp, const SubproblemKind &kind) {
  node->nSubIsNLP = isNlp;
  node->nSubNLPF = kind.nlpf;
  node->nSubFixedInt = kind.fixedInt;
  node->nSubHeur = kind.heur;
  node->nSubMPEC = kind.mpec;
  node->nSubSBranch = kind.sbranch;
}

// Sets the kind flags, sizes the problem and opens the node's context, then either restarts a
// shared subproblem or fills a fresh one. Padding, relaxed types, objective and finish belong to
// the fresh path only.
int32_t NODEbuildSkeleton(ZV_context *ctx, MINLPlincons *lincons, MINLPnode *node, SkeletonBuild &build) {
  NODEsetSubproblemKind(node, 1, build.kind);
  const Sizes s = countSizes(ctx, lincons, node, build);
  const int32_t subN = s.n + build.addedVars;
  // A shared subproblem only re-starts: writing a new shape into it would
  // change the subproblem of every node sharing it.
  if (!build.reuse && node->nSubShared == 1) return kSubBuildFailed;
  if (NODEbeginSubproblemSolve(ctx, subN, s.rows, s.nnz, ctx->app_nnzH, 0, node) != 1) return kSubBuildFailed;
  // Read only after the begin call, which prepares the node's context.
  ZV_context *sub = node->pSubCtx;
  int32_t status = 0;
  if (build.reuse && node->nSubShared == 1) {
    // A restart adds no rows, so the GUB decisions act through the upper bounds in build.up, which
    // is changed in place.
    if (build.boundGubZeroSides) NODEboundGubZeroSides(node, build.up.data());
    status = NODErestartShared(sub, build.basisNode, build.start, build.lo.data(), build.up.data());
  } else {
    padStart(build.start, s, subN);
    NODEsetRelaxedTypes(sub, build.relaxedTypes);
    // A refused call leaves here at once, without the ERROR line that a non-zero status gives
    // below.
    if (!buildFresh(ctx, lincons, node, s, build)) return kSubBuildFailed;
    if (build.finish) status = build.finish(sub);
  }
  if (status != 0) {
    if (node->nDebug == 1 && build.name != nullptr) {
      logMessage(ctx, "ERROR: %s: ZVL_init_problem failed with status=%d.\n", build.name, status);
    }
    return status == kSubproblemOutOfMemory ? kSubproblemOutOfMemory : kSubBuildFailed;
  }
  // Reached only with status 0, so a failed build is never recorded.
  NODErecordBuild(node, ctx, lincons, s.gubNodes, s.gubNnz);
  return 1;
}
