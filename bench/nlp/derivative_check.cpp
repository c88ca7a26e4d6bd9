/*
 * Checks a problem's hand-supplied or generated derivatives against central differences. The sizes
 * and sparsity patterns are verified first, because the later steps index with them unchecked.
 * Then the derivatives are compared at two points near the start, and the largest scaled error of
 * each kind is kept over both. Gradient and Jacobian are compared with differences of function
 * values, the Hessian with differences of the Lagrangian's gradient.
 */
#include "derivative_check.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nlpbench {
namespace {

constexpr double kRelStep = 1e-6;
constexpr double kInteriorPush = 1e-2;  // share of the bound gap a check point keeps off a bound

// Relative for large values and absolute below 1: 1000 against 1001 gives about 0.001, 0 against
// 1e-7 gives 1e-7.
double scaledError(double a, double b) { return std::fabs(a - b) / std::max({1.0, std::fabs(a), std::fabs(b)}); }

// The start point moved inside its bounds, optionally shifted by a fixed pattern.
std::vector<double> checkPoint(const Problem &p, double shift) {
  std::vector<double> x(p.n);
  for (int j = 0; j < p.n; ++j) {
    // The factor cycles through 0.5, 1.24, 1.98, 0.87 and 1.61, so neighbouring variables move by
    // different amounts. With shift 0.05 and a start of 0, variable 1 moves by 0.062.
    double v = p.x0[j] + shift * (0.5 + 0.37 * ((j * 7) % 5)) * std::max(1.0, std::fabs(p.x0[j]));
    const double lo = p.xl[j], up = p.xu[j];
    // A fixed variable keeps its value; one in [0, 10] is held within [0.1, 9.9].
    if (lo > -kInf && up < kInf && lo == up)
      v = lo;
    else if (lo > -kInf && up < kInf)
      v = std::clamp(v, lo + kInteriorPush * (up - lo), up - kInteriorPush * (up - lo));
    else if (lo > -kInf)
      v = std::max(v, lo + kInteriorPush * std::max(1.0, std::fabs(lo)));
    else if (up < kInf)
      v = std::min(v, up - kInteriorPush * std::max(1.0, std::fabs(up)));
    x[j] = v;
  }
  return x;
}

// Computes sigma * grad f plus the transposed Jacobian times lambda, the function whose derivative
// is the Hessian under test.
std::vector<double> lagrangianGradient(const Problem &p, const double *x, double sigma,
                                       const std::vector<double> &lambda) {
  std::vector<double> g(p.n), jac(p.jacRows.size());
  p.gradient(x, g.data());
  for (double &v : g) v *= sigma;
  if (!jac.empty()) p.jacobian(x, jac.data());
  for (size_t e = 0; e < jac.size(); ++e) g[p.jacCols[e]] += lambda[p.jacRows[e]] * jac[e];
  return g;
}

std::string patternDefect(const Problem &p) {
  const size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
  if (p.x0.size() != n || p.xl.size() != n || p.xu.size() != n || p.gl.size() != m || p.gu.size() != m)
    return "vector sizes";
  if (p.jacRows.size() != p.jacCols.size() || p.hessRows.size() != p.hessCols.size()) return "pattern sizes";
  for (size_t e = 0; e < p.jacRows.size(); ++e)
    if (p.jacRows[e] < 0 || p.jacRows[e] >= p.m || p.jacCols[e] < 0 || p.jacCols[e] >= p.n) return "Jacobian index";
  for (size_t e = 0; e < p.hessRows.size(); ++e)
    if (p.hessRows[e] < 0 || p.hessRows[e] > p.hessCols[e] || p.hessCols[e] >= p.n) return "Hessian index";
  return "";
}

void checkAt(const Problem &p, const std::vector<double> &x0, DerivativeError &err) {
  const int n = p.n, m = p.m;
  std::vector<double> x = x0, g(n), jac(p.jacRows.size()), c0(m), c1(m);
  p.gradient(x.data(), g.data());
  if (!jac.empty()) p.jacobian(x.data(), jac.data());
  // Dense Jacobian from the pattern (entries outside it are zero).
  std::vector<std::vector<double>> jacCol(n);
  std::vector<std::vector<int>> jacColRow(n);
  for (size_t e = 0; e < jac.size(); ++e) {
    jacCol[p.jacCols[e]].push_back(jac[e]);
    jacColRow[p.jacCols[e]].push_back(p.jacRows[e]);
  }
  std::vector<double> lambda(m);
  // Gives 0.3, 0.1, 0.7, 0.5 and repeats; no multiplier is zero, so every row's curvature enters
  // the check.
  for (int i = 0; i < m; ++i) lambda[i] = 0.3 + 0.2 * (i % 4) - 0.4 * (i % 2);
  const double sigma = 0.7;
  std::vector<double> hess(p.hessRows.size());
  p.hessian(x.data(), sigma, lambda.data(), hess.data());
  std::vector<std::vector<std::pair<int, double>>> hessCol(n);
  for (size_t e = 0; e < hess.size(); ++e) {
    hessCol[p.hessCols[e]].push_back({p.hessRows[e], hess[e]});
    // Only the upper triangle is stored, so an off-diagonal entry is mirrored to make each column
    // complete.
    if (p.hessRows[e] != p.hessCols[e]) hessCol[p.hessRows[e]].push_back({p.hessCols[e], hess[e]});
  }
  std::vector<double> dense(std::max(n, m));
  for (int j = 0; j < n; ++j) {
    const double step = kRelStep * std::max(1.0, std::fabs(x0[j]));
    x[j] = x0[j] + step;
    const double fp = p.objective(x.data());
    if (m > 0) p.constraints(x.data(), c1.data());
    const std::vector<double> gp = lagrangianGradient(p, x.data(), sigma, lambda);
    x[j] = x0[j] - step;
    const double fm = p.objective(x.data());
    if (m > 0) p.constraints(x.data(), c0.data());
    const std::vector<double> gm = lagrangianGradient(p, x.data(), sigma, lambda);
    // Restored exactly, so that the next column perturbs its own variable alone.
    x[j] = x0[j];
    err.gradient = std::max(err.gradient, scaledError(g[j], (fp - fm) / (2.0 * step)));
    std::fill(dense.begin(), dense.begin() + m, 0.0);
    // Duplicate entries add up, and rows outside the pattern stay zero, so a nonzero missing from
    // the pattern shows as an error.
    for (size_t k = 0; k < jacCol[j].size(); ++k) dense[jacColRow[j][k]] += jacCol[j][k];
    for (int i = 0; i < m; ++i)
      err.jacobian = std::max(err.jacobian, scaledError(dense[i], (c1[i] - c0[i]) / (2.0 * step)));
    std::fill(dense.begin(), dense.begin() + n, 0.0);
    for (const auto &entry : hessCol[j]) dense[entry.first] += entry.second;
    for (int i = 0; i < n; ++i)
      err.hessian = std::max(err.hessian, scaledError(dense[i], (gp[i] - gm[i]) / (2.0 * step)));
  }
}

}  // namespace

DerivativeError checkDerivatives(const Problem &p) {
  DerivativeError err;
  err.defect = patternDefect(p);
  // A malformed pattern ends the check before any derivative is evaluated, leaving the errors at
  // their initial values.
  if (!err.defect.empty()) return err;
  for (double shift : {0.0, 0.05}) checkAt(p, checkPoint(p, shift), err);
  return err;
}

}  // namespace nlpbench
