// Central-difference check of the text models' exact derivatives: the
// gradient against differences of the value, the Hessian against differences
// of the gradient, each scaled by max(1, |exact|).
#include "support/minlp_derivative_check.h"

#include <algorithm>
#include <cmath>

namespace zvtest {
namespace {

constexpr double kRelativeStep = 1e-6;
constexpr double kFreeSpan = 2.0;  // the box side used for an infinite bound
constexpr double kProbeFractions[] = {0.37, 0.61, 0.83};

double scaledError(double exact, double approx) { return std::fabs(exact - approx) / std::max(1.0, std::fabs(exact)); }

// Largest scaled error of f's derivatives at x, or a negative value when f
// cannot be evaluated around x.
double functionError(const MinlpFunction &f, std::vector<double> x) {
  double v = 0.0;
  std::vector<double> g, h;
  if (!nonlinearSecondOrder(f, x.data(), v, g, h)) return -1.0;
  const size_t k = f.nonlinearVars.size();
  double worst = 0.0;
  for (size_t i = 0; i < k; ++i) {
    const int var = f.nonlinearVars[i];
    const double x0 = x[var], step = kRelativeStep * std::max(1.0, std::fabs(x0));
    double vp = 0.0, vm = 0.0;
    std::vector<double> gp, gm, unused;
    x[var] = x0 + step;
    const bool plus = nonlinearSecondOrder(f, x.data(), vp, gp, unused);
    x[var] = x0 - step;
    const bool minus = nonlinearSecondOrder(f, x.data(), vm, gm, unused);
    x[var] = x0;
    if (!plus || !minus) return -1.0;
    worst = std::max(worst, scaledError(g[i], (vp - vm) / (2.0 * step)));
    for (size_t j = 0; j < k; ++j) worst = std::max(worst, scaledError(h[j * k + i], (gp[j] - gm[j]) / (2.0 * step)));
  }
  return worst;
}

}  // namespace

std::vector<std::vector<double>> minlpProbePoints(const MinlpModel &model) {
  std::vector<std::vector<double>> points;
  for (double t : kProbeFractions) {
    std::vector<double> x;
    for (const MinlpVariable &v : model.vars) {
      const bool lo = v.lower > -kMinlpInfinity, up = v.upper < kMinlpInfinity;
      const double a = lo ? v.lower : (up ? v.upper - kFreeSpan : -kFreeSpan / 2);
      const double b = up ? v.upper : a + kFreeSpan;
      x.push_back(a + t * (b - a));
    }
    points.push_back(x);
  }
  return points;
}

MinlpDerivativeCheck checkMinlpDerivatives(const MinlpModel &model) {
  MinlpDerivativeCheck result;
  std::vector<const MinlpFunction *> functions = {&model.objective};
  for (const MinlpRow &row : model.rows) functions.push_back(&row.f);
  const auto points = minlpProbePoints(model);
  for (const MinlpFunction *f : functions) {
    if (f->isLinear()) continue;
    bool evaluated = false;
    for (const auto &x : points) {
      const double e = functionError(*f, x);
      if (e < 0.0) continue;
      evaluated = true;
      result.worstError = std::max(result.worstError, e);
    }
    ++(evaluated ? result.checked : result.unchecked);
  }
  return result;
}

}  // namespace zvtest
