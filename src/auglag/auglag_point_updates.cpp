/*
 * Writes the result of a step into the method's state and keeps pre_x and pre_l in the context
 * equal to it. Both accept functions take the difference before they overwrite the old value, so
 * the new vector must not be the state's own array. The bounds function fills arrays of pointLen
 * entries, variables first and slack slots after.
 */
#include "auglag/auglag_point_updates.h"

#include <cmath>

#include "linalg/blas.h"
#include "presolve/problem/classify.h"

namespace {

double norm2(const double *v, int32_t n) {
  double s = 0.0;
  for (int32_t k = 0; k < n; ++k) s += v[k] * v[k];
  return std::sqrt(s);
}

}  // namespace

void augLagrAcceptPoint(ZV_context *zc, const double *newPoint) {
  AugLagrState *al = augLagrStateOf(zc);
  for (int32_t k = 0; k < al->pointLen; ++k) {
    al->step[k] = newPoint[k] - al->point[k];
    al->point[k] = newPoint[k];
  }
  // Slack moves are stored in step but do not count in its norm.
  al->stepNorm = norm2(al->step, zc->pre_n);
  blasDcopy(zc, zc->pre_n, al->point, 1, zc->pre_x, 1);
}

void augLagrAcceptMultipliers(ZV_context *zc, const double *newMult) {
  AugLagrState *al = augLagrStateOf(zc);
  const bool elastic = al->mode == AUGLAG_MODE_ELASTIC_CLONE;
  for (int32_t k = 0; k < al->multLen; ++k) {
    al->multStep[k] = elastic ? newMult[k] - al->mult[k] : al->mult[k] - newMult[k];
    al->mult[k] = newMult[k];
    zc->pre_l[k] = al->mult[k];
  }
  al->multStepNorm = norm2(al->multStep, zc->pre_m);
}

void augLagrPointBounds(ZV_context *zc, double *upper, double *lower) {
  const AugLagrState *al = augLagrStateOf(zc);
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    lower[j] = zc->pre_xLoBnds[j] > -range ? zc->pre_xLoBnds[j] : -range;
    upper[j] = zc->pre_xUpBnds[j] < range ? zc->pre_xUpBnds[j] : range;
  }
  for (int32_t k = zc->pre_n; k < al->pointLen; ++k) {
    lower[k] = 0.0;
    upper[k] = range;
  }
  // Elastic slacks keep the range 0 to bndrange, and rowSlot is not read when it is null.
  if (al->mode == AUGLAG_MODE_ELASTIC_CLONE || al->rowSlot == nullptr) return;
  for (int32_t i = 0; i < zc->pre_m; ++i) {
    if (zc->conType[i] == BOUND_RANGE && al->rowSlot[i] >= 0) {
      // A row between 2 and 7 gets a slack from 0 to 5.
      upper[al->rowSlot[i]] = zc->pre_cUpBnds[i] - zc->pre_cLoBnds[i];
    }
  }
}
