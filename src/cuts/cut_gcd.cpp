// The Euclidean algorithm on reals with fmod, ending when a remainder falls
// below 2^-52; the gcd of an array folds it over the values.
#include "cuts/cut_gcd.h"

#include <cmath>

#include "cuts/row_helpers.h"

namespace {

bool isZero(double v) { return !(v >= kCutsZero); }  // a value that is not a number counts too

}  // namespace

double CUTSgcd(double a, double b) {
  if (isZero(a) && isZero(b)) return 1.0;
  if (isZero(a)) return b;
  // fmod by a zero divisor gives no number: the gcd with 0 is the other value.
  if (isZero(b)) return a;
  for (;;) {
    const double r = std::fmod(a, b);
    if (isZero(r)) return b;
    a = b;
    b = r;
  }
}

double CUTSgcdArray(const double values[], int32_t count) {
  if (count <= 0) return 1.0;
  const double first = std::fabs(values[0]);
  if (count == 1) return isZero(first) ? 1.0 : first;
  if (count == 2) return CUTSgcd(first, std::fabs(values[1]));
  double g = first;
  for (int32_t k = 1; k < count; ++k) {
    const double v = std::fabs(values[k]);
    if (v > kCutsZero) g = CUTSgcd(g, v);
  }
  return isZero(g) ? 1.0 : g;
}
