// Hanging chain with inextensible links: N points (x_i, y_i) of mass 1/N
// between the fixed ends (0, 0) and (kChainSpan, 0), N + 1 links of length
// l = kChainLength / (N + 1). Minimise the potential energy (1/N) sum y_i
// subject to one convex quadratic inequality per link, (dx^2 + dy^2) / l^2 <= 1.
// The problem is convex with a unique minimum at which every link is tight:
// the horizontal tension H is the same in every link and the vertical one
// grows by the point mass from link to link, V_k = (k - N/2) / N, so link k
// points along (H, V_k); H is the root of the span condition
// sum_k l H / sqrt(H^2 + V_k^2) = kChainSpan, found by bisection.
// Variables are interleaved: x_i at 2i, y_i at 2i + 1. Header-only, shared by
// the tests and the NLP benchmark.
#pragma once

#include <cmath>
#include <vector>

namespace zvtest {

constexpr double kChainSpan = 1.0;
constexpr double kChainLength = 1.5;
constexpr int kChainBisectionSteps = 200;

class HangingChainModel {
 public:
  explicit HangingChainModel(int points) : points_(points), link_(kChainLength / (points + 1)), mass_(1.0 / points) {}

  int points() const { return points_; }
  int numVars() const { return 2 * points_; }
  int numLinks() const { return points_ + 1; }

  // The straight line between the ends (every link slack).
  std::vector<double> startPoint() const {
    std::vector<double> x(numVars(), 0.0);
    for (int i = 0; i < points_; ++i) x[xv(i)] = kChainSpan * (i + 1) / (points_ + 1);
    return x;
  }
  // Jacobian pattern, link by link (link k joins point k - 1 and point k).
  void jacobianPattern(std::vector<int> &rows, std::vector<int> &cols) const {
    for (int k = 0; k <= points_; ++k) {
      if (k > 0) {
        rows.insert(rows.end(), {k, k});
        cols.insert(cols.end(), {xv(k - 1), yv(k - 1)});
      }
      if (k < points_) {
        rows.insert(rows.end(), {k, k});
        cols.insert(cols.end(), {xv(k), yv(k)});
      }
    }
  }
  // Hessian pattern: the diagonal, then the couplings x_i x_{i+1}, y_i y_{i+1}.
  void hessianPattern(std::vector<int> &rows, std::vector<int> &cols) const {
    for (int j = 0; j < numVars(); ++j) {
      rows.push_back(j);
      cols.push_back(j);
    }
    for (int i = 0; i + 1 < points_; ++i) {
      rows.insert(rows.end(), {xv(i), yv(i)});
      cols.insert(cols.end(), {xv(i + 1), yv(i + 1)});
    }
  }

  double objective(const double *x) const {
    double f = 0.0;
    for (int i = 0; i < points_; ++i) f += x[yv(i)];
    return mass_ * f;
  }
  void gradient(double *g) const {
    for (int i = 0; i < points_; ++i) {
      g[xv(i)] = 0.0;
      g[yv(i)] = mass_;
    }
  }
  void links(const double *x, double *c) const {
    const double scale = 1.0 / (link_ * link_);
    for (int k = 0; k <= points_; ++k) {
      double dx, dy;
      difference(x, k, dx, dy);
      c[k] = scale * (dx * dx + dy * dy);
    }
  }
  // Jacobian values in the order of jacobianPattern.
  void jacobian(const double *x, double *vals) const {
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
  // Lagrangian Hessian in the order of hessianPattern (the objective is
  // linear): link k adds 2 lambda_k / l^2 times [1 -1; -1 1] in x and in y.
  void hessian(const double *lambda, double *vals) const {
    const double scale = 2.0 / (link_ * link_);
    for (int i = 0; i < points_; ++i) vals[xv(i)] = vals[yv(i)] = scale * (lambda[i] + lambda[i + 1]);
    double *off = vals + numVars();
    for (int i = 0; i + 1 < points_; ++i) {
      *off++ = -scale * lambda[i + 1];
      *off++ = -scale * lambda[i + 1];
    }
  }

  // Energy of the taut chain in equilibrium (the optimum).
  double tautEnergy() const {
    double lo = 0.0, hi = 1.0;
    while (span(hi) < kChainSpan) hi *= 2.0;
    for (int it = 0; it < kChainBisectionSteps && hi - lo > 0.0; ++it) {
      const double mid = 0.5 * (lo + hi);
      (span(mid) < kChainSpan ? lo : hi) = mid;
    }
    const double h = 0.5 * (lo + hi);
    double y = 0.0, f = 0.0;
    for (int k = 0; k < points_; ++k) {
      y += link_ * vertical(k) / std::hypot(h, vertical(k));
      f += mass_ * y;
    }
    return f;
  }

 private:
  static int xv(int i) { return 2 * i; }
  static int yv(int i) { return 2 * i + 1; }
  // Link k from point k - 1 to point k, with the fixed ends as points -1 and N.
  void difference(const double *x, int k, double &dx, double &dy) const {
    const double xa = k > 0 ? x[xv(k - 1)] : 0.0, ya = k > 0 ? x[yv(k - 1)] : 0.0;
    const double xb = k < points_ ? x[xv(k)] : kChainSpan, yb = k < points_ ? x[yv(k)] : 0.0;
    dx = xb - xa;
    dy = yb - ya;
  }
  double vertical(int k) const { return mass_ * (k - 0.5 * points_); }
  double span(double h) const {
    double s = 0.0;
    for (int k = 0; k <= points_; ++k) s += link_ * h / std::hypot(h, vertical(k));
    return s;
  }

  int points_;
  double link_, mass_;
};

}  // namespace zvtest
