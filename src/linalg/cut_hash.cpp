#include "linalg/cut_hash.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint64_t kKeyOffset = 0xd37e9a1ce2148403ULL;
constexpr uint64_t kIndexOffset = 0xe5fcc163aef32782ULL;

// The sign, exponent and leading 15 fraction bits of x in 32 bits.
uint32_t coefficientKey(double x) {
  int exponent = 0;
  double fraction = 0.0;
  // A non-finite value (NaN data, or an overflowing normalisation) keys as 0.
  if (std::isfinite(x)) fraction = std::frexp(x, &exponent);
  const auto q = static_cast<int32_t>(fraction * 32768.0);
  return (static_cast<uint32_t>(q) << 16) | (static_cast<uint32_t>(exponent) & 0xffffU);
}

}  // namespace

int64_t hashCutData(int n, const int *idx, const double *val) {
  if (n <= 0) return n;
  double largest = -DBL_MAX;
  for (int j = 0; j < n; ++j) {
    if (val[j] > largest) largest = val[j];
  }
  if (largest == 0.0) {
    std::printf("ERROR : Max value in cut data is 0.\n");
    return -1;
  }
  uint64_t h = static_cast<uint64_t>(n);
  const double scale = 1.0 / largest;
  for (int j = 0; j < n; ++j) {
    const uint64_t a = coefficientKey(val[j] * scale) + kKeyOffset;
    const uint64_t b = static_cast<uint64_t>(static_cast<int64_t>(idx[j])) + kIndexOffset;
    h += (a * b) >> 32;
  }
  return static_cast<int64_t>(h);
}
