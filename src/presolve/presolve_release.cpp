#include "presolve/presolve_release.h"

#include <algorithm>
#include <initializer_list>

#include "context/alloc.h"

namespace {

void freeStack(PresolveOpStack **stack) {
  if (*stack == nullptr) return;
  void *entries = (*stack)->entries;
  freeBytes(&entries);
  void *block = *stack;
  freeBytes(&block);
  *stack = nullptr;
}

template <typename T>
T *newBlock(ZV_context *zc) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(T));
  return static_cast<T *>(block);
}

PresolveOpStack *copyStack(ZV_context *zc, const PresolveOpStack &from) {
  PresolveOpStack *to = newBlock<PresolveOpStack>(zc);
  const int64_t room = std::min<int64_t>(2 * (static_cast<int64_t>(zc->app_n) + zc->app_m), 1000);
  to->owner = zc;
  to->capacity = static_cast<int32_t>(from.top + room + 1);
  to->top = from.top;
  void *entries = nullptr;
  allocBytes(zc, &entries, sizeof(PresolveOp) * static_cast<uint64_t>(std::max(to->capacity, 1)));
  to->entries = static_cast<PresolveOp *>(entries);
  std::copy(from.entries, from.entries + from.top + 1, to->entries);
  return to;
}

}  // namespace

void clearPresolveError(PresolveData *pd) {
  pd->errComponent = PRESOLVE_ERR_NONE;
  pd->errIndex = -1;
  pd->errCode = 0;
  pd->errViolation = 0.0;
}

void freePresolveData(ZV_context * /*zc*/, PresolveData *data) {
  if (data == nullptr) return;
  freeStack(&data->opStack);
  void *block = data;
  freeBytes(&block);
}

void copyPresolveData(ZV_context *destination, ZV_context *source) {
  const PresolveData *from = source->presolveData;
  if (from == nullptr) return;
  freePresolveData(destination, destination->presolveData);
  destination->presolveData = nullptr;
  PresolveData *to = newBlock<PresolveData>(destination);
  destination->presolveData = to;
  to->passIndex = from->passIndex;
  to->opsTotal = from->opsTotal;
  to->recordOps = from->recordOps;
  clearPresolveError(to);
  if (from->opStack != nullptr) to->opStack = copyStack(destination, *from->opStack);
}

void freePresolvedSetUp(ZV_context *zc) {
  for (int64_t **p : {&zc->pre_jacAppPos, &zc->pre_jacTwinPos, &zc->app_jacMap, &zc->pre_hessRowStart,
                      &zc->pre_hessIndexVars2_64, &zc->pre_rsdJacRowStart, &zc->pre_rsdJacIndexVars}) {
    freeInt64s(p);
  }
  for (double **p : {&zc->pre_rsdJac, &zc->pre_varScaleFactors, &zc->pre_varScaleShifts, &zc->pre_ccScaleFactors,
                     &zc->pre_xFeasTols, &zc->pre_cFeasTols, &zc->pre_ccFeasTols}) {
    freeDoubles(p);
  }
  for (int32_t **p : {&zc->pre_xType, &zc->pre_linearVar, &zc->pre_xHonorBnds, &zc->pre_cHonorBnds,
                      &zc->pre_ccPartner, &zc->app_cPresolveRemoved, &zc->app_xPresolveType,
                      &zc->app_ccPresolveRemoved, &zc->app_xConsKind}) {
    freeInts(p);
  }
}
