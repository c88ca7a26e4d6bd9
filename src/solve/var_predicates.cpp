/*
 * Answers questions about single application variables from arrays in the context, which it only
 * reads; an absent array counts as no mark.
 */
#include "solve/var_predicates.h"

namespace {

constexpr int32_t kHonorAlways = 1, kHonorInitPoint = 2;

bool inPair(int32_t count, const int32_t *first, const int32_t *second, int32_t j) {
  if (first == nullptr || second == nullptr) return false;
  for (int32_t k = 0; k < count; ++k) {
    if (first[k] == j || second[k] == j) return true;
  }
  return false;
}

bool inComplementarityPair(const ZV_context *zc, int32_t j) {
  if (inPair(zc->app_ncc, zc->app_ccIndexList1, zc->app_ccIndexList2, j)) return true;
  if (zc->app_xPresolveMap == nullptr) return false;
  // The presolved pair lists hold presolved indices, so j is translated first; a negative entry
  // belongs to no pair.
  const int32_t pj = zc->app_xPresolveMap[j];
  return pj >= 0 && inPair(zc->pre_ncc, zc->pre_ccIndexList1, zc->pre_ccIndexList2, pj);
}

}  // namespace

int isLinearVar(ZV_context *zc, int32_t j) {
  if (j < 0 || j >= zc->app_n) return 0;
  const bool computed = zc->app_xLinearComputed != nullptr && zc->app_xLinearComputed[j] != 0;
  const bool declared = zc->app_xLinear != nullptr && zc->app_xLinear[j] == 1;
  return computed || declared ? 1 : 0;
}

int hasLinearVars(ZV_context *zc) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (isLinearVar(zc, j) != 0) return 1;
  }
  return 0;
}

int honorsVarBounds(ZV_context *zc, int32_t j, int32_t initPointPhase) {
  if (j < 0 || j >= zc->app_n) return 0;
  if (zc->app_xHonorBnds != nullptr) {
    const int32_t value = zc->app_xHonorBnds[j];
    // Any other outcome falls through to the complementarity test, so in an MPEC a paired variable
    // keeps its bounds even when its value here is 0.
    if (value == kHonorAlways || (value == kHonorInitPoint && initPointPhase != 0)) return 1;
  }
  return zc->pre_isMpec != 0 && inComplementarityPair(zc, j) ? 1 : 0;
}
