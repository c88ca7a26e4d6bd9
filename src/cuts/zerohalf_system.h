// The zero-half separator's view of a pure integer system and its parity
// system. A zero-half cut adds up a set of rows (each divided by its gcd, rows
// of kind G negated), makes every odd coefficient even with a variable bound
// (weakening) and halves the sum, rounding the right-hand side down; x*
// violates it exactly when the rows' slacks plus the weakening losses stay
// below 1, by (1 - total) / 2.
//
// Every array of a call comes from the context's allocators and is released
// before the call returns; nothing is kept between calls.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/zerohalf_buffer.h"

// Thresholds shared by the searches.
constexpr double kZhFixedTolerance = 1e-6;   // x* this close to a bound fixes the column
constexpr double kZhMaxSlack = 0.9999;       // a combination with more slack gives no violated cut
constexpr double kZhMinViolation = 0.0011;   // a cut enters a search's list when violated by more
constexpr int32_t kZhMaxCuts = 100;          // cuts one search returns at most
constexpr int32_t kZhInfiniteBound = 1000000000;  // magnitude of an infinite bound in the system

// The input system, wrapping the caller's arrays without copying them. Row i
// is entries rowStart[i] .. rowStart[i] + rowLength[i] - 1 of colIndex and
// coef; sense L (a.x <= rhs), G (a.x >= rhs) or E (a.x = rhs).
struct ZEROHALFilp {
  int32_t rows;
  int32_t columns;
  int64_t nonzeros;
  const int64_t *rowStart;
  const int32_t *rowLength;
  const int32_t *colIndex;
  const int32_t *coef;
  const int32_t *lower;  // -kZhInfiniteBound (or below) for no bound
  const int32_t *upper;  // kZhInfiniteBound (or above) for no bound
  const int32_t *rhs;
  const char *sense;
  const double *point;  // x*
};

// Weakening classes of a column: which of its bounds may make an odd
// coefficient even.
enum ZEROHALFweakeningClass : int16_t {
  ZH_CLASS_NONE = -1,  // no bound is close enough to x*
  ZH_CLASS_EVEN = 0,   // only a bound of even value
  ZH_CLASS_ODD = 1,    // only a bound of odd value
  ZH_CLASS_BOTH = 2,   // one bound of each parity
};

constexpr int16_t kZhLowerSide = 0;
constexpr int16_t kZhUpperSide = 1;

// The rows reduced to the parities of their coefficients over the unfixed
// columns (those with x* more than kZhFixedTolerance from both bounds), with
// the slack of every row and the weakening choices of every column.
struct ZEROHALFparitySystem {
  int32_t rows = 0;
  int32_t columns = 0;
  int64_t nonzeros = 0;       // entries of the parity matrix
  ZhArray<int64_t> rowStart;  // per row: its first parity entry
  ZhArray<int32_t> rowLength;
  ZhArray<int32_t> colIndex;  // unfixed columns with an odd coefficient / gcd, in row order
  ZhArray<int16_t> rhsParity;  // rhs / gcd, corrected for the fixed columns, mod 2
  ZhArray<double> slack;       // rhs - a.x* (L, E) or a.x* - rhs (G), not divided by the gcd
  ZhArray<int16_t> rowDeleted;  // 1: the row takes no part in a violated cut
  ZhArray<int64_t> gcd;         // gcd of |rhs| and the row's |coefficients| (1 for all zero)
  ZhArray<int16_t> columnFixed;
  ZhArray<int16_t> weakeningClass;  // ZEROHALFweakeningClass
  ZhArray<int16_t> evenSide;        // kZhLowerSide or kZhUpperSide
  ZhArray<int16_t> oddSide;
  ZhArray<double> evenLoss;  // slack the weakening with that bound adds (0 for a fixed column)
  ZhArray<double> oddLoss;
  ZhArray<double> minLoss;  // min(u - x*, x* - l) of an unfixed column, 0 for a fixed one
  const double *point = nullptr;  // x*, the input's array
};

// Builds the parity system of ilp: 0, or 1 when x* violates a row (slack
// below -kZhFixedTolerance, or an equality off by more than it).
int ZEROHALFbuildParitySystem(ZV_context *ctx, const ZEROHALFilp &ilp, ZEROHALFparitySystem *system);

// Bounds at +-kZhInfiniteBound stand for none.
inline bool zhHasLowerBound(int32_t lower) { return lower > -kZhInfiniteBound; }
inline bool zhHasUpperBound(int32_t upper) { return upper < kZhInfiniteBound; }

// The parity of an integer, 0 or 1 (also for negative values).
inline int16_t zhParity(int64_t v) { return static_cast<int16_t>(v & 1); }
