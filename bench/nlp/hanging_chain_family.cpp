// Hanging chain with inextensible links: N points (x_i, y_i) of mass 1/N
// between the fixed ends (0, 0) and (kSpan, 0), N + 1 links of length
// l = kLength / (N + 1). Minimise the potential energy (1/N) sum y_i subject to
// one convex quadratic inequality per link, (dx^2 + dy^2) / l^2 <= 1.
// The problem is convex with a unique minimum at which every link is tight:
// the horizontal tension H is the same in every link and the vertical one
// grows by the point mass from link to link, V_k = (k - N/2) / N, so link k
// points along (H, V_k); H is the root of the span condition
// sum_k l H / sqrt(H^2 + V_k^2) = kSpan, found by bisection.
// Start: the straight line between the ends (every link slack).
#include <cmath>

#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kSpan = 1.0;
constexpr double kLength = 1.5;
constexpr int kBisectionSteps = 200;

class HangingChain : public Problem {
 public:
  explicit HangingChain(int points) : points_(points), link_(kLength / (points + 1)), mass_(1.0 / points) {
    resize(2 * points, points + 1);
    for (int i = 0; i < points; ++i) {
      x0[xv(i)] = kSpan * (i + 1) / (points + 1);
      x0[yv(i)] = 0.0;
    }
    for (int k = 0; k <= points; ++k) {
      gu[k] = 1.0;
      // Link k joins point k - 1 and point k (points -1 and N are the ends).
      if (k > 0) {
        jacRows.insert(jacRows.end(), {k, k});
        jacCols.insert(jacCols.end(), {xv(k - 1), yv(k - 1)});
      }
      if (k < points) {
        jacRows.insert(jacRows.end(), {k, k});
        jacCols.insert(jacCols.end(), {xv(k), yv(k)});
      }
    }
    // Hessian: diagonal and the couplings x_i x_{i+1}, y_i y_{i+1}.
    for (int j = 0; j < n; ++j) {
      hessRows.push_back(j);
      hessCols.push_back(j);
    }
    for (int i = 0; i + 1 < points; ++i) {
      hessRows.insert(hessRows.end(), {xv(i), yv(i)});
      hessCols.insert(hessCols.end(), {xv(i + 1), yv(i + 1)});
    }
    knownOptimum = tautEnergy();
  }

  double objective(const double *x) const override {
    double f = 0.0;
    for (int i = 0; i < points_; ++i) f += x[yv(i)];
    return mass_ * f;
  }
  void gradient(const double *, double *g) const override {
    for (int i = 0; i < points_; ++i) {
      g[xv(i)] = 0.0;
      g[yv(i)] = mass_;
    }
  }
  void constraints(const double *x, double *c) const override {
    const double scale = 1.0 / (link_ * link_);
    for (int k = 0; k <= points_; ++k) {
      double dx, dy;
      difference(x, k, dx, dy);
      c[k] = scale * (dx * dx + dy * dy);
    }
  }
  void jacobian(const double *x, double *vals) const override {
    const double scale = 2.0 / (link_ * link_);
    double *v = vals;
    for (int k = 0; k <= points_; ++k) {
      double dx, dy;
      difference(x, k, dx, dy);
      if (k > 0) {
        *v++ = -scale * dx;
        *v++ = -scale * dy;
      }
      if (k < points_) {
        *v++ = scale * dx;
        *v++ = scale * dy;
      }
    }
  }
  void hessian(const double *, double, const double *lambda, double *vals) const override {
    // Link k adds 2 lambda_k / l^2 times [1 -1; -1 1] in x and in y.
    const double scale = 2.0 / (link_ * link_);
    for (int i = 0; i < points_; ++i) vals[xv(i)] = vals[yv(i)] = scale * (lambda[i] + lambda[i + 1]);
    double *off = vals + n;
    for (int i = 0; i + 1 < points_; ++i) {
      *off++ = -scale * lambda[i + 1];
      *off++ = -scale * lambda[i + 1];
    }
  }

 private:
  int xv(int i) const { return 2 * i; }
  int yv(int i) const { return 2 * i + 1; }
  // Link k from point k - 1 to point k, with the fixed ends as points -1 and N.
  void difference(const double *x, int k, double &dx, double &dy) const {
    const double xa = k > 0 ? x[xv(k - 1)] : 0.0, ya = k > 0 ? x[yv(k - 1)] : 0.0;
    const double xb = k < points_ ? x[xv(k)] : kSpan, yb = k < points_ ? x[yv(k)] : 0.0;
    dx = xb - xa;
    dy = yb - ya;
  }
  double vertical(int k) const { return mass_ * (k - 0.5 * points_); }
  double span(double h) const {
    double s = 0.0;
    for (int k = 0; k <= points_; ++k) s += link_ * h / std::hypot(h, vertical(k));
    return s;
  }
  // Energy of the taut chain in equilibrium (the optimum).
  double tautEnergy() const {
    double lo = 0.0, hi = 1.0;
    while (span(hi) < kSpan) hi *= 2.0;
    for (int it = 0; it < kBisectionSteps && hi - lo > 0.0; ++it) {
      const double mid = 0.5 * (lo + hi);
      (span(mid) < kSpan ? lo : hi) = mid;
    }
    const double h = 0.5 * (lo + hi);
    double y = 0.0, f = 0.0;
    for (int k = 0; k < points_; ++k) {
      y += link_ * vertical(k) / std::hypot(h, vertical(k));
      f += mass_ * y;
    }
    return f;
  }
  int points_;
  double link_, mass_;
};

}  // namespace

ProblemPtr makeHangingChain(int points) {
  return scalableProblem(std::make_unique<HangingChain>(points), "chain_" + std::to_string(points), "chain",
                         "taut equilibrium (horizontal tension by bisection)");
}

}  // namespace nlpbench
