// Sparse convex QP: min 0.5 x'Qx + c'x s.t. Ax = b, 0 <= x <= kUpper, with Q
// tridiagonal and diagonally dominant and A of n/2 banded rows (coefficient 1
// on column 2i, so A has full rank). A point x* with bounds active at chosen
// places and multipliers y*, z* are picked first; c and b follow from the KKT
// conditions, so x* (unique, Q is positive definite) is the optimum.
#include "scalable.h"

namespace nlpbench {
namespace {

constexpr double kUpper = 10.0;

class SparseQp : public Problem {
 public:
  explicit SparseQp(int size) {
    resize(size, size / 2);
    for (int j = 0; j < n; ++j) {
      xl[j] = 0.0;
      xu[j] = kUpper;
      x0[j] = 1.0;
      diag_.push_back(2.5 + j % 3);
      hessRows.push_back(j);
      hessCols.push_back(j);
      if (j + 1 < n) {
        hessRows.push_back(j);
        hessCols.push_back(j + 1);
      }
    }
    const int offsets[] = {0, 1, 3};
    const double coefs[] = {1.0, -0.5, 0.25};
    for (int i = 0; i < m; ++i)
      for (int t = 0; t < 3; ++t) {
        jacRows.push_back(i);
        jacCols.push_back((2 * i + offsets[t]) % n);
        jacVals_.push_back(coefs[t] * (1.0 + 0.1 * ((i + t) % 4)));
      }
    std::vector<double> star(n), z(n, 0.0), y(m);
    for (int j = 0; j < n; ++j) {
      star[j] = 1.0 + j % 4;
      if (j % 5 == 0) {
        star[j] = 0.0;
        z[j] = 1.0;  // lower bound multiplier
      } else if (j % 7 == 3) {
        star[j] = kUpper;
        z[j] = -1.0;  // upper bound multiplier
      }
    }
    for (int i = 0; i < m; ++i) y[i] = 0.5 * (i % 5) - 1.0;
    // c = -Q x* + A'y* + z*
    lin_.assign(n, 0.0);
    multiplyQ(star.data(), lin_.data());
    for (int j = 0; j < n; ++j) lin_[j] = z[j] - lin_[j];
    for (size_t e = 0; e < jacRows.size(); ++e) lin_[jacCols[e]] += jacVals_[e] * y[jacRows[e]];
    std::vector<double> ax(m, 0.0);
    for (size_t e = 0; e < jacRows.size(); ++e) ax[jacRows[e]] += jacVals_[e] * star[jacCols[e]];
    for (int i = 0; i < m; ++i) gl[i] = gu[i] = ax[i];
    knownOptimum = objective(star.data());
  }
  double objective(const double *x) const override {
    std::vector<double> qx(n);
    multiplyQ(x, qx.data());
    double f = 0.0;
    for (int j = 0; j < n; ++j) f += (0.5 * qx[j] + lin_[j]) * x[j];
    return f;
  }
  void gradient(const double *x, double *g) const override {
    multiplyQ(x, g);
    for (int j = 0; j < n; ++j) g[j] += lin_[j];
  }
  void constraints(const double *x, double *c) const override {
    for (int i = 0; i < m; ++i) c[i] = 0.0;
    for (size_t e = 0; e < jacRows.size(); ++e) c[jacRows[e]] += jacVals_[e] * x[jacCols[e]];
  }
  void jacobian(const double *, double *vals) const override {
    for (size_t e = 0; e < jacVals_.size(); ++e) vals[e] = jacVals_[e];
  }
  void hessian(const double *, double sigma, const double *, double *vals) const override {
    for (size_t e = 0; e < hessRows.size(); ++e)
      vals[e] = sigma * (hessRows[e] == hessCols[e] ? diag_[hessRows[e]] : -1.0);
  }

 private:
  void multiplyQ(const double *x, double *out) const {
    for (int j = 0; j < n; ++j) {
      double s = diag_[j] * x[j];
      if (j > 0) s -= x[j - 1];
      if (j + 1 < n) s -= x[j + 1];
      out[j] = s;
    }
  }
  std::vector<double> diag_, jacVals_, lin_;
};

}  // namespace

ProblemPtr makeSparseQp(int n) {
  return scalableProblem(std::make_unique<SparseQp>(n), "sparseqp_" + std::to_string(n), "sparseqp",
                         "manufactured (KKT point by construction)");
}

}  // namespace nlpbench
