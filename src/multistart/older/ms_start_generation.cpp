// Start points of the older multistart: in global mode drawn within the
// tightened bounds (windowed around the run's initial point where they are
// wide), in local mode around the best point after repeated evaluation
// failures; then clamped, offered to the host's start-point routine and
// rounded at integer variables.
#include <algorithm>
#include <vector>

#include "activeset/active_set_loop_helpers.h"
#include "eval/host_step.h"
#include "linalg/random.h"
#include "linalg/tolerance.h"
#include "multistart/older/ms_run_state.h"
#include "output/message.h"

namespace {

constexpr double kFixedTolerance = 0x1p-51;
constexpr double kLeastLocalWidth = 0.1;

bool fixedBounds(double lo, double up) { return relativeEqual(lo, up, kFixedTolerance) != 0; }

double localValue(const ZV_context *zc, const MsRunState &run, int32_t j, double width, int32_t *random) {
  const SolverOptions &o = zc->options;
  const double xLo = zc->app_xLoBnds[j];
  const double xUp = zc->app_xUpBnds[j];
  const double u = randomUniform(random);
  double a = std::min(o.ms_maxbndrange, o.ms_startptrange);
  if (xLo <= -o.bndrange && xUp >= o.bndrange) a = std::min(o.bndrange, o.ms_startptrange);
  return run.best.x[j] + (0.5 - u) * width * std::min(xUp - xLo, a);
}

double globalValue(const ZV_context *zc, const MsRunState &run, int32_t j, double lo, double up, int32_t *random) {
  const SolverOptions &o = zc->options;
  const double u = randomUniform(random);
  double limit = 0.0;
  if (o.ms_startptrange >= o.bndrange) {
    if (lo > -o.bndrange && up < o.bndrange) return lo + u * (up - lo);
    limit = o.ms_maxbndrange;
  } else {
    if (up - lo <= o.ms_startptrange) return lo + u * (up - lo);
    limit = std::min(o.ms_maxbndrange, o.ms_startptrange);
  }
  const double c = run.initialPoint[j];
  const double f = u < 0.5 ? std::min(2.0 * (c - lo), limit) : std::min(2.0 * (up - c), limit);
  return c + (u - 0.5) * f;
}

// The host's start-point routine on the generated point; a failure keeps
// the point as generated.
void offerToHost(ZV_context *zc, const MsRunState &run, int32_t solveNumber, double *x) {
  if (zc->msInitptCallback == nullptr) return;
  const int32_t n = zc->app_n;
  std::vector<double> generated(x, x + n);
  // In deterministic mode the index must not depend on which solves have
  // ended by now.
  const int32_t index = zc->options.ms_deterministic == 1 ? solveNumber : run.completedSolves + 1;
  const int rc = runHostStep(serializeHostRoutines(zc), [&] {
    return zc->msInitptCallback(zc, index, x, zc->app_l, zc->msInitptUserParams);
  });
  if (rc >= 0) return;
  logMessage(zc, "ERROR: User routine for ms_initpt_callback returned %d.\n", rc);
  logMessage(zc, "       Using Zorvan generated start point for this solve.\n");
  std::copy(generated.begin(), generated.end(), x);
}

}  // namespace

void msGenerateStartPoint(ZV_context *zc, MsRunState *run, int32_t *random, int32_t failures, int32_t solveNumber,
                          double *x) {
  const SolverOptions &o = zc->options;
  const int32_t n = zc->app_n;
  const double *lo = zc->app_xLoTight != nullptr ? zc->app_xLoTight : zc->app_xLoBnds;
  const double *up = zc->app_xUpTight != nullptr ? zc->app_xUpTight : zc->app_xUpBnds;
  const bool local = failures > (run->maxFailures + 1) / 2 && run->feasibleSolves > 0 && o.ms_deterministic == 0;
  const double width = 2.0 * std::max(kLeastLocalWidth, 1.0 - static_cast<double>(failures) / run->maxFailures);
  for (int32_t j = 0; j < n; ++j) {
    const double xLo = zc->app_xLoBnds[j];
    const double xUp = zc->app_xUpBnds[j];
    if (local ? fixedBounds(xLo, xUp) : fixedBounds(lo[j], up[j])) {
      x[j] = local ? xUp : up[j];
      continue;
    }
    const double v = local ? localValue(zc, *run, j, width, random) : globalValue(zc, *run, j, lo[j], up[j], random);
    x[j] = std::clamp(std::min(std::max(v, xLo), xUp), -o.bndrange, o.bndrange);
  }
  if (!local) offerToHost(zc, *run, solveNumber, x);
  if (zc->integerModel != 0 && zc->app_xType != nullptr) roundToIntegerPoint(1, n, zc->app_xType, zc->app_xLoBnds,
                                                                         zc->app_xUpBnds, x);
}
