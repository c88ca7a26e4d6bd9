// Fixtures of the linear-system tests: a dense solver used as the oracle and
// a small barrier problem laid out as the barrier state holds it (variables,
// penalty variables, inequality slacks, bound slacks; rows: equality,
// inequality, fixed-variable, bound rows).
#pragma once

#include <utility>
#include <vector>

#include "linsys/cg_precond.h"
#include "zorvan.h"

namespace linsys_test {

// Solves the n x n row-major system a x = b by Gaussian elimination with
// partial pivoting.
std::vector<double> denseSolve(std::vector<double> a, std::vector<double> b);

// The symmetric matrix of a host linear-solver factorisation request (one
// triangle by rows) as a dense size x size row-major matrix.
std::vector<double> denseFromRequest(const LinsolverRequest &r);

using SparseRow = std::vector<std::pair<int, double>>;

struct BarrierSpec {
  int preN = 0;
  std::vector<SparseRow> eqRows, ineqRows;  // over the presolved variables
  bool penalise = false;                    // penalise every constraint
  std::vector<int> fixedVars;
  std::vector<std::pair<int, int>> bounds;  // (variable, 1 lower / 0 upper)
  std::vector<double> hess;                 // preN x preN, symmetric
};

struct BarrierProblem {
  int numVars = 0, numPrimal = 0, numDual = 0, numSlackRows = 0;
  std::vector<int32_t> jacRow, jacCol, hessRow, hessCol;
  std::vector<double> jacValues, hessValues, x, lambda;
  std::vector<int> slackPos;      // position of each slack row's slack in x
  std::vector<int> slackRow;      // barrier row of each slack row
  std::vector<int> exactRows;     // barrier rows kept exactly
  CgPrecondInput input{};

  // The barrier Jacobian as a dense numDual x numPrimal row-major matrix.
  std::vector<double> denseJacobian() const;
  // The expected preconditioned projection of v, from dense solves.
  std::vector<double> expectedProjection(const std::vector<double> &v) const;
};

// Entries in the order the barrier initialisation writes them; slacks,
// multipliers and variables take varied positive values.
BarrierProblem buildBarrierProblem(const BarrierSpec &spec);

// A well-conditioned problem: 3 variables, one equality, two inequalities,
// two bounds, a positive definite Hessian.
BarrierSpec smallBarrierSpec();

}  // namespace linsys_test
