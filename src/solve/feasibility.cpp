#include "solve/feasibility.h"

#include <algorithm>

namespace {

// Violation of lo <= v <= up with infinite bounds ignored.
double violation(const ZV_context *zc, double v, double lo, double up) {
  const double range = zc->options.bndrange;
  double e = 0.0;
  if (up < range) e = std::max(e, v - up);
  if (lo > -range) e = std::max(e, lo - v);
  return e;
}

bool hasItemTolerances(const ZV_context *zc) {
  return zc->app_cFeasTols != nullptr || zc->app_xFeasTols != nullptr || zc->app_ccFeasTols != nullptr;
}

double itemTol(const double *tols, int32_t k, double fallback) {
  return tols != nullptr && tols[k] > 0.0 ? tols[k] : fallback;
}

double pairError(const ZV_context *zc, const double *x, int32_t k) {
  return std::max(0.0, std::min(x[zc->app_ccIndexList1[k]], x[zc->app_ccIndexList2[k]]));
}

}  // namespace

double feasError(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                 double *compErr) {
  double ec = 0.0, eb = 0.0, ep = 0.0;
  for (int32_t i = 0; i < zc->app_m; ++i) ec = std::max(ec, violation(zc, c[i], zc->app_cLoBnds[i], zc->app_cUpBnds[i]));
  for (int32_t j = 0; j < zc->app_n; ++j) eb = std::max(eb, violation(zc, x[j], zc->app_xLoBnds[j], zc->app_xUpBnds[j]));
  for (int32_t k = 0; k < zc->app_ncc; ++k) ep = std::max(ep, pairError(zc, x, k));
  if (conErr != nullptr) *conErr = ec;
  if (bndErr != nullptr) *bndErr = eb;
  if (compErr != nullptr) *compErr = ep;
  return std::max({ec, eb, ep});
}

int checkFeasibility(ZV_context *zc, const double *x, const double *c, double e, double t) {
  if (!hasItemTolerances(zc)) return e <= t ? 1 : 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (violation(zc, c[i], zc->app_cLoBnds[i], zc->app_cUpBnds[i]) > itemTol(zc->app_cFeasTols, i, t)) return 0;
  }
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (violation(zc, x[j], zc->app_xLoBnds[j], zc->app_xUpBnds[j]) > itemTol(zc->app_xFeasTols, j, t)) return 0;
  }
  for (int32_t k = 0; k < zc->app_ncc; ++k) {
    if (pairError(zc, x, k) > itemTol(zc->app_ccFeasTols, k, t)) return 0;
  }
  return 1;
}

double conFeasTol(ZV_context *zc, int32_t i) {
  const double t = std::min(zc->feasErrorScale * zc->options.feastol, zc->options.feastol_abs);
  return itemTol(zc->app_cFeasTols, i, t);
}

double varFeasTol(ZV_context *zc, int32_t j) {
  const double t = std::min(zc->feasErrorScale * zc->options.feastol, zc->options.feastol_abs);
  return itemTol(zc->app_xFeasTols, j, t);
}

namespace {

int signErrors(int32_t kind, double mu, double v, double lo, double up, double tau) {
  switch (kind) {
    case 1: return mu > tau ? 1 : 0;
    case 2: return mu < -tau ? 1 : 0;
    case 3:
      if (up - lo <= tau) return 0;
      return (v - lo <= tau && mu > tau ? 1 : 0) + (up - v <= tau && mu < -tau ? 1 : 0);
    default: return 0;
  }
}

}  // namespace

int countDualSignErrors(ZV_context *zc) {
  const double sigma = zc->objGoal == 1 ? -1.0 : 1.0;
  const double tau = zc->options.feastol;
  const int32_t m = zc->app_m;
  int count = 0;
  for (int32_t i = 0; i < m; ++i) {
    count += signErrors(zc->app_cBoundKind[i], sigma * zc->app_l[i], zc->app_c[i], zc->app_cLoBnds[i],
                        zc->app_cUpBnds[i], tau);
  }
  for (int32_t j = 0; j < zc->app_n; ++j) {
    count += signErrors(zc->app_xBoundKind[j], sigma * zc->app_l[m + j], zc->app_x[j], zc->app_xLoBnds[j],
                        zc->app_xUpBnds[j], tau);
  }
  return count;
}
