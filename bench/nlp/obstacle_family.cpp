// Elliptic obstacle problem on a k x k interior grid of the unit square:
// min (0.5 u'Au + q'u) / h^2 over u >= 0, A the 5-point stencil (4, -1) with
// zero boundary values (so A / h^2 is the discrete Laplacian and the contact
// multipliers are of order one). q is chosen so that
// u* = max(0, sin(pi x) sin(pi y) - 0.3) with multiplier 1 on its contact set
// satisfies the KKT conditions, so u* (unique, A is positive definite) and its
// value are the known optimum.
#include <algorithm>
#include <cmath>

#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kObstacleShift = 0.3;

class Obstacle : public Problem {
 public:
  explicit Obstacle(int k) : k_(k), scale_((k + 1.0) * (k + 1.0)) {
    resize(k * k, 0);
    const double h = 1.0 / (k + 1), pi = std::acos(-1.0);
    std::vector<double> star(n), contact(n, 0.0);
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const int p = i * k + j;
        const double w = std::sin(pi * (i + 1) * h) * std::sin(pi * (j + 1) * h) - kObstacleShift;
        star[p] = std::max(0.0, w);
        if (w <= 0.0) contact[p] = h * h;
        xl[p] = 0.0;
        x0[p] = 0.5;
      }
    std::vector<double> au(n);
    multiply(star.data(), au.data());
    q_.resize(n);
    for (int p = 0; p < n; ++p) q_[p] = contact[p] - au[p];
    knownOptimum = objective(star.data());
    for (int i = 0; i < k; ++i)
      for (int j = 0; j < k; ++j) {
        const int p = i * k + j;
        hessRows.push_back(p);
        hessCols.push_back(p);
        if (j + 1 < k) {
          hessRows.push_back(p);
          hessCols.push_back(p + 1);
        }
        if (i + 1 < k) {
          hessRows.push_back(p);
          hessCols.push_back(p + k);
        }
      }
  }
  double objective(const double *x) const override {
    std::vector<double> au(n);
    multiply(x, au.data());
    double f = 0.0;
    for (int p = 0; p < n; ++p) f += (0.5 * au[p] + q_[p]) * x[p];
    return scale_ * f;
  }
  void gradient(const double *x, double *g) const override {
    multiply(x, g);
    for (int p = 0; p < n; ++p) g[p] = scale_ * (g[p] + q_[p]);
  }
  void constraints(const double *, double *) const override {}
  void jacobian(const double *, double *) const override {}
  void hessian(const double *, double sigma, const double *, double *vals) const override {
    for (size_t e = 0; e < hessRows.size(); ++e) vals[e] = sigma * scale_ * (hessRows[e] == hessCols[e] ? 4.0 : -1.0);
  }

 private:
  void multiply(const double *u, double *out) const {
    for (int i = 0; i < k_; ++i)
      for (int j = 0; j < k_; ++j) {
        const int p = i * k_ + j;
        double s = 4.0 * u[p];
        if (i > 0) s -= u[p - k_];
        if (i + 1 < k_) s -= u[p + k_];
        if (j > 0) s -= u[p - 1];
        if (j + 1 < k_) s -= u[p + 1];
        out[p] = s;
      }
  }
  int k_;
  double scale_;  // 1 / h^2
  std::vector<double> q_;
};

}  // namespace

ProblemPtr makeObstacle(int k) {
  return scalableProblem(std::make_unique<Obstacle>(k), "obstacle_" + std::to_string(k) + "x" + std::to_string(k),
                         "obstacle", "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
