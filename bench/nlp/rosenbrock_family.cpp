// Extended Rosenbrock: sum over pairs of 100 (x_{2i+1} - x_{2i}^2)^2 + (1 - x_{2i})^2,
// start (-1.2, 1, -1.2, 1, ...), minimum 0 at all ones.
#include "scalable.h"

namespace nlpbench {
namespace {

// The pairs share no variables, so the Hessian is made of separate 2 x 2 blocks. knownOptimum
// keeps its default of 0, which is the true minimum.
class Rosenbrock : public Problem {
 public:
  explicit Rosenbrock(int size) {
    resize(size, 0);
    for (int i = 0; i + 1 < n; i += 2) {
      x0[i] = -1.2;
      x0[i + 1] = 1.0;
      // Each pair adds three upper-triangle entries; hessian must write its values in this same
      // order.
      hessRows.insert(hessRows.end(), {i, i, i + 1});
      hessCols.insert(hessCols.end(), {i, i + 1, i + 1});
    }
  }
  double objective(const double *x) const override {
    double f = 0.0;
    for (int i = 0; i + 1 < n; i += 2) {
      const double t = x[i + 1] - x[i] * x[i], s = 1.0 - x[i];
      f += 100.0 * t * t + s * s;
    }
    return f;
  }
  void gradient(const double *x, double *g) const override {
    for (int i = 0; i + 1 < n; i += 2) {
      // At the start point t = 1 - 1.44 = -0.44, so the pair's gradient is (-215.6, -88).
      const double t = x[i + 1] - x[i] * x[i];
      g[i] = -400.0 * x[i] * t - 2.0 * (1.0 - x[i]);
      g[i + 1] = 200.0 * t;
    }
  }
  void constraints(const double *, double *) const override {}
  void jacobian(const double *, double *) const override {}
  void hessian(const double *x, double sigma, const double *, double *vals) const override {
    for (int i = 0, k = 0; i + 1 < n; i += 2, k += 3) {
      // This entry can be negative, for example -398 at x[i] = 0, x[i + 1] = 1, so the problem is
      // not convex.
      vals[k] = sigma * (1200.0 * x[i] * x[i] - 400.0 * x[i + 1] + 2.0);
      vals[k + 1] = sigma * (-400.0 * x[i]);
      vals[k + 2] = sigma * 200.0;
    }
  }
};

}  // namespace

ProblemPtr makeRosenbrock(int n) {
  return scalableProblem(std::make_unique<Rosenbrock>(n), "rosenbrock_" + std::to_string(n), "rosenbrock",
                         "closed form (all ones)");
}

}  // namespace nlpbench
