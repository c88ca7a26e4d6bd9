// Pairs for 2x2 pivots of a symmetric indefinite matrix, and fill-reducing
// orders that keep each pair together: a variable whose diagonal is missing
// or small against the rest of its row (a constraint row of a KKT matrix) is
// matched with the neighbour of largest magnitude in its row, and the pair is
// ordered as one node of the graph, the small-diagonal variable second. The
// factorisation then meets the pair in one front and needs no delayed pivot
// for it. Outcomes: FillStatus codes as for the plain orders.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ordering/fill_ordering.h"

struct PivotPairs {
  std::vector<int32_t> mate;  // the partner of v, or -1
  std::vector<char> second;   // 1: v comes right after its partner
};

// Pairs of the matrix held as one triangle (or both) in compressed rows
// counted from base.
FillStatus matchSmallDiagonals(int32_t n, const int64_t *ptr, const int64_t *index,
                               const double *val, int base, PivotPairs *pairs);

// position[v] = 0-based elimination position; partners get consecutive
// positions. The identity on failure.
FillStatus orderPairedGraph(const SymmetricGraph &graph, const PivotPairs &pairs,
                            FillOrdering kind, int32_t *position);
