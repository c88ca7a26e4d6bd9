// The neighbourhoods of RENS, RINS and mutation, written straight into a sub-problem's
// bound arrays: only the integer variables of the host's model are fixed,
// every other variable keeps its bounds.
#pragma once

#include <cstdint>

#include "zorvan.h"

namespace zorvan {

// Within this distance of an integer a value counts as that integer.
constexpr double kNeighbourhoodDistance = 0.01;

// RENS: each integer variable whose point value p lies within 0.01 of an
// integer k is fixed at k (inside the bounds it has).
void fix_near_integral_values(const ZV_context *main_context, ZV_context *sub, const double *point);

// RINS: each integer variable whose value in sub lies within 0.01 of its
// nearest integer r (halves to even) is fixed at r when the incumbent
// rounds to r too.
void fix_agreeing_values(const ZV_context *main_context, ZV_context *sub, const double *incumbent);

// Mutation: one draw of MT19937-64 seeded with seed per integer variable, in
// index order; a draw whose lowest bit is 0 fixes the variable at its point
// value rounded to the nearest integer (halves to even).
void fix_random_half(const ZV_context *main_context, ZV_context *sub, const double *point, std::uint64_t seed);

}  // namespace zorvan
