// Lifted products of the start-point model: each marked term x_a x_b becomes
// a new variable w of the clone, tied by McCormick envelope rows (products of
// two variables), by its bounds (squares) or by a penalty pair.
#pragma once

#include <array>
#include <cstdint>

#include "auglag/ncvx_terms.h"

// One side of the envelope of w = x_a x_b from the bound pair (pa of x_a,
// pb of x_b): w - pb x_a - pa x_b >= -pa pb (lowerSide) or <= -pa pb.
struct NcvxEnvelopePair {
  double pa;
  double pb;
  bool lowerSide;
};

// The pairs (l_a, l_b), (u_a, u_b), (l_a, u_b), (u_a, l_b) in row order.
std::array<NcvxEnvelopePair, 4> ncvxEnvelopePairs(const NcvxModel &v, int32_t a, int32_t b);
// Both bounds finite and not both zero: the pair makes a row.
bool ncvxPairGivesRow(const NcvxModel &v, const NcvxEnvelopePair &p);

// Where the lifted terms go: (w, coefficient) of each lifted objective term
// in term order, and the new linear constraint entries (variable, row,
// coefficient): the lifted constraint terms first (kCon of them), then the
// entries of the envelope rows and penalty pairs in row order.
struct NcvxLiftArrays {
  int32_t *objVars;
  double *objCoefs;
  int32_t *vars;
  int32_t *cons;
  double *coefs;
};

// Writes the w of every term with a mark > 0 (numbered from firstVar,
// objective terms first) with its bounds and ties; envelope rows and penalty
// pairs take the rows from firstCon on. Returns the number of new linear
// constraint entries written.
int64_t ncvxAddLiftedTerms(const NcvxModel &v, NcvxBuilder &clone, const int32_t *marks, const NcvxLiftArrays &out,
                           double objScale, int64_t kCon, int32_t firstVar, int32_t firstCon);

// The envelope rows of w = x_a x_b, from row *nextCon and entry *nextPos on
// (both advanced); a pair with both bounds zero bounds w instead.
void ncvxAddEnvelopeRows(const NcvxModel &v, NcvxBuilder &clone, const NcvxLiftArrays &out, int32_t a, int32_t b,
                         int32_t w, int32_t *nextCon, int64_t *nextPos);
