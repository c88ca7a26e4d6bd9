// Greatest common divisors of non-negative reals, as the separators scale
// rows: remainders below 2^-52 count as zero.
#pragma once

#include <cstdint>

// gcd of a, b >= 0: 1 when both are below 2^-52, the other one when only one is.
double CUTSgcd(double a, double b);
// gcd of the magnitudes above 2^-52 (two values: CUTSgcd of both magnitudes);
// 1 for no values or a result below 2^-52.
double CUTSgcdArray(const double values[], int32_t count);
