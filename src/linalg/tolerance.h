// Relative-equality, integrality, rounding and order tests of numbers.
#pragma once

#include <cstdint>

// Both compare d = |a - b| with t = max(tol, 2^-52) (a tol that is not a
// number counts as 2^-52) and return how many of the two sides accept it:
// relativeEqual tests d <= t |a| and d <= t |b|; nearlyEqual tests
// d <= t max(1, |a|) and d <= t max(1, |b|). Non-zero means equal.
int relativeEqual(double a, double b, double tol);
int nearlyEqual(double a, double b, double tol);
// 1 when every pair (x_i, y_i) passes one of the relativeEqual sides; 1 for n <= 0.
int vectorsRelativeEqual(int32_t n, const double x[], const double y[], double tol);

// 1 with *out = floor(x) when x - floor(x) <= tol, else with *out = ceil(x)
// when ceil(x) - x <= tol; 0 otherwise (also for a value that is not a number
// or whose neighbour is outside the int32 range), leaving *out alone.
int isIntegral(double x, double tol, int32_t *out);
// Nearest integer in the current rounding mode, saturated to the int32 range;
// 0 for a value that is not a number.
int32_t roundToInt(double x);

// 1 when x is in non-decreasing order (always for n <= 1), else 0.
int isSortedInt(int32_t n, const int32_t x[]);
int isSortedLong(int32_t n, const int64_t x[]);
