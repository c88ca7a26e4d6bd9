/*
 * Measures how far a point violates bounds and complementarity pairs, and decides whether that is
 * acceptable. Each public measure for the application or the presolved problem first gathers that
 * problem's arrays into one view, so both forms run the same code. Errors are largest violations,
 * and the feasibility check takes such an error and refines it only when per-item tolerances
 * exist. The last part counts multipliers of the application point whose sign contradicts their
 * bound. Nothing here changes the point or the solve's state.
 */
#include "solve/feasibility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/compcons_measures.h"
#include "options/option_resolve.h"

namespace {

// One problem's bounds, complementarity pairs and item tolerances.
struct FeasView {
  int32_t m, n, ncc;
  const double *cLo, *cUp, *xLo, *xUp;
  const int32_t *cc1, *cc2;
  const double *cTol, *xTol, *ccTol;
};

// The initialiser is positional, so its order must match the members of FeasView; swapping two
// pointers of the same type would still compile.
FeasView appView(const ZV_context *zc) {
  return {zc->app_m,          zc->app_n,          zc->app_ncc,        zc->app_cLoBnds,  zc->app_cUpBnds,
          zc->app_xLoBnds,    zc->app_xUpBnds,    zc->app_ccIndexList1, zc->app_ccIndexList2,
          zc->app_cFeasTols,  zc->app_xFeasTols,  zc->app_ccFeasTols};
}

FeasView presolvedView(const ZV_context *zc) {
  return {zc->pre_m,          zc->pre_n,          zc->pre_ncc,        zc->pre_cLoBnds,  zc->pre_cUpBnds,
          zc->pre_xLoBnds,    zc->pre_xUpBnds,    zc->pre_ccIndexList1, zc->pre_ccIndexList2,
          zc->pre_cFeasTols,  zc->pre_xFeasTols,  zc->pre_ccFeasTols};
}

// The violation of a value that is not finite: it satisfies no bound.
constexpr double kUndefinedViolation = DBL_MAX;

// Violation of lo <= v <= up with infinite bounds ignored.
double violation(const ZV_context *zc, double v, double lo, double up) {
  // This test must come first: std::max(e, NaN) keeps e, so a NaN would otherwise count as no
  // violation, and an infinite value on a side without a bound would too.
  if (!std::isfinite(v)) return kUndefinedViolation;
  const double range = zc->options.bndrange;
  double e = 0.0;
  if (up < range) e = std::max(e, v - up);
  if (lo > -range) e = std::max(e, lo - v);
  return e;
}

// A missing array or an entry that is zero or negative falls back to the common tolerance, so a
// single item can be tightened or loosened while the rest stay at the default.
double itemTol(const double *tols, int32_t k, double fallback) {
  return tols != nullptr && tols[k] > 0.0 ? tols[k] : fallback;
}

// A pair is violated only when both variables are positive, by the smaller one: (0.3, 2) gives
// 0.3, while (0, 2) and (-1, 2) give 0.
double pairError(const FeasView &p, const double *x, int32_t k) {
  return std::max(0.0, std::min(x[p.cc1[k]], x[p.cc2[k]]));
}

double feasErrorOf(ZV_context *zc, const FeasView &p, const double *x, const double *c, double *conErr,
                   double *bndErr, double *compErr) {
  double ec = 0.0, eb = 0.0;
  for (int32_t i = 0; i < p.m; ++i) ec = std::max(ec, violation(zc, c[i], p.cLo[i], p.cUp[i]));
  for (int32_t j = 0; j < p.n; ++j) eb = std::max(eb, violation(zc, x[j], p.xLo[j], p.xUp[j]));
  const double ep = compConsError(zc, p.ncc, p.cc1, p.cc2, x);
  if (conErr != nullptr) *conErr = ec;
  if (bndErr != nullptr) *bndErr = eb;
  if (compErr != nullptr) *compErr = ep;
  return std::max({ec, eb, ep});
}

int checkFeasibilityOf(ZV_context *zc, const FeasView &p, const double *x, const double *c, double e, double t) {
  // The error e counts only here. Once one tolerance array exists, e is ignored and the items are
  // measured again from x and c, because one maximum cannot tell which item exceeded its own
  // tolerance.
  if (p.cTol == nullptr && p.xTol == nullptr && p.ccTol == nullptr) return e <= t ? 1 : 0;
  for (int32_t i = 0; i < p.m; ++i) {
    if (violation(zc, c[i], p.cLo[i], p.cUp[i]) > itemTol(p.cTol, i, t)) return 0;
  }
  for (int32_t j = 0; j < p.n; ++j) {
    if (violation(zc, x[j], p.xLo[j], p.xUp[j]) > itemTol(p.xTol, j, t)) return 0;
  }
  for (int32_t k = 0; k < p.ncc; ++k) {
    if (pairError(p, x, k) > itemTol(p.ccTol, k, t)) return 0;
  }
  return 1;
}

}  // namespace

double solveFeasTol(const ZV_context *zc) {
  // With a scale of 100, feastol 1e-6 and an absolute tolerance of 1e-3 the result is 1e-4; a
  // scale of 10000 would give 1e-2 and is capped at 1e-3.
  return std::min(zc->feasErrorScale * effectiveFeastol(zc), effectiveFeastolAbs(zc));
}

double feasError(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                 double *compErr) {
  return feasErrorOf(zc, appView(zc), x, c, conErr, bndErr, compErr);
}

double feasErrorPresolved(ZV_context *zc, const double *x, const double *c, double *conErr, double *bndErr,
                          double *compErr) {
  return feasErrorOf(zc, presolvedView(zc), x, c, conErr, bndErr, compErr);
}

int checkFeasibility(ZV_context *zc, const double *x, const double *c, double e, double t) {
  return checkFeasibilityOf(zc, appView(zc), x, c, e, t);
}

int checkFeasibilityPresolved(ZV_context *zc, const double *x, const double *c, double e, double t) {
  return checkFeasibilityOf(zc, presolvedView(zc), x, c, e, t);
}

double conFeasTol(ZV_context *zc, int32_t i) { return itemTol(zc->app_cFeasTols, i, solveFeasTol(zc)); }

double varFeasTol(ZV_context *zc, int32_t j) { return itemTol(zc->app_xFeasTols, j, solveFeasTol(zc)); }

double sumInfeasibilities(ZV_context *zc, int32_t m, int32_t n, const double *c, const double *cLo,
                          const double *cUp, const double *x, const double *lo, const double *up, double *conSum,
                          double *bndSum) {
  // Sums rather than maxima, so many small violations add up. Two values that are not finite
  // overflow a sum to infinity, as each adds DBL_MAX.
  double sc = 0.0, sb = 0.0;
  for (int32_t i = 0; i < m; ++i) sc += violation(zc, c[i], cLo[i], cUp[i]);
  for (int32_t j = 0; j < n; ++j) sb += violation(zc, x[j], lo[j], up[j]);
  if (conSum != nullptr) *conSum = sc;
  if (bndSum != nullptr) *bndSum = sb;
  return sc + sb;
}

namespace {

int signErrors(int32_t kind, double mu, double v, double lo, double up, double tau) {
  switch (kind) {
    case 1: return mu > tau ? 1 : 0;
    case 2: return mu < -tau ? 1 : 0;
    case 3:
      // When the two bounds coincide within tau the multiplier may take either sign, so nothing is
      // counted.
      if (up - lo <= tau) return 0;
      // The sign matters only at the bound the value sits on. With bounds 0 and 1, v = 0 and tau =
      // 1e-6, mu = 0.5 counts as an error and mu = -0.5 does not; at v = 0.5 neither does.
      return (v - lo <= tau && mu > tau ? 1 : 0) + (up - v <= tau && mu < -tau ? 1 : 0);
    default: return 0;
  }
}

}  // namespace

int countDualSignErrors(ZV_context *zc) {
  // Flipping the sign when maximising lets signErrors know only the minimising convention.
  const double sigma = zc->objGoal == 1 ? -1.0 : 1.0;
  const double tau = effectiveFeastol(zc);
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
