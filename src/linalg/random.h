// The seeded random generator: a linear congruential sequence modulo 10^8.
#pragma once

#include <cstdint>

// Advances *state to (state * 31415821 + 1) mod 10^8 and returns the new
// state / 10^8, a value in [0, 1). The caller owns the state (one per thread);
// a negative state is first brought into 0 .. 10^8 - 1.
double randomUniform(int32_t *state);
