// Small linear and quadratic models given by their terms, built and solved
// through the exported calls, and the first-order conditions of a solution
// checked on the model's own data. Free of the test framework, so that the
// long sweep of bench/ can use it too.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zorvan.h"

namespace presolvetest {

// One linear term of a row.
struct Term {
  int row, var;
  double coef;
};

// coef x_i x_j in a row, or in the objective for row -1.
struct Product {
  int row, i, j;
  double coef;
};

struct QpModel {
  int goal = 0;  // 0 minimise, 1 maximise
  std::vector<double> c, xLo, xUp;
  std::vector<Term> terms;
  std::vector<double> cLo, cUp;
  std::vector<Product> products{};
  std::vector<std::pair<int, int>> pairs{};  // complementary variables
  std::vector<int> honoured{};               // variables whose bounds are always honoured
};

// The model through the exported calls; 0, or the first nonzero code.
int buildQpModel(ZV_context_ptr zc, const QpModel &model);

struct QpSolution {
  int rc = 0;
  double f = 0.0;
  std::vector<double> x, lambda;  // lambda: rows, then bounds
};

// Solves the model in a fresh context with the integer parameters set by
// name (presolve among them), printing nothing.
QpSolution solveQpModel(const QpModel &model, const std::vector<std::pair<const char *, int>> &params);

// Feasibility of x within feasTol, stationarity grad f + J' lambda + z = 0
// within tol (with the product term of each complementarity pair and its
// non-negative multiplier), and complementarity: every multiplier beyond
// tol belongs to the side the goal gives its sign (minimising: negative at
// a lower side, positive at an upper one) and its product with the
// distance to that side is within tol. One line per violation.
std::vector<std::string> firstOrderViolations(const QpModel &model, const std::vector<double> &x,
                                              const std::vector<double> &lambda, double feasTol, double tol);

}  // namespace presolvetest
