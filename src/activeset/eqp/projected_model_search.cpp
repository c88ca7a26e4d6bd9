// The model search of the EQP line search: trial steps z + alpha p whose
// components are clipped so that the trial point keeps the variable bounds.
// A first trial that passes while the EQP direction was cut by the bounds
// (tauEqp < 1) is pushed further (doubling up to 1) while the model and the
// infeasibility do not get worse; otherwise alpha is halved until the test
// passes or falls below 2e-16 (alpha 0). Outcome 0, or 1 when a
// Hessian-vector product failed.
#include <algorithm>

#include "activeset/eqp/cauchy_step.h"
#include "activeset/penalty_merit.h"
#include "activeset/penalty_quadratic_model.h"
#include "linalg/blas.h"
#include "linalg/work_array.h"

namespace {

constexpr double kAlphaFloor = 2e-16;
constexpr double kExpansionStart = 1e-8;
constexpr double kInfeasSlack = 1e-8;
constexpr int32_t kMaxTrials = 30;

struct Trial {
  double alpha = 0.0, model = 0.0, infeas = 0.0;
  bool passed = false;
};

}  // namespace

void projectedTrialStep(const ZV_context *zc, const double *x, const double *z, const double *p, double alpha,
                        double *s) {
  const double *lo = zc->pre_xLoBnds, *up = zc->pre_xUpBnds;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    s[j] = z[j] + std::max(std::min(alpha * p[j], up[j] - x[j] - z[j]), lo[j] - x[j] - z[j]);
  }
}

int projectedModelSearch(ZV_context *zc, double q0, double eta, double alpha0, const double *p, const double *z,
                         double *alpha, double *model) {
  ActiveSetState &as = *zc->activeSetState;
  const int32_t n = zc->pre_n;
  const double nu = zc->penaltyParam;
  const StoredHessian h = presolvedHessian(zc);
  const WorkArray<double> s(zc, n), hd(zc, n), rows(zc, as.rows.nRows);
  bool failed = false;
  const auto trial = [&](double a) {
    Trial t;
    t.alpha = a;
    projectedTrialStep(zc, as.x, z, p, a, s.data());
    double lin = 0.0;
    if (penaltyQuadraticModel(zc, as, nu, n, h, s.data(), as.gradient, as.rowValues, hd.data(), rows.data(), &lin,
                              &t.model, &t.infeas) != 0) {
      failed = true;
      return t;
    }
    const double gs = blasDdot(zc, n, as.gradient, 1, s.data(), 1);
    t.passed = t.model <= q0 - eta * std::max(0.0, -gs);
    return t;
  };
  as.modelSearchImproved = 0;
  as.modelSearchTrials = 1;
  Trial t = trial(alpha0);
  if (failed) return 1;
  if (t.passed && as.tauEqp < 1.0) {
    Trial best = t;
    while (t.alpha < 1.0 && as.modelSearchTrials < kMaxTrials) {
      t = trial(std::max(kExpansionStart, std::min(2.0 * t.alpha, 1.0)));
      if (failed) return 1;
      ++as.modelSearchTrials;
      if (t.model > best.model || t.infeas > std::max(kInfeasSlack, best.infeas)) break;
      best = t;
      as.modelSearchImproved = 1;
    }
    t = best;
  } else {
    while (!t.passed) {
      const double a = 0.5 * t.alpha;
      if (a < kAlphaFloor) {
        t.alpha = 0.0;
        t.model = q0;
        break;
      }
      t = trial(a);
      if (failed) return 1;
      ++as.modelSearchTrials;
    }
  }
  as.modelSearchAlpha = *alpha = t.alpha;
  as.modelSearchModel = *model = t.model;
  as.modelSearchInfeas = t.infeas;
  return 0;
}
