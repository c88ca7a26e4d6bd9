// One subproblem step of mode 5: projected-gradient descent with step
// halving on the augmented Lagrangian over the bounds of the point. Stops on
// a short projected step, after kMaxAccepted accepted steps, when no step
// down to kMinStep decreases the function, or when an evaluation fails.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "auglag/auglag_function.h"
#include "auglag/auglag_point_updates.h"

namespace {

constexpr double kMinStep = 1e-12;
constexpr int kMaxAccepted = 10000;

void projectedTrial(const std::vector<double> &x, const std::vector<double> &g, double alpha,
                    const std::vector<double> &lo, const std::vector<double> &up, std::vector<double> *trial) {
  for (size_t k = 0; k < x.size(); ++k) (*trial)[k] = std::clamp(x[k] - alpha * g[k], lo[k], up[k]);
}

// The function at the trial point, +infinity when it could not be
// evaluated; an evaluation error of the host then leaves no code behind, so
// that the step continues with a shorter trial. *fatal when the evaluation
// failed for any other reason.
double trialValue(ZV_context *zc, const std::vector<double> &trial, bool *fatal) {
  const int kept = zc->returnCode;
  const int keptState = zc->solveState;
  double ft = 0.0;
  int code = 0;
  const int failed = augLagrEvalFC(zc, trial.data(), &ft, nullptr, &code);
  if (code == -502) {
    zc->returnCode = kept;
    zc->solveState = keptState;
    return std::numeric_limits<double>::infinity();
  }
  if (failed != 0) {
    *fatal = true;
    return std::numeric_limits<double>::infinity();
  }
  return ft;
}

}  // namespace

int augLagrBoundSubproblem(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  const size_t len = static_cast<size_t>(al->pointLen);
  std::vector<double> lo(len), up(len), x(al->point, al->point + len), trial(len), g(len), d(len);
  augLagrPointBounds(zc, up.data(), lo.data());
  const double tol = std::max(al->dTol, zc->resolvedOpttol);
  double f = 0.0;
  int code = 0;
  int k = 0;
  bool haveGradient = false;
  if (augLagrEvalFC(zc, x.data(), &f, nullptr, &code) == 0 && code != -502) {
    double scale = 1.0;
    for (;;) {
      double alpha = al->primalStep;
      if (augLagrEvalGA(zc, x.data(), g.data(), nullptr, al->mult, al->sigma) != 0) {
        haveGradient = false;
        break;
      }
      haveGradient = true;
      projectedTrial(x, g, alpha, lo, up, &trial);
      double p = 0.0;
      for (size_t i = 0; i < len; ++i) {
        d[i] = x[i] - trial[i];
        p += d[i] * d[i];
      }
      p = std::sqrt(p);
      if (k == 0) scale = std::max(1.0, p);
      if (p <= tol * scale) break;
      bool accepted = false;
      bool fatal = false;
      while (alpha >= kMinStep && !fatal) {
        const double ft = trialValue(zc, trial, &fatal);
        if (ft < f) {
          x = trial;
          f = ft;
          accepted = true;
          break;
        }
        alpha *= 0.5;
        projectedTrial(x, g, alpha, lo, up, &trial);
      }
      ++k;
      if (!accepted || k >= kMaxAccepted) break;
    }
  }
  al->subIterTotal += k;
  augLagrSyncReport(zc, al);
  augLagrAcceptPoint(zc, x.data());
  if (haveGradient) boundMultiplierEstimate(zc, al->mult, g.data(), x.data());
  return 0;
}
