// NODEinitHQGRelaxation: the LP master of the hybrid method in an empty
// subproblem context: the rows of store A, the GUB rows of the path, the
// rows of store B, over the model variables and an epigraph variable eta
// that is the objective. Outcomes: 1, or -600 for a master without rows or
// nonzeros (refused before any build) and for any failed build call.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "context/subproblem_state.h"
#include "cuts/linear_row_store.h"
#include "minlp/classic/build_skeleton.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/subproblem_builders.h"
#include "zorvan.h"

namespace {

// Sizes the master first and fills it afterwards: the counts gathered here fix the dimensions
// given to NODEbeginSubproblemSolve and the offsets at which each block is written. Rows and
// nonzeros follow the same order, store A, then two rows per GUB node, then store B, so a change
// to one block's count shifts all that come after it. Columns 0 to n - 1 are the model variables
// and column n is eta. NODEinitHQGRelaxation checks the sizes, buildMaster adds variables, rows,
// objective and start point, and the stores are recorded on the node only after that succeeds.
struct MasterLayout {
  int32_t n = 0, rowsA = 0, rowsB = 0, gubNodes = 0, rows = 0;
  int64_t nnzA = 0, nnzB = 0, gubNnz = 0, nnz = 0;
};

// A missing store counts as empty, so the layout needs no special case for it.
int32_t storeRows(const MINLPlincons *store) { return store != nullptr ? LINCONSgetNumRows(store) : 0; }
int64_t storeNnz(const MINLPlincons *store) { return store != nullptr ? LINCONSgetNumNnz(store) : 0; }

// Rows, entries and coefficients of the master; false when a call refuses.
bool addMasterRows(ZV_context *sub, const MasterLayout &l, const MINLPlincons *storeA, const MINLPlincons *storeB,
                   const MINLPnode *node) {
  const auto rows = static_cast<size_t>(l.rows);
  const auto nnz = static_cast<size_t>(l.nnz);
  std::vector<int32_t> rowTypes(rows, 1), jacCons(nnz, 0), jacVars(nnz, 0);
  // Coefficients start at 1.0 because the GUB rows are written without a coefficient array; their
  // entries keep this value, while the stores load their own.
  std::vector<double> cLo(rows, 0.0), cUp(rows, 0.0), coefs(nnz, 1.0);
  if (storeA != nullptr) {
    LINCONSloadStructure(storeA, 0, 0, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(), jacVars.data());
    LINCONSloadCoefs(storeA, 0, coefs.data());
  }
  NODEaddGubBranchRows(node, l.rowsA, l.nnzA, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(),
                       jacVars.data());
  if (storeB != nullptr) {
    // With 5 rows in A and 2 GUB nodes, B starts at row 5 + 2 * 2 = 9; with 12 nonzeros in A and 6
    // in the GUB rows, its entries start at 18.
    const int32_t firstRow = l.rowsA + 2 * l.gubNodes;
    const int64_t firstNnz = l.nnzA + l.gubNnz;
    LINCONSloadStructure(storeB, firstRow, firstNnz, rowTypes.data(), cLo.data(), cUp.data(), jacCons.data(),
                         jacVars.data());
    LINCONSloadCoefs(storeB, firstNnz, coefs.data());
  }
  // The rows must exist before bounds and entries refer to them; the chain stops at the first call
  // that refuses.
  return ZV_add_cons(sub, l.rows, nullptr) == 0 && ZV_set_con_lobnds_all(sub, cLo.data()) == 0 &&
         ZV_set_con_upbnds_all(sub, cUp.data()) == 0 &&
         ZV_add_con_linear_struct(sub, l.nnz, jacCons.data(), jacVars.data(), coefs.data()) == 0;
}

bool buildMaster(ZV_context *ctx, const MasterLayout &l, const MINLPlincons *storeA, const MINLPlincons *storeB,
                 const double xLo[], const double xUp[], MINLPnode *node) {
  ZV_context *sub = node->pSubCtx;
  const int32_t n = l.n, eta = l.n;
  // Copies, so the node's branching decisions tighten only this master and not the caller's
  // working bounds.
  std::vector<double> lo(xLo, xLo + n), up(xUp, xUp + n);
  lo.push_back(-DBL_MAX);
  up.push_back(DBL_MAX);
  NODEapplyNodeBounds(node, n, lo.data(), up.data());  // no decision names eta
  NodeStartPoint start;
  // Without a primal start the vector stays empty; otherwise eta gets 0.0 so that the length
  // matches the n + 1 columns.
  if (ctx->primalInitMissing == 0 && ctx->app_x != nullptr) {
    start.x.assign(ctx->app_x, ctx->app_x + n);
    start.x.push_back(0.0);
  }
  if (ZV_add_vars(sub, n + 1, nullptr) != 0 || ZV_set_var_lobnds_all(sub, lo.data()) != 0 ||
      ZV_set_var_upbnds_all(sub, up.data()) != 0 || !addMasterRows(sub, l, storeA, storeB, node)) {
    return false;
  }
  // Eta alone is the objective, under the model's own goal; the objective rows in the stores tie
  // it to the model's objective.
  const int etaIndex = eta;
  const double one = 1.0;
  if (ZV_set_obj_goal(sub, ctx->objGoal) != 0 || ZV_add_obj_linear_struct(sub, 1, &etaIndex, &one) != 0 ||
      !NODEsetStartPoint(sub, start)) {
    return false;
  }
  // One entry more than the model has; the last, for eta, stays 0, as do all of them when the
  // model has no type array.
  std::vector<int32_t> types(static_cast<size_t>(n) + 1, 0);
  if (ctx->app_xType != nullptr) std::copy(ctx->app_xType, ctx->app_xType + n, types.begin());
  NODEsetRelaxedTypes(sub, types);
  sub->threadSetupDone = 1;
  if (NODEhasDifferencedCallbacks(ctx)) {
    // The vectors were already handed over as variable bounds and are reused here. Only the first
    // n entries change to the model bounds; eta stays unbounded.
    std::copy(ctx->app_xLoBnds, ctx->app_xLoBnds + n, lo.begin());
    std::copy(ctx->app_xUpBnds, ctx->app_xUpBnds + n, up.begin());
    setNodeBounds(sub, lo.data(), up.data());
  }
  return true;
}

}  // namespace

int32_t NODEinitHQGRelaxation(ZV_context *ctx, MINLPlincons *storeA, MINLPlincons *storeB, const double xLo[],
                              const double xUp[], MINLPnode *node) {
  const int32_t nlpf = node->nSubNLPF;
  NODEsetSubproblemKind(node, 0, SubproblemKind{nlpf, 0, 0, 0, 0});
  MasterLayout l;
  l.n = ctx->app_n;
  l.rowsA = storeRows(storeA);
  l.rowsB = storeRows(storeB);
  l.nnzA = storeNnz(storeA);
  l.nnzB = storeNnz(storeB);
  NODEcountGubBranchRows(node, &l.gubNodes, &l.gubNnz);
  l.rows = l.rowsA + l.rowsB + 2 * l.gubNodes;
  l.nnz = l.nnzA + l.nnzB + l.gubNnz;
  // Tested before NODEbeginSubproblemSolve, so a refusal here starts no build.
  if (l.n < 0 || l.rows <= 0 || l.nnz <= 0) return kSubBuildFailed;
  if (node->nSubShared == 1) return kSubBuildFailed;  // a master is never written into a shared subproblem
  if (NODEbeginSubproblemSolve(ctx, l.n + 1, l.rows, l.nnz, 0, 0, node) != 1) return kSubBuildFailed;
  if (!buildMaster(ctx, l, storeA, storeB, xLo, xUp, node)) return kSubBuildFailed;
  NODErecordBuild(node, nullptr, storeB, l.gubNodes, l.gubNnz);
  *node->pSubRec->ppLincons2 = storeA;
  return 1;
}
