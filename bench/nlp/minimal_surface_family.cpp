// Minimal-surface functional on a k x k interior grid of the unit square,
// zero boundary values: S(u) = h^2 sum over cells sqrt(1 + a^2 + b^2) with a, b
// the forward differences of the cell, minus w'u, over u <= kCap, all divided
// by h^2 (so gradients and multipliers are of order one). w is chosen so that
// u* = min(kCap, 0.5 sin(pi x) sin(pi y)) with multiplier 1 where the cap
// binds satisfies the KKT conditions; S is convex, so u* is the optimum.
#include <algorithm>
#include <array>
#include <cmath>

#include "hess_pattern.h"
#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kCap = 0.4;
constexpr double kAmplitude = 0.5;

class MinimalSurface : public Problem {
 public:
  explicit MinimalSurface(int k) : k_(k), h_(1.0 / (k + 1)) {
    resize(k * k, 0);
    HessPattern pattern(*this);
    const double pi = std::acos(-1.0);
    std::vector<double> star(n), capped(n, 0.0);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const int p = i * k + j;
        const double w = kAmplitude * std::sin(pi * (i + 1) * h_) * std::sin(pi * (j + 1) * h_);
        star[p] = std::min(kCap, w);
        if (w >= kCap) capped[p] = 1.0;
        xu[p] = kCap;
        x0[p] = 0.0;
      }
    // Cells (i, j), i, j = 0..k on the node grid 0..k+1; node (i, j) is
    // unknown i-1, j-1 when both lie in 1..k.
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) {
        Cell c{{node(i, j), node(i + 1, j), node(i, j + 1)}, {}};
        int e = 0;
        for (int r = 0; r < 3; ++r)
          for (int s = r; s < 3; ++s, ++e)
            c.pos[e] = c.vars[r] >= 0 && c.vars[s] >= 0 ? pattern.position(c.vars[r], c.vars[s]) : -1;
        cells_.push_back(c);
      }
    w_.assign(n, 0.0);
    std::vector<double> g(n);
    gradient(star.data(), g.data());
    for (int p = 0; p < n; ++p) w_[p] = g[p] + capped[p];
    knownOptimum = objective(star.data());
  }

  double objective(const double *x) const override {
    double f = 0.0;
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      f += std::sqrt(1.0 + a * a + b * b);
    }
    for (int p = 0; p < n; ++p) f -= w_[p] * x[p];  // w is stored divided by h^2
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int p = 0; p < n; ++p) g[p] = -w_[p];
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      const double phi = std::sqrt(1.0 + a * a + b * b);
      const std::array<double, 3> d{-(a + b), a, b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) g[c.vars[r]] += d[r] / (h_ * phi);
    }
  }
  void constraints(const double *, double *) const override {}
  void jacobian(const double *, double *) const override {}
  void hessian(const double *x, double sigma, const double *, double *vals) const override {
    std::fill(vals, vals + hessRows.size(), 0.0);
    for (const Cell &c : cells_) {
      double a, b;
      slopes(c, x, a, b);
      const double phi2 = 1.0 + a * a + b * b, phi = std::sqrt(phi2);
      const double maa = (1.0 - a * a / phi2) / phi, mab = -a * b / phi2 / phi, mbb = (1.0 - b * b / phi2) / phi;
      const std::array<double, 6> hc{maa + 2.0 * mab + mbb, -(maa + mab), -(mab + mbb), maa, mab, mbb};
      for (int e = 0; e < 6; ++e)
        if (c.pos[e] >= 0) vals[c.pos[e]] += sigma * hc[e] / (h_ * h_);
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

ProblemPtr makeMinimalSurface(int k) {
  return scalableProblem(std::make_unique<MinimalSurface>(k), "minsurf_" + std::to_string(k) + "x" + std::to_string(k),
                         "minsurf", "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
