// Debugging output of the knapsack separators, on standard output: a
// knapsack row with its bounds and entries, and a point at the row's
// variables. Nothing in the separators calls them.
#include <cstdio>

#include "cuts/knapsack_cover.h"

void CUTSprintKnapsackRow(int32_t nnz, const int32_t vars[], const double coefs[], double lo, double up,
                          const int32_t flags[]) {
  std::printf("    * nnz = %i\n", nnz);
  std::printf("    * Lower bound = %16.8e <=\n", lo);
  for (int32_t k = 0; k < nnz; ++k) {
    if (flags != nullptr) {
      std::printf("    + (%16.8e * x[%3d])  <Flipped=%d>\n", coefs[k], vars[k], flags[k]);
    } else {
      std::printf("    + (%16.8e * x[%3d])\n", coefs[k], vars[k]);
    }
  }
  std::printf("    * <= Upper bound = %16.8e\n", up);
  std::fflush(stdout);
}

void CUTSprintKnapsackPoint(int32_t nnz, const int32_t vars[], const double x[]) {
  for (int32_t k = 0; k < nnz; ++k) std::printf("x[var %3i] = % e\n", vars[k], x[vars[k]]);
  std::fflush(stdout);
}
