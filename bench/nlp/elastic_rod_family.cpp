// Elastic rod of fixed length (a discrete elastica): N segments of length
// h = 1/N with angles theta_i and joints (x_i, y_i), i = 0..N,
//   x_{i+1} - x_i - h cos theta_i = 0,  y_{i+1} - y_i - h sin theta_i = 0,
// both ends fixed in position and clamped in angle (theta_0 = kAngle0,
// theta_{N-1} = kAngle1). Minimise the bending energy
// sum (theta_{i+1} - theta_i)^2 / h plus a distributed moment load g'theta.
// The 2N equalities are nonlinear and the problem is not convex.
//
// Known optimum: the load is chosen so that the evenly turning rod theta*
// (a circular arc) is a KKT point with the constant end force (kForceX,
// kForceY) as the multipliers of the joint equations. For that fixed force
// the Lagrangian is convex in theta wherever theta lies, because the force is
// below the rod's buckling force (|F| h < smallest eigenvalue 2 pi^2 h of
// the energy's Hessian, up to O(1/N^2)), and linear in the joints; so theta*
// is the global minimum. Start: every free angle 0, joints on the chord.
#include <cmath>

#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kAngle0 = -0.25 * 3.14159265358979323846;
constexpr double kAngle1 = 1.25 * 3.14159265358979323846;
constexpr double kForceX = 3.0;  // |F| = 5, a quarter of the buckling force 2 pi^2
constexpr double kForceY = -4.0;

class ElasticRod : public Problem {
 public:
  explicit ElasticRod(int segments) : segments_(segments), h_(1.0 / segments) {
    resize(3 * segments + 2, 2 * segments);
    const int last = segments - 1;
    std::vector<double> star(n, 0.0);
    load_.assign(segments, 0.0);
    for (int i = 0; i < segments; ++i) {
      const double t = kAngle0 + (kAngle1 - kAngle0) * i / last;
      star[angle(i)] = t;
      // Stationarity in theta_i at theta* (the energy term vanishes there):
      // g_i + kForceX h sin(theta_i) - kForceY h cos(theta_i) = 0.
      load_[i] = -kForceX * h_ * std::sin(t) + kForceY * h_ * std::cos(t);
      star[xJoint(i + 1)] = star[xJoint(i)] + h_ * std::cos(t);
      star[yJoint(i + 1)] = star[yJoint(i)] + h_ * std::sin(t);
    }
    for (int v : {angle(0), angle(last), xJoint(0), yJoint(0), xJoint(segments), yJoint(segments)})
      xl[v] = xu[v] = x0[v] = star[v];
    for (int i = 0; i <= segments; ++i) {
      const double s = static_cast<double>(i) / segments;
      x0[xJoint(i)] = (1.0 - s) * star[xJoint(0)] + s * star[xJoint(segments)];
      x0[yJoint(i)] = (1.0 - s) * star[yJoint(0)] + s * star[yJoint(segments)];
    }
    for (int i = 0; i < segments; ++i) {
      gl[2 * i] = gu[2 * i] = gl[2 * i + 1] = gu[2 * i + 1] = 0.0;
      jacRows.insert(jacRows.end(), {2 * i, 2 * i, 2 * i, 2 * i + 1, 2 * i + 1, 2 * i + 1});
      jacCols.insert(jacCols.end(), {xJoint(i + 1), xJoint(i), angle(i), yJoint(i + 1), yJoint(i), angle(i)});
    }
    // Hessian: the angles' diagonal and their neighbour couplings.
    for (int i = 0; i < segments; ++i) {
      hessRows.push_back(angle(i));
      hessCols.push_back(angle(i));
    }
    for (int i = 0; i + 1 < segments; ++i) {
      hessRows.push_back(angle(i));
      hessCols.push_back(angle(i + 1));
    }
    knownOptimum = objective(star.data());
  }

  double objective(const double *x) const override {
    double f = 0.0;
    for (int i = 0; i + 1 < segments_; ++i) {
      const double d = x[angle(i + 1)] - x[angle(i)];
      f += d * d / h_;
    }
    for (int i = 0; i < segments_; ++i) f += load_[i] * x[angle(i)];
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int j = 0; j < n; ++j) g[j] = 0.0;
    for (int i = 0; i < segments_; ++i) g[angle(i)] = load_[i];
    for (int i = 0; i + 1 < segments_; ++i) {
      const double d = 2.0 * (x[angle(i + 1)] - x[angle(i)]) / h_;
      g[angle(i + 1)] += d;
      g[angle(i)] -= d;
    }
  }
  void constraints(const double *x, double *c) const override {
    for (int i = 0; i < segments_; ++i) {
      const double t = x[angle(i)];
      c[2 * i] = x[xJoint(i + 1)] - x[xJoint(i)] - h_ * std::cos(t);
      c[2 * i + 1] = x[yJoint(i + 1)] - x[yJoint(i)] - h_ * std::sin(t);
    }
  }
  void jacobian(const double *x, double *vals) const override {
    for (int i = 0; i < segments_; ++i) {
      const double t = x[angle(i)];
      double *v = vals + 6 * i;
      v[0] = 1.0;
      v[1] = -1.0;
      v[2] = h_ * std::sin(t);
      v[3] = 1.0;
      v[4] = -1.0;
      v[5] = -h_ * std::cos(t);
    }
  }
  void hessian(const double *x, double sigma, const double *lambda, double *vals) const override {
    const double bend = 2.0 * sigma / h_;
    for (int i = 0; i < segments_; ++i) {
      const double t = x[angle(i)];
      const int inner = (i > 0) + (i + 1 < segments_);
      vals[i] = bend * inner + lambda[2 * i] * h_ * std::cos(t) + lambda[2 * i + 1] * h_ * std::sin(t);
    }
    for (int i = 0; i + 1 < segments_; ++i) vals[segments_ + i] = -bend;
  }

 private:
  // Layout: the N angles, then the joints (x_0, y_0), ..., (x_N, y_N).
  int angle(int i) const { return i; }
  int xJoint(int i) const { return segments_ + 2 * i; }
  int yJoint(int i) const { return segments_ + 2 * i + 1; }
  int segments_;
  double h_;
  std::vector<double> load_;
};

}  // namespace

ProblemPtr makeElasticRod(int segments) {
  return scalableProblem(std::make_unique<ElasticRod>(segments), "rod_" + std::to_string(segments), "rod",
                         "manufactured (KKT point with a convex Lagrangian)");
}

}  // namespace nlpbench
