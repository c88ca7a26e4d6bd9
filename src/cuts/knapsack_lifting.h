// Lifting of a cover inequality over a knapsack row: sequential up-lifting
// of the items outside it and one down-lifting step, every coefficient from
// an exact 0-1 knapsack solve.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/knapsack_core.h"
#include "cuts/knapsack_exact.h"
#include "cuts/knapsack_row.h"

// sum over t < count of coefs[t] * y_members[t] <= rhs over the items of a
// knapsack row (y as in KnapsackRow); members and coefs have room for k.
struct KnapsackInequality {
  int32_t count;
  int32_t *members;  // item indices
  double *coefs;
  double rhs;
};

// Scratch of the lifting steps, k entries each, and the limits of their
// exact solves (none: the solver's own).
struct KnapsackLiftWork {
  KnapsackItem *items;
  int32_t *candidates;
  double *alphas;
  int32_t *marks;
  KnapsackSeam *seam = nullptr;
};

// An upper bound on the optimum of the items for the exact solver: the
// solver's usual 1e10, or the sum of the profits when that is larger.
double knapsackProfitBound(const KnapsackItem items[], int32_t n);

// Up-lifts into q, valid for the row with its capacity replaced by
// capacity, every item that is neither a member nor excluded (-1 for
// none): pass after pass, each remaining item's coefficient is the
// right-hand side less the best member value that fits beside it; items
// whose coefficient is not positive leave, and the one of largest
// x * coefficient (x the node point of its variable) joins.
void CUTSliftUp(ZV_context *zc, const KnapsackRow &row, double capacity, int32_t excluded, const double x[],
                KnapsackInequality &q, KnapsackLiftWork &work);

// Down-lifts q: the member g of largest x * weight is fixed at one, the
// others are up-lifted over the knapsack without g, and g comes back with
// the coefficient that makes the inequality hold with g at zero. Returns 0,
// or -1 when there is no member before or after, or when the exact solve
// for g's coefficient gives no result (the inequality would hold only with
// g at one).
int CUTSliftDown(ZV_context *zc, const KnapsackRow &row, const double x[], KnapsackInequality &q,
                 KnapsackLiftWork &work);
