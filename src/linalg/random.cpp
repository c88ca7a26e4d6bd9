#include "linalg/random.h"

double randomUniform(int32_t *state) {
  constexpr int32_t kModulus = 100000000;
  constexpr int32_t kHalf = 10000;
  int32_t s = *state;
  if (s < 0) s = s % kModulus + kModulus;
  // 31415821 = 3141 * 10^4 + 5821; splitting the state into two halves of
  // four digits keeps every intermediate within 32 bits.
  const int32_t high = s / kHalf;
  const int32_t low = s % kHalf;
  const int32_t mid = (high * 5821 + low * 3141) % kHalf;
  const int32_t next = ((mid * kHalf + low * 5821) % kModulus + 1) % kModulus;
  *state = next;
  return static_cast<double>(next) / 1e8;
}
