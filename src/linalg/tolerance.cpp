/*
 * Compares doubles under a tolerance, converts doubles to int32 values and checks integer arrays
 * for order. The equality tests share one reciprocal of the floored tolerance and divide
 * magnitudes by it, while isIntegral uses its tol as given. No state is kept between calls.
 */
#include "linalg/tolerance.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kMinTolerance = 2.220446049250313e-16;  // 2^-52

// The reciprocal of the tolerance in force.
double inverseTolerance(double tol) { return 1.0 / (tol >= kMinTolerance ? tol : kMinTolerance); }

// Both limits are exact in double and a NaN fails the comparisons, so true means the cast to
// int32_t is defined.
bool fitsInt32(double v) {
  return v >= static_cast<double>(std::numeric_limits<int32_t>::min()) &&
         v <= static_cast<double>(std::numeric_limits<int32_t>::max());
}

template <typename T>
int isNonDecreasing(int32_t n, const T x[]) {
  for (int32_t i = 1; i < n; ++i) {
    if (x[i] < x[i - 1]) return 0;
  }
  return 1;
}

}  // namespace

int relativeEqual(double a, double b, double tol) {
  // For a = 1, b = 2, tol = 0.5: s = 2 and d = 1, so the a side allows 0.5 and fails, the b side
  // allows 1 and passes, and the result is 1.
  const double s = inverseTolerance(tol);
  const double d = std::fabs(a - b);
  return (d <= std::fabs(a) / s ? 1 : 0) + (d <= std::fabs(b) / s ? 1 : 0);
}

int nearlyEqual(double a, double b, double tol) {
  const double s = inverseTolerance(tol);
  const double d = std::fabs(a - b);
  return (d <= std::fmax(1.0, std::fabs(a)) / s ? 1 : 0) +
         (d <= std::fmax(1.0, std::fabs(b)) / s ? 1 : 0);
}

int vectorsRelativeEqual(int32_t n, const double x[], const double y[], double tol) {
  const double s = inverseTolerance(tol);
  for (int32_t i = 0; i < n; ++i) {
    const double d = std::fabs(x[i] - y[i]);
    // The negated form makes a NaN in either vector fail both sides and end the scan with 0.
    if (!(std::fabs(x[i]) / s >= d) && !(std::fabs(y[i]) / s >= d)) return 0;
  }
  return 1;
}

int isIntegral(double x, double tol, int32_t *out) {
  const double f = std::floor(x);
  if (x - f <= tol) {
    if (!fitsInt32(f)) return 0;
    *out = static_cast<int32_t>(f);
    return 1;
  }
  const double c = std::ceil(x);
  if (c - x <= tol) {
    if (!fitsInt32(c)) return 0;
    *out = static_cast<int32_t>(c);
    return 1;
  }
  return 0;
}

int32_t roundToInt(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::nearbyint(x);
  // Clamp before the cast, since converting an out-of-range double to int32_t is undefined.
  if (r <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (r >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(r);
}

int isSortedInt(int32_t n, const int32_t x[]) { return isNonDecreasing(n, x); }

int isSortedLong(int32_t n, const int64_t x[]) { return isNonDecreasing(n, x); }
