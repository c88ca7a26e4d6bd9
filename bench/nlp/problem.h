// A benchmark problem written once: min f(x) s.t. gl <= c(x) <= gu, xl <= x <= xu,
// with exact first derivatives and the Hessian of the Lagrangian
// sigma * f + sum_i lambda_i c_i (upper triangle, row <= column).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nlpbench {

constexpr double kInf = 1e20;  // bounds at or beyond this magnitude are absent

struct Problem {
  std::string name;
  std::string set;  // "small" or "scalable"
  std::string family;
  int n = 0;
  int m = 0;
  std::vector<double> xl, xu, gl, gu, x0;
  std::vector<int> jacRows, jacCols;    // Jacobian pattern
  std::vector<int> hessRows, hessCols;  // Lagrangian Hessian pattern, hessRows[k] <= hessCols[k]
  double knownOptimum = 0.0;
  bool hasKnownOptimum = false;
  std::string optimumSource;  // where the known optimum comes from

  virtual ~Problem() = default;
  virtual double objective(const double *x) const = 0;
  virtual void gradient(const double *x, double *g) const = 0;
  virtual void constraints(const double *x, double *c) const = 0;
  virtual void jacobian(const double *x, double *vals) const = 0;
  virtual void hessian(const double *x, double sigma, const double *lambda, double *vals) const = 0;

  // Sizes the bound vectors for n variables and m constraints, all free.
  void resize(int nVars, int nCons);
};

using ProblemPtr = std::unique_ptr<Problem>;

// Largest bound or constraint violation of x (absolute, scaled by max(1, |bound|)).
double maxViolation(const Problem &p, const double *x);

std::vector<ProblemPtr> hockSchittkowskiProblems();
std::vector<ProblemPtr> scalableProblems();

}  // namespace nlpbench
