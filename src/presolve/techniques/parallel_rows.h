// Parallel linear rows: duplicates, inequalities parallel to an equality,
// dominated sides, and pairs of opposite sides that meet (implied
// equalities, operation 15).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

// Which side of the kept row became the equality value.
enum ImpliedEqualitySide : int32_t {
  IMPLIED_EQ_LOWER = 1,  // the upper side was set to the lower one
  IMPLIED_EQ_UPPER = 2,  // the lower side was set to the upper one
};

struct ImpliedEquality {
  int32_t dropped;   // removed row (classification 13)
  int32_t kept;      // row that became the equality (classification 14)
  int32_t side;      // ImpliedEqualitySide
  int32_t sameSign;  // 1 when the leading coefficients have the same sign
  double scale;      // leading coefficient of kept / that of dropped
};

// Reduces one parallel pair: a the representative, d the later row, ca and
// cd their leading active coefficients. 0, or -204 for contradicting sides.
int handleParallelPair(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd);
// Moves the kept row's multiplier onto the dropped row when its sign belongs
// to the side the kept row lost.
void postsolveImpliedEquality(ZV_context *zc, const ImpliedEquality &rec, const double *x, double *lambda);
// Grows the record vector to capacity records, keeping its contents.
void resizeImpliedEqualities(ZV_context *zc, PresolveData *pd, int32_t capacity);
