// Small mixed-integer models solved end to end through the C interface by
// the task-based branch and bound, with heuristics, rounding and cuts off.
#pragma once

#include <string>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace searchtest {

constexpr int kMaximise = 1;
constexpr double kInfinite = 1e20;  // no bound

struct SearchResult {
  int rc = 0;
  double objective = 0.0;
  std::vector<double> x;
  int nodes = 0;
  std::string output;
};

// A maximising linear model: binaries with objective coefficients, and
// rows (lower, upper, coefficients over every variable).
struct LinearModel {
  std::vector<double> objective;
  struct Row {
    double lower, upper;
    std::vector<double> coefficients;
  };
  std::vector<Row> rows;
  int goal = kMaximise;
};

// The knapsack max 8x1+11x2+6x3+4x4, 5x1+7x2+4x3+3x4 <= 14 (with_row) or
// without its row.
LinearModel knapsack(bool with_row = true);
// A binary multi-knapsack of n items and m rows from a fixed linear
// congruential sequence: weights 1..50, profits 1..60, capacities half the
// row weights. (30, 3) has the optimum 664.
LinearModel multi_knapsack(int n, int m);
// max 12x1+..+3x6, sum x = 1, 6x1+5x2+4x3+3x4+2x5+x6 <= 3.5.
LinearModel gub_model();

// Loads the model into zc with mip_method 1 and the search options off.
void load(ZV_context *zc, const LinearModel &model);
// mip_method 1 with rounding, every heuristic and every cut option off.
void switch_search_helpers_off(ZV_context *zc);
// Sets an integer option by name (a failure fails the test).
void set_option(ZV_context *zc, const char *name, int value);
// Solves zc, capturing the output.
SearchResult solve(ZV_context *zc);

}  // namespace searchtest

namespace searchtest {

// Solves zc with mip_debug 1 inside a scratch directory; the task trace
// without its START, END and THREAD columns in trace.
SearchResult solve_traced(ZV_context *zc, std::string &trace);

}  // namespace searchtest
