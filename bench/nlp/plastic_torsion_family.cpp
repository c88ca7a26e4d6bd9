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

#include "hess_pattern.h"
#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kAmplitude = 0.5;
constexpr double kYieldShare = 0.5;
constexpr double kElasticMargin = 1.25;

class PlasticTorsion : public Problem {
 public:
  explicit PlasticTorsion(int k) : k_(k), h_(1.0 / (k + 1)) {
    resize(k * k, (k + 1) * (k + 1));
    HessPattern pattern(*this);
    const double pi = std::acos(-1.0);
    std::vector<double> star(n);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) star[i * k + j] = kAmplitude * std::sin(pi * (i + 1) * h_) * std::sin(pi * (j + 1) * h_);
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) {
        Cell c{{node(i, j), node(i + 1, j), node(i, j + 1)}, {}};
        int e = 0;
        for (int r = 0; r < 3; ++r)
          for (int s = r; s < 3; ++s, ++e)
            c.pos[e] = c.vars[r] >= 0 && c.vars[s] >= 0 ? pattern.position(c.vars[r], c.vars[s]) : -1;
        const int row = static_cast<int>(cells_.size());
        for (int r = 0; r < 3; ++r)
          if (c.vars[r] >= 0) {
            jacRows.push_back(row);
            jacCols.push_back(c.vars[r]);
          }
        cells_.push_back(c);
      }
    std::vector<double> q(m);
    double qMax = 0.0;
    for (int c = 0; c < m; ++c) {
      double a, b;
      slopes(cells_[c], star.data(), a, b);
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
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      f += 0.5 * (a * a + b * b);
    }
    for (int p = 0; p < n; ++p) f -= w_[p] * x[p];
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int p = 0; p < n; ++p) g[p] = -w_[p];
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      const std::array<double, 3> d{-(a + b), a, b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) g[c.vars[r]] += d[r] / h_;
    }
  }
  void constraints(const double *x, double *cv) const override {
    for (int c = 0; c < m; ++c) {
      double a, b;
      slopes(cells_[c], x, a, b);
      cv[c] = h_ * (a * a + b * b);
    }
  }
  void jacobian(const double *x, double *vals) const override {
    double *v = vals;
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      const std::array<double, 3> d{-2.0 * (a + b), 2.0 * a, 2.0 * b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) *v++ = d[r];
    }
  }
  void hessian(const double *, double sigma, const double *lambda, double *vals) const override {
    // Both the energy and the constraint of a cell are quadratic in the
    // differences: their Hessians are multiples of the cell matrix below.
    static constexpr std::array<double, 6> kCell{2.0, -1.0, -1.0, 1.0, 0.0, 1.0};
    std::fill(vals, vals + hessRows.size(), 0.0);
    for (int c = 0; c < m; ++c) {
      const double weight = sigma / (h_ * h_) + 2.0 * lambda[c] / h_;
      for (int e = 0; e < 6; ++e)
        if (cells_[c].pos[e] >= 0) vals[cells_[c].pos[e]] += weight * kCell[e];
    }
  }

 private:
  struct Cell {
    std::array<int, 3> vars;  // unknowns of the corner, the right and the upper neighbour (-1 on the boundary)
    std::array<int, 6> pos;   // Hessian positions of the pairs (0,0) (0,1) (0,2) (1,1) (1,2) (2,2)
  };
  int node(int i, int j) const { return i >= 1 && i <= k_ && j >= 1 && j <= k_ ? (i - 1) * k_ + (j - 1) : -1; }
  void slopes(const Cell &c, const double *x, double &a, double &b) const {
    const double u0 = c.vars[0] >= 0 ? x[c.vars[0]] : 0.0;
    const double u1 = c.vars[1] >= 0 ? x[c.vars[1]] : 0.0;
    const double u2 = c.vars[2] >= 0 ? x[c.vars[2]] : 0.0;
    a = (u1 - u0) / h_;
    b = (u2 - u0) / h_;
  }
  int k_;
  double h_;
  std::vector<Cell> cells_;
  std::vector<double> w_;
};

}  // namespace

ProblemPtr makePlasticTorsion(int k) {
  return scalableProblem(std::make_unique<PlasticTorsion>(k),
                         "torsion_" + std::to_string(k) + "x" + std::to_string(k), "torsion",
                         "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
