// The relaxation solution a node keeps for warm starts (point and basis of
// its subproblem) and the saved point that recognises a repeated integer
// assignment.
#include <algorithm>

#include "context/alloc.h"
#include "context/older/older_getters.h"
#include "minlp/classic/node_results.h"
#include "minlp/driver/variable_type.h"

namespace {

// The status of entry i of a subproblem basis array, 0 where the subproblem
// context holds none (no solve yet, or fewer entries than the model).
int32_t basisStatusOrZero(ZV_context *sub, const int32_t *array, int32_t count, int32_t i,
                          int (*getter)(ZV_context *, int)) {
  if (sub == nullptr || array == nullptr || i >= count) return 0;
  return getter(sub, i);
}

}  // namespace

void NODEstoreRelaxSol(const double x[], MINLPnode *node, double obj) {
  const MINLPsubproblem *rec = node->pSubRec;
  if (rec == nullptr) return;
  ZV_context *sub = node->pSubCtx;
  ZV_context *alloc = rec->pParentCtx != nullptr ? rec->pParentCtx : sub;
  const int32_t n = std::max(rec->nAppN, 0);
  const int32_t m = std::max(rec->nAppM, 0);
  node->dRelaxObj = obj;
  node->nHaveRelaxSol = 1;
  node->nRelaxNumVars = n;
  node->nRelaxNumCons = m;
  if (node->pRelaxX == nullptr) allocDoubles(alloc, &node->pRelaxX, static_cast<uint64_t>(n));
  std::copy(x, x + n, node->pRelaxX);
  if (node->pRelaxVarStatus == nullptr) allocInts(alloc, &node->pRelaxVarStatus, static_cast<uint64_t>(n));
  if (node->pRelaxConStatus == nullptr) allocInts(alloc, &node->pRelaxConStatus, static_cast<uint64_t>(m));
  const int32_t *varStatus = sub != nullptr ? sub->app_xBasisStatus : nullptr;
  const int32_t *conStatus = sub != nullptr ? sub->app_cBasisStatus : nullptr;
  const int32_t subN = sub != nullptr ? sub->app_n : 0;
  const int32_t subM = sub != nullptr ? sub->app_m : 0;
  for (int32_t j = 0; j < n; ++j) {
    node->pRelaxVarStatus[j] = basisStatusOrZero(sub, varStatus, subN, j, varBasisStatus);
  }
  for (int32_t i = 0; i < m; ++i) {
    node->pRelaxConStatus[i] = basisStatusOrZero(sub, conStatus, subM, i, conBasisStatus);
  }
}

int32_t NODEgetRelaxSol(const MINLPnode *node, double out[]) {
  if (node->nHaveRelaxSol != 1) return 0;
  std::copy(node->pRelaxX, node->pRelaxX + node->nRelaxNumVars, out);
  return 1;
}

void NODEsavePoint(const double x[], ZV_context *ctx, MINLPnode *node) {
  const int32_t n = std::max(ctx->app_n, 0);
  node->nHaveSavedX = 1;
  if (node->pSavedX == nullptr) allocDoubles(ctx, &node->pSavedX, static_cast<uint64_t>(n));
  std::copy(x, x + n, node->pSavedX);
}

int32_t NODEsameIntValues(const double x[], ZV_context *ctx, const MINLPnode *node) {
  if (node->nHaveSavedX != 1) return 0;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (!zorvan::is_integer_type(ctx->app_xType[j])) continue;
    if (!(node->pSavedX[j] == x[j])) return 0;
  }
  return 1;
}
