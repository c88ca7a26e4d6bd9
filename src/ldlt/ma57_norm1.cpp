// The 1-norm estimator: power-method steps on the sign vectors of B x and
// B^T sign(B x), followed by an alternating test vector.
#include <cmath>

#include "ldlt/ma57_refine.h"
#include "ldlt/one_based.h"
#include "linalg/blas.h"
#include "linalg/tolerance.h"

namespace {

constexpr int64_t kMaxIterations = 5;

// Where the next call continues: the product just asked for decides.
enum Stage : int64_t {
  kFirstImage = 1,    // X = B (e/n)
  kFirstTranspose,    // X = B^T sign
  kUnitImage,         // X = B e_j
  kTranspose,         // X = B^T sign
  kAlternativeImage,  // X = B (alternating vector)
};

double sign1(double v) { return v >= 0.0 ? 1.0 : -1.0; }

double sumAbs(OneBased<double> x, int64_t n) {
  double s = 0.0;
  for (int64_t i = 1; i <= n; ++i) s += std::fabs(x(i));
  return s;
}

// x(i) := sign(x(i)), recorded as integers in isgn.
void takeSigns(OneBased<double> x, OneBased<int64_t> isgn, int64_t n) {
  for (int64_t i = 1; i <= n; ++i) {
    x(i) = sign1(x(i));
    isgn(i) = roundToInt(x(i));
  }
}

int64_t largestEntry(ZV_context *zc, OneBased<double> x, int64_t n) {
  return blasIdamax(zc, static_cast<int>(n), x.ptr(1), 1) + 1;
}

void unitVector(OneBased<double> x, int64_t n, int64_t j) {
  for (int64_t i = 1; i <= n; ++i) x(i) = 0.0;
  x(j) = 1.0;
}

// x(i) = (-1)^(i+1) (1 + (i-1)/(n-1)).
void alternatingVector(OneBased<double> x, int64_t n) {
  double s = 1.0;
  for (int64_t i = 1; i <= n; ++i) {
    x(i) = s * (1.0 + static_cast<double>(i - 1) / static_cast<double>(n - 1));
    s = -s;
  }
}

}  // namespace

int ma57EstimateNorm1(const int64_t *N, int64_t *KASE, double *X, double *EST, double *V,
                      int64_t *ISGN, int64_t *STATE, ZV_context *context) {
  const int64_t n = *N;
  if (n < 1) {
    *KASE = -1;
    return 0;
  }
  auto x = oneBased(X), v = oneBased(V);
  auto isgn = oneBased(ISGN);
  auto state = oneBased(STATE);  // stage, j, iteration, previous j
  auto ask = [&](int64_t kase, Stage next) {
    *KASE = kase;
    state(1) = next;
    return 0;
  };
  auto alternative = [&]() {
    alternatingVector(x, n);
    return ask(1, kAlternativeImage);
  };
  auto unitStep = [&]() {
    unitVector(x, n, state(2));
    return ask(1, kUnitImage);
  };
  if (*KASE == 0) {
    for (int64_t i = 1; i <= n; ++i) x(i) = 1.0 / static_cast<double>(n);
    return ask(1, kFirstImage);
  }
  switch (state(1)) {
    case kFirstImage:
      for (int64_t i = 1; i <= n; ++i) v(i) = x(i);
      *EST = sumAbs(v, n);
      if (n == 1) return ask(0, kFirstImage);
      takeSigns(x, isgn, n);
      return ask(2, kFirstTranspose);
    case kFirstTranspose:
      state(2) = largestEntry(context, x, n);
      state(3) = 2;
      return unitStep();
    case kUnitImage: {
      // The estimate never falls: an image is kept only when it is larger.
      const double previous = *EST, est = sumAbs(x, n);
      if (est > previous) {
        for (int64_t i = 1; i <= n; ++i) v(i) = x(i);
        *EST = est;
      }
      bool repeated = true;
      for (int64_t i = 1; i <= n && repeated; ++i) repeated = roundToInt(sign1(x(i))) == isgn(i);
      if (repeated || est <= previous) return alternative();
      takeSigns(x, isgn, n);
      return ask(2, kTranspose);
    }
    case kTranspose: {
      const int64_t last = state(2);
      state(2) = largestEntry(context, x, n);
      if (x(last) != std::fabs(x(state(2))) && state(3) < kMaxIterations) {
        ++state(3);
        return unitStep();
      }
      return alternative();
    }
    case kAlternativeImage: {
      const double est = 2.0 * sumAbs(x, n) / (3.0 * static_cast<double>(n));
      if (est > *EST) {
        for (int64_t i = 1; i <= n; ++i) v(i) = x(i);
        *EST = est;
      }
      return ask(0, kAlternativeImage);
    }
    default:
      *KASE = 0;  // not a state this estimator left: nothing to continue
      return 0;
  }
}
