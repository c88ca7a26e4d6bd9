// The subproblem mode, the finite-difference bounds of a node subproblem and
// the marks of added continuous variables.
#include "context/subproblem_state.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/api_guard.h"
#include "zorvan.h"

namespace {

void copySide(ZV_context *zc, double **to, const double from[]) {
  // With no variables or no source array the target pointer is left as it was, so it may still be
  // null afterwards.
  if (from == nullptr || zc->app_n <= 0) return;
  allocDoubles(zc, to, static_cast<uint64_t>(zc->app_n));
  std::copy(from, from + zc->app_n, *to);
}

}  // namespace

void setSubproblemMode(ZV_context *zc, int32_t mode) {
  ContextLock lock(zc);
  zc->subproblemMode = mode;
}

void setNodeBounds(ZV_context *zc, const double lower[], const double upper[]) {
  copySide(zc, &zc->app_xNodeLoBnds, lower);
  copySide(zc, &zc->app_xNodeUpBnds, upper);
}

void setContinuousVarFlag(ZV_context *zc, int32_t index, int32_t flag) {
  if (index < 0 || index >= zc->app_n) return;
  if (zc->app_xContinuousFlags == nullptr) allocInts(zc, &zc->app_xContinuousFlags, static_cast<uint64_t>(zc->app_n));
  // Without a type array each variable is taken as continuous. This test follows the allocation,
  // so a call for an integer variable can still create the array, though it marks nothing.
  if (zc->app_xType != nullptr && zc->app_xType[index] != ZVL_VARTYPE_CONTINUOUS) return;
  // Any non-zero flag is stored as 1.
  zc->app_xContinuousFlags[index] = flag != 0 ? 1 : 0;
}
