#include "auglag/pdlp_rays.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/problem/classify.h"

namespace {

bool finiteSide(double b, double range) { return std::fabs(b) < range; }

// y = M x over the major lines of M (the rows of A for A x, the columns
// for A^T y); the entries of skipped majors count as 0.
std::vector<double> product(const CompressedMatrix *a, int32_t nOut, const double *x, const int32_t *conType) {
  std::vector<double> y(static_cast<size_t>(nOut), 0.0);
  for (int32_t q = 0; q < a->nMajor; ++q) {
    const double xq = conType != nullptr && conType[q] == BOUND_FREE ? 0.0 : x[q];
    if (xq == 0.0) continue;
    for (int64_t p = a->lines[q].start; p < a->lines[q].end; ++p) y[a->minor[p]] += a->values[p] * xq;
  }
  return y;
}

// The part of v that leans on an infinite side: v > 0 needs a finite
// `positive` side, v < 0 a finite `negative` side. The finite sides add
// v times that side to *value.
double leaning(double v, double positiveSide, double negativeSide, double range, double *value) {
  if (v > 0.0) {
    if (!finiteSide(positiveSide, range)) return v;
    *value += v * positiveSide;
  } else if (v < 0.0) {
    if (!finiteSide(negativeSide, range)) return -v;
    *value += v * negativeSide;
  }
  return 0.0;
}

// How far v moves toward a finite side: v > 0 toward `positiveSide`, v < 0
// toward `negativeSide`.
double blocked(double v, double positiveSide, double negativeSide, double range) {
  if (v > 0.0 && finiteSide(positiveSide, range)) return v;
  if (v < 0.0 && finiteSide(negativeSide, range)) return -v;
  return 0.0;
}

// r is a dual ray when min over the box of (A^T r) x - (the row sides r
// reaches) is positive: then no x meets the rows and the bounds.
bool dualRay(const PdlpLp &lp, double range, const double *r, double tol) {
  const std::vector<double> a = product(lp.rows, lp.n, r, lp.conType);
  double rowValue = 0.0, colValue = 0.0, lean = 0.0;
  for (int32_t i = 0; i < lp.m; ++i) {
    if (lp.conType[i] == BOUND_FREE) continue;
    lean = std::max(lean, leaning(r[i], lp.cUpper[i], lp.cLower[i], range, &rowValue));
  }
  for (int32_t j = 0; j < lp.n; ++j) lean = std::max(lean, leaning(a[j], lp.xLower[j], lp.xUpper[j], range, &colValue));
  const double value = colValue - rowValue;
  return value > 0.0 && lean <= tol * value;
}

// d is a primal ray when c . d < 0 and every bound and row side d moves
// toward is infinite: the objective falls without end along d.
bool primalRay(const PdlpLp &lp, double range, const double *d, double tol) {
  double slope = 0.0;
  for (int32_t j = 0; j < lp.n; ++j) slope += lp.objGrad[j] * d[j];
  if (!(slope < 0.0)) return false;
  const std::vector<double> ad = product(lp.cols, lp.m, d, nullptr);
  double block = 0.0;
  for (int32_t j = 0; j < lp.n; ++j) block = std::max(block, blocked(d[j], lp.xUpper[j], lp.xLower[j], range));
  for (int32_t i = 0; i < lp.m; ++i) {
    if (lp.conType[i] == BOUND_FREE) continue;
    block = std::max(block, blocked(ad[i], lp.cUpper[i], lp.cLower[i], range));
  }
  return block <= tol * -slope;
}

}  // namespace

PdlpRay pdlpRayCertificate(const PdlpLp &lp, double range, const double *dx, const double *dy, double tol) {
  if (dualRay(lp, range, dy, tol)) return PdlpRay::Dual;
  if (primalRay(lp, range, dx, tol)) return PdlpRay::Primal;
  return PdlpRay::None;
}
