// A small problem from one templated definition Def::eval(x, f, c) (c >= 0 or
// c = 0 rows as the bounds say), differentiated exactly by Ad2 with a dense
// Jacobian and a dense upper-triangle Hessian.
#pragma once

#include <vector>

#include "ad2.h"
#include "problem.h"

namespace nlpbench {

// Def supplies kN, kM and eval, which must accept both double and Ad2 arguments. kN may not exceed
// kAdMaxVars, the fixed size of the Ad2 arrays.
template <class Def>
class AdProblem : public Problem {
 public:
  AdProblem() {
    resize(Def::kN, Def::kM);
    // Row by row, the order jacobian() writes: with n = 3, entry (1, 2) is slot 1 * 3 + 2 = 5.
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) {
        jacRows.push_back(i);
        jacCols.push_back(j);
      }
    // Column by column, which matches adHessIndex: entry (1, 2) is slot 2 * 3 / 2 + 1 = 4.
    // hessian() relies on this to use the packed index k directly.
    for (int j = 0; j < n; ++j)
      for (int i = 0; i <= j; ++i) {
        hessRows.push_back(i);
        hessCols.push_back(j);
      }
  }

  double objective(const double *x) const override {
    double f = 0.0;
    // The extra element keeps the buffer non-empty for problems without constraints.
    std::vector<double> c(m + 1);
    Def::eval(x, f, c.data());
    return f;
  }
  void constraints(const double *x, double *c) const override {
    double f = 0.0;
    Def::eval(x, f, c);
  }
  void gradient(const double *x, double *g) const override {
    Ad2 f;
    std::vector<Ad2> c(m + 1);
    evalAd(x, f, c);
    for (int j = 0; j < n; ++j) g[j] = f.g[j];
  }
  void jacobian(const double *x, double *vals) const override {
    Ad2 f;
    std::vector<Ad2> c(m + 1);
    evalAd(x, f, c);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) vals[i * n + j] = c[i].g[j];
  }
  void hessian(const double *x, double sigma, const double *lambda, double *vals) const override {
    Ad2 f;
    std::vector<Ad2> c(m + 1);
    evalAd(x, f, c);
    const int size = n * (n + 1) / 2;
    for (int k = 0; k < size; ++k) {
      double h = sigma * f.h[k];
      for (int i = 0; i < m; ++i) h += lambda[i] * c[i].h[k];
      vals[k] = h;
    }
  }

 private:
  void evalAd(const double *x, Ad2 &f, std::vector<Ad2> &c) const {
    // Must come before any Ad2 arithmetic, whose loops cover only this many variables; a count
    // left by a smaller problem would drop derivatives.
    adActiveVars() = n;
    std::vector<Ad2> xa(n);
    for (int j = 0; j < n; ++j) xa[j] = Ad2::variable(j, x[j]);
    Def::eval(xa.data(), f, c.data());
  }
};

static_assert(kAdMaxVars >= 10, "the largest small problem has 10 variables");

}  // namespace nlpbench
