// Elastic-plastic torsion with a bound on the stress in every cell: a k x k
// interior grid of the unit square, zero boundary values, forward differences
// a, b of each cell (as in the minimal-surface family). Minimise the Dirichlet
// energy sum over cells 0.5 (a^2 + b^2) - w'u subject to one convex quadratic
// inequality per cell, h (a^2 + b^2) <= h r_c (the factor h makes the
// multipliers of order one). The problem is convex and strictly so in u.
//
// Known optimum, manufactured: u* = kAmplitude sin(pi x) sin(pi y); the cells
// whose squared gradient q_c reaches kYieldShare of its largest value yield
// (r_c = q_c, multiplier 1 + q_c / max q, strictly complementary), the others
// stay elastic with r_c = max(kYieldShare max q, kElasticMargin q_c); w
// follows from the KKT conditions. About half of the (k + 1)^2 cells are
// active at the optimum. Start: u = 0 (every cell elastic).
#include <algorithm>
#include <array>
#include <cmath>

#include "grid_cells.h"
#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kAmplitude = 0.5;
constexpr double kYieldShare = 0.5;
constexpr double kElasticMargin = 1.25;

class PlasticTorsion : public Problem {
 public:
  explicit PlasticTorsion(int k) : h_(1.0 / (k + 1)) {
    resize(k * k, (k + 1) * (k + 1));
    HessPattern pattern(*this);
    grid_.build(k, pattern);
    const double pi = std::acos(-1.0);
    std::vector<double> star(n);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) star[i * k + j] = kAmplitude * std::sin(pi * (i + 1) * h_) * std::sin(pi * (j + 1) * h_);
    for (int c = 0; c < m; ++c)
      for (int v : cell(c).vars)
        if (v >= 0) {
          jacRows.push_back(c);
          jacCols.push_back(v);
        }
    std::vector<double> q(m);
    double qMax = 0.0;
    for (int c = 0; c < m; ++c) {
      double a, b;
      grid_.slopes(cell(c), star.data(), a, b);
      q[c] = a * a + b * b;
      qMax = std::max(qMax, q[c]);
    }
    // w = grad energy(u*) + sum_c y_c grad g_c(u*).
    std::vector<double> y(m, 0.0), jac(jacRows.size());
    w_.assign(n, 0.0);
    for (int c = 0; c < m; ++c) {
      const bool yields = q[c] >= kYieldShare * qMax;
      gu[c] = h_ * (yields ? q[c] : std::max(kYieldShare * qMax, kElasticMargin * q[c]));
      if (yields) y[c] = 1.0 + q[c] / qMax;
    }
    gradient(star.data(), w_.data());  // w_ is zero here, so this is the energy's gradient
    jacobian(star.data(), jac.data());
    for (size_t e = 0; e < jac.size(); ++e) w_[jacCols[e]] += y[jacRows[e]] * jac[e];
    knownOptimum = objective(star.data());
  }

  double objective(const double *x) const override {
    double f = 0.0;
    grid_.forEachCell(x, [&](const GridCell &, double a, double b) { f += 0.5 * (a * a + b * b); });
    for (int p = 0; p < n; ++p) f -= w_[p] * x[p];
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int p = 0; p < n; ++p) g[p] = -w_[p];
    grid_.forEachCell(x, [&](const GridCell &c, double a, double b) {
      const std::array<double, 3> d{-(a + b), a, b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) g[c.vars[r]] += d[r] / h_;
    });
  }
  void constraints(const double *x, double *cv) const override {
    double *out = cv;
    grid_.forEachCell(x, [&](const GridCell &, double a, double b) { *out++ = h_ * (a * a + b * b); });
  }
  void jacobian(const double *x, double *vals) const override {
    double *v = vals;
    grid_.forEachCell(x, [&](const GridCell &c, double a, double b) {
      const std::array<double, 3> d{-2.0 * (a + b), 2.0 * a, 2.0 * b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) *v++ = d[r];
    });
  }
  void hessian(const double *, double sigma, const double *lambda, double *vals) const override {
    // Both the energy and the constraint of a cell are quadratic in the
    // differences: their Hessians are multiples of the cell matrix below.
    static constexpr std::array<double, 6> kCell{2.0, -1.0, -1.0, 1.0, 0.0, 1.0};
    std::fill(vals, vals + hessRows.size(), 0.0);
    for (int c = 0; c < m; ++c) {
      const double weight = sigma / (h_ * h_) + 2.0 * lambda[c] / h_;
      for (int e = 0; e < 6; ++e)
        if (cell(c).pos[e] >= 0) vals[cell(c).pos[e]] += weight * kCell[e];
    }
  }

 private:
  const GridCell &cell(int c) const { return grid_.cells()[c]; }
  double h_;
  GridCells grid_;
  std::vector<double> w_;
};

}  // namespace

ProblemPtr makePlasticTorsion(int k) {
  return scalableProblem(std::make_unique<PlasticTorsion>(k),
                         "torsion_" + std::to_string(k) + "x" + std::to_string(k), "torsion",
                         "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
