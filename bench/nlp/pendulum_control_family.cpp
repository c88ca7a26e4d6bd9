// Optimal control of a forced pendulum, explicit Euler with N stages over
// [0, kHorizon]: states theta_k, omega_k (k = 0..N), controls u_k (k < N),
//   theta_{k+1} = theta_k + h omega_k,  omega_{k+1} = omega_k + h (u_k - sin theta_k),
// initial state fixed, |u_k| <= kControlBound. The objective tracks a state and
// control trajectory that the same dynamics produce from a reference control,
// 0.5 h sum ((theta - theta_ref)^2 + (omega - omega_ref)^2 + kControlWeight (u - u_ref)^2),
// so its minimum 0 is attained there.
#include <cmath>

#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kHorizon = 10.0;
constexpr double kControlBound = 1.5;
constexpr double kControlWeight = 0.1;
constexpr double kTheta0 = 1.0;

class PendulumControl : public Problem {
 public:
  explicit PendulumControl(int stages) : stages_(stages), h_(kHorizon / stages) {
    resize(3 * stages + 2, 2 * stages);
    ref_.assign(n, 0.0);
    ref_[theta(0)] = kTheta0;
    ref_[omega(0)] = 0.0;
    for (int k = 0; k < stages; ++k) {
      const double t = k * h_;
      ref_[control(k)] = std::cos(0.7 * t);
      ref_[theta(k + 1)] = ref_[theta(k)] + h_ * ref_[omega(k)];
      ref_[omega(k + 1)] = ref_[omega(k)] + h_ * (ref_[control(k)] - std::sin(ref_[theta(k)]));
    }
    xl[theta(0)] = xu[theta(0)] = x0[theta(0)] = kTheta0;
    xl[omega(0)] = xu[omega(0)] = x0[omega(0)] = 0.0;
    for (int k = 0; k < stages; ++k) {
      xl[control(k)] = -kControlBound;
      xu[control(k)] = kControlBound;
      gl[2 * k] = gu[2 * k] = 0.0;
      gl[2 * k + 1] = gu[2 * k + 1] = 0.0;
      const int r = 2 * k;
      jacRows.insert(jacRows.end(), {r, r, r, r + 1, r + 1, r + 1, r + 1});
      jacCols.insert(jacCols.end(), {theta(k + 1), theta(k), omega(k), omega(k + 1), omega(k), theta(k), control(k)});
    }
    for (int j = 0; j < n; ++j) {
      hessRows.push_back(j);
      hessCols.push_back(j);
    }
    knownOptimum = 0.0;
  }
  double objective(const double *x) const override {
    double f = 0.0;
    for (int j = 0; j < n; ++j) f += weight(j) * (x[j] - ref_[j]) * (x[j] - ref_[j]);
    return 0.5 * h_ * f;
  }
  void gradient(const double *x, double *g) const override {
    for (int j = 0; j < n; ++j) g[j] = h_ * weight(j) * (x[j] - ref_[j]);
  }
  void constraints(const double *x, double *c) const override {
    for (int k = 0; k < stages_; ++k) {
      c[2 * k] = x[theta(k + 1)] - x[theta(k)] - h_ * x[omega(k)];
      c[2 * k + 1] = x[omega(k + 1)] - x[omega(k)] - h_ * (x[control(k)] - std::sin(x[theta(k)]));
    }
  }
  void jacobian(const double *x, double *vals) const override {
    for (int k = 0; k < stages_; ++k) {
      double *v = vals + 7 * k;
      v[0] = 1.0;
      v[1] = -1.0;
      v[2] = -h_;
      v[3] = 1.0;
      v[4] = -1.0;
      v[5] = h_ * std::cos(x[theta(k)]);
      v[6] = -h_;
    }
  }
  void hessian(const double *x, double sigma, const double *lambda, double *vals) const override {
    for (int j = 0; j < n; ++j) vals[j] = sigma * h_ * weight(j);
    for (int k = 0; k < stages_; ++k) vals[theta(k)] -= lambda[2 * k + 1] * h_ * std::sin(x[theta(k)]);
  }

 private:
  int theta(int k) const { return 3 * k; }
  int omega(int k) const { return 3 * k + 1; }
  int control(int k) const { return 3 * k + 2; }
  double weight(int j) const { return j % 3 == 2 && j < 3 * stages_ ? kControlWeight : 1.0; }
  int stages_;
  double h_;
  std::vector<double> ref_;
};

}  // namespace

ProblemPtr makePendulumControl(int stages) {
  return scalableProblem(std::make_unique<PendulumControl>(stages), "pendulum_" + std::to_string(stages), "pendulum",
                         "zero-residual tracking of a reachable trajectory");
}

}  // namespace nlpbench
