// Minimal-surface functional on a k x k interior grid of the unit square,
// zero boundary values: S(u) = h^2 sum over cells sqrt(1 + a^2 + b^2) with a, b
// the forward differences of the cell, minus w'u, over u <= kCap, all divided
// by h^2 (so gradients and multipliers are of order one). w is chosen so that
// u* = min(kCap, 0.5 sin(pi x) sin(pi y)) with multiplier 1 where the cap
// binds satisfies the KKT conditions; S is convex, so u* is the optimum.
#include <algorithm>
#include <array>
#include <cmath>

#include "grid_cells.h"
#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kCap = 0.4;
constexpr double kAmplitude = 0.5;

class MinimalSurface : public Problem {
 public:
  explicit MinimalSurface(int k) : h_(1.0 / (k + 1)) {
    resize(k * k, 0);
    HessPattern pattern(*this);
    grid_.build(k, pattern);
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
    w_.assign(n, 0.0);
    std::vector<double> g(n);
    gradient(star.data(), g.data());
    for (int p = 0; p < n; ++p) w_[p] = g[p] + capped[p];
    knownOptimum = objective(star.data());
  }

  double objective(const double *x) const override {
    double f = 0.0;
    grid_.forEachCell(x, [&](const GridCell &, double a, double b) { f += std::sqrt(1.0 + a * a + b * b); });
    for (int p = 0; p < n; ++p) f -= w_[p] * x[p];  // w is stored divided by h^2
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int p = 0; p < n; ++p) g[p] = -w_[p];
    grid_.forEachCell(x, [&](const GridCell &c, double a, double b) {
      const double phi = std::sqrt(1.0 + a * a + b * b);
      const std::array<double, 3> d{-(a + b), a, b};
      for (int r = 0; r < 3; ++r)
        if (c.vars[r] >= 0) g[c.vars[r]] += d[r] / (h_ * phi);
    });
  }
  void constraints(const double *, double *) const override {}
  void jacobian(const double *, double *) const override {}
  void hessian(const double *x, double sigma, const double *, double *vals) const override {
    std::fill(vals, vals + hessRows.size(), 0.0);
    grid_.forEachCell(x, [&](const GridCell &c, double a, double b) {
      const double phi2 = 1.0 + a * a + b * b, phi = std::sqrt(phi2);
      const double maa = (1.0 - a * a / phi2) / phi, mab = -a * b / phi2 / phi, mbb = (1.0 - b * b / phi2) / phi;
      const std::array<double, 6> hc{maa + 2.0 * mab + mbb, -(maa + mab), -(mab + mbb), maa, mab, mbb};
      for (int e = 0; e < 6; ++e)
        if (c.pos[e] >= 0) vals[c.pos[e]] += sigma * hc[e] / (h_ * h_);
    });
  }

 private:
  double h_;
  GridCells grid_;
  std::vector<double> w_;
};

}  // namespace

ProblemPtr makeMinimalSurface(int k) {
  return scalableProblem(std::make_unique<MinimalSurface>(k), "minsurf_" + std::to_string(k) + "x" + std::to_string(k),
                         "minsurf", "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
