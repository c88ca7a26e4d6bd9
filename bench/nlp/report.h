// The benchmark table: one row per problem with both solvers side by side,
// then per set the solved counts, known optima reached, geometric-mean ratios
// (Zorvan / baseline) over problems both solve, and the growth of time with n.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "solve_result.h"

namespace nlpbench {

struct ProblemRow {
  std::string name, set, family;
  int n = 0, m = 0;
  double knownOptimum = 0.0;
  bool hasKnownOptimum = false;
  SolveResult zorvan, ipopt;
  bool ranZorvan = false, ranIpopt = false;
};

constexpr double kOptimumMatch = 1e-6;  // relative agreement with the known optimum
constexpr double kFeasibility = 1e-6;   // scaled violation above which an optimal exit is false
constexpr double kTenMinutes = 600.0;

bool solved(const SolveResult &r);        // optimal exit at a feasible point
bool falseSuccess(const SolveResult &r);  // optimal exit at an infeasible point
bool matchesOptimum(const ProblemRow &row, const SolveResult &r);

void printHeader(FILE *out);
void printRow(FILE *out, const ProblemRow &row);
void printSummary(FILE *out, const std::vector<ProblemRow> &rows, const std::string &set);

}  // namespace nlpbench
