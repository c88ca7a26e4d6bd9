// A linear row read as a 0-1 knapsack over its free binary variables: the
// other terms moved into the sides by their worst case, the items of
// negative sense complemented, one side chosen as the capacity.
#pragma once

#include <cstdint>

#include "context/context.h"

// The knapsack: sum over the items of weights[t] * y_t <= capacity, where
// y_t is x_vars[t], or 1 - x_vars[t] when flags[t] is 1; weights ascending.
struct KnapsackRow {
  int32_t k;
  const int32_t *vars;
  const double *weights;
  const int32_t *flags;
  double capacity;
};

constexpr double kKnapsackUnsatisfiable = -1.0;  // capacity of a row no point satisfies

// Builds the knapsack of the row lo <= sum coefs[e] x_vars[e] <= up over the
// variables' types and bounds. Returns 0 when the row gives no knapsack (no
// finite side left, or a coefficient that is not finite); 1 when it does,
// with capacity kKnapsackUnsatisfiable (and no items) when the row cannot
// be satisfied. The outputs and the three work arrays have nnz entries.
int CUTSbuildKnapsackRow(const ZV_context *ctx, int32_t nnz, const int32_t vars[], const double coefs[],
                         const int32_t xType[], const double xLo[], double lo, double up, const double xUp[],
                         double *capacity, int32_t *k, int32_t itemVars[], double itemWeights[], int32_t itemFlags[],
                         int32_t workStatus[], double workWeight[], int32_t workFlag[]);
