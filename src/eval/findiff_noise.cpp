/*
 * Estimates how noisy the objective is, as a relative error bound with an optional curvature
 * factor, and allocates the records used for finite-difference error bounds. NoiseEstimate samples
 * the objective at equally spaced points along one direction, feeds a difference table and lets
 * analyseTable accept the step, reject it or ask for another point. A rejected step is rescaled
 * and sampling restarts within a fixed budget. The results go to fdRelErrBound and fdCurvFactor in
 * the context, with DBL_EPSILON as the bound when no estimate succeeds.
 */
#include "eval/findiff_noise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_eval.h"
#include "linalg/blas.h"
#include "linalg/random.h"
#include "linalg/work_array.h"
#include "output/barrier_debug_files.h"
#include "output/message.h"

namespace {

// Both the side of the table and the starting budget of points; because a point index stays below
// the budget, it also stays inside the table.
constexpr int kRows = 20;

bool computesObjective(const EvalCallback *cb) { return cb->bEvalObj == 1 && cb->bDelEvalObj == 0; }

// Objective values y_0 .. y_i at x + k h p and their forward differences:
// entry (r, j) is the j-th difference starting at point r.
class DifferenceTable {
 public:
  double &at(int r, int j) { return t_[j * kRows + r]; }
  // Stores y_i and the new differences that it completes.
  void append(int i, double y) {
    at(i, 0) = y;
    // Points must arrive in order and j must rise, as each difference uses the one just formed.
    // For values 1, 4, 9 the last append gives the first difference 9 - 4 = 5 and the second 5 - 3
    // = 2.
    for (int j = 1; j <= i; ++j) at(i - j, j) = at(i - j + 1, j - 1) - at(i - j, j - 1);
  }

 private:
  double t_[kRows * kRows] = {};
};

// Looks at the table of points 0 .. i: -1 when the values spread too much,
// 1 with *noise when three neighbouring difference levels agree and the
// differences change sign often enough, else 0.
int analyseTable(DifferenceTable &t, int i, double *noise) {
  // The search below compares three neighbouring levels up to i - 1, which needs i of at least 4.
  if (i + 1 < 5) return 0;
  double gamma[kRows];
  double level[kRows];
  int signChanges[kRows];
  gamma[0] = 1.0;
  // Differencing k times inflates the variance of independent noise by the binomial coefficient
  // (2k choose k). gamma is its reciprocal, 1/2 for k = 1 and 1/6 for k = 2, so each level
  // estimates the same noise deviation once the smooth part has vanished.
  for (int k = 1; k <= i; ++k) gamma[k] = gamma[k - 1] * 0.5 * k / (2.0 * k - 1.0);
  for (int k = 0; k <= i; ++k) {
    const int count = i - k + 1;
    double sum = 0.0;
    int changes = 0;
    for (int r = 0; r < count; ++r) {
      sum += t.at(r, k) * t.at(r, k);
      if (r + 1 < count && t.at(r, k) * t.at(r + 1, k) < 0.0) ++changes;
    }
    level[k] = std::sqrt(gamma[k] * sum / count);
    signChanges[k] = changes;
  }
  double lo = t.at(0, 0);
  double hi = lo;
  for (int r = 1; r <= i; ++r) {
    lo = std::min(lo, t.at(r, 0));
    hi = std::max(hi, t.at(r, 0));
  }
  // A spread above 10 percent means the function itself varies too much over this step: values
  // from 95 to 106 give 11 / 106, about 0.104, and are rejected.
  if (std::fabs(hi - lo) / std::max(std::fabs(hi), std::fabs(lo)) > 0.1) return -1;
  for (int k = 1; k <= i - 3; ++k) {
    const double mn = std::min({level[k], level[k + 1], level[k + 2]});
    const double mx = std::max({level[k], level[k + 1], level[k + 2]});
    // The largest of the three levels must stay below 1.5 times the smallest: 2, 2.5 and 2.9 pass,
    // since 1 > 0.9. Frequent sign changes indicate noise rather than a smooth trend, and the
    // lowest level that qualifies wins.
    if (0.5 * mn > mx - mn && signChanges[k] >= 3) {
      *noise = level[k];
      return 1;
    }
  }
  return 0;
}

// The curvature factor from the second differences of points 0 .. top that
// stand out of the noise where the first differences are small.
double curvatureFactor(DifferenceTable &t, int top, double h, double noise) {
  double sum = 0.0;
  int rows = 0;
  for (int r = 0; r <= top - 3; ++r) {
    const double d2 = std::fabs(t.at(r, 2));
    const double d1 = std::fabs(t.at(r, 1));
    const double d1n = std::fabs(t.at(r + 1, 1));
    const double a0 = std::fabs(t.at(r, 0));
    const double a1 = std::fabs(t.at(r + 1, 0));
    const double a2 = std::fabs(t.at(r + 2, 0));
    if (d2 > 100.0 * std::max(DBL_EPSILON, noise) && d1 < 0.1 * std::max(a0, a1) && d1n < 0.1 * std::max(a1, a2)) {
      // A second difference over h squared approximates the size of the second derivative along
      // the direction.
      sum += d2 / (h * h);
      ++rows;
    }
  }
  // With no usable row the factor is the neutral 1, which is also the lower limit of the result
  // below.
  if (rows == 0) return 1.0;
  const double y0 = t.at(0, 0);
  if (y0 > 1.0) sum /= y0;
  return std::max(sum / rows, 1.0);
}

class NoiseEstimate {
 public:
  NoiseEstimate(ZV_context *zc, const double *x)
      : zc_(zc), x_(x), n_(zc->app_n), p_(zc, n_), point_(zc, n_), values_(zc, fdValueCount(zc)) {}

  int run() {
    double h = 1.0 / 67108864.0;  // 2^-26
    int budget = kRows;
    int i = 0;
    int result = 0;
    for (;;) {
      // The direction is rebuilt for each step size, because which components must be turned
      // depends on how far the points reach.
      if (!makeDirection(h)) break;
      bool restart = false;
      while (!restart) {
        if (i >= budget || !evaluate(i, h)) return finish(result, h);
        // The first two values are practically equal, so the step is too small to show noise. It
        // grows by 50, from about 1.5e-8 to 7.5e-7 the first time, until it exceeds 1.
        if (i == 1 && std::fabs(table_.at(1, 0) - table_.at(0, 0)) < 2.0 * DBL_EPSILON) {
          h *= 50.0;
          result = 0;
          if (h > 1.0) return finish(result, h);
          budget -= 1;
          top_ = 0;
          restart = true;
          continue;
        }
        result = analyseTable(table_, i, &noise_);
        if (result == 1) return finish(result, h);
        if (result == -1 || i >= 10) {
          h *= 0.01;
          if (h < 1e-15) return finish(result, h);
          // Charging the points spent keeps the total at 20: a restart at i = 4 has used 5
          // evaluations, and a budget of 16 allows points 1 to 15, which is 15 more.
          budget -= i;
          // Point 0 is x itself for any step, so its value is kept and sampling resumes at 1.
          // Older differences are overwritten before they are read again, because the table is
          // only used up to the current point.
          i = 1;
          // Until a point with the new step is stored there is nothing to take curvature from, so
          // finish then leaves the factor at 1.
          top_ = 0;
          restart = true;
          continue;
        }
        ++i;
        if (i >= budget) return finish(result, h);
      }
    }
    return finish(result, h);
  }

  int32_t objectiveCallbacks() const {
    int32_t count = 0;
    const ModelInstance *model = zc_->model;
    for (int32_t k = 0; k < model->nCallbacks; ++k) count += computesObjective(model->callbacks[k]) ? 1 : 0;
    return count;
  }

 private:
  // The direction p (seeded, the same every time) scaled by its own norm,
  // turned where a step of 10 h would leave the bounds; false when a
  // variable stands on a bound or cannot step inside them.
  bool makeDirection(double h) {
    int32_t state = 0;
    for (int32_t j = 0; j < n_; ++j) p_[j] = randomUniform(&state);
    blasDscal(zc_, n_, p_.data(), 1, blasDnrm2(zc_, n_, p_.data(), 1));
    // Sampling stops or restarts at point 10 at the latest, so this is the farthest distance the
    // points reach.
    const double step = 10.0 * h;
    for (int32_t j = 0; j < n_; ++j) {
      const double lo = zc_->app_xLoTight != nullptr ? zc_->app_xLoTight[j] : zc_->app_xLoBnds[j];
      const double up = zc_->app_xUpTight != nullptr ? zc_->app_xUpTight[j] : zc_->app_xUpBnds[j];
      const double xj = x_[j];
      // The turn is made only if the mirrored step fits: with bounds 0 and 1, x = 0.95 and a move
      // of 0.1, 1.05 is outside but 0.85 is inside.
      if (xj <= up && xj + step * p_[j] > up && xj - step * p_[j] >= lo) {
        p_[j] = -p_[j];
      } else if (xj >= lo && xj + step * p_[j] < lo && xj - step * p_[j] < up) {
        p_[j] = -p_[j];
      }
      const double moved = xj + step * p_[j];
      if (xj >= up || xj <= lo || moved < lo || moved > up) return false;
    }
    return true;
  }

  // y_i, the objective of the callbacks at x + i h p, into the table.
  bool evaluate(int i, double h) {
    for (int32_t j = 0; j < n_; ++j) point_[j] = x_[j] + i * h * p_[j];
    double y = 0.0;
    const ModelInstance *model = zc_->model;
    for (int32_t k = 0; k < model->nCallbacks; ++k) {
      EvalCallback *cb = model->callbacks[k];
      if (!computesObjective(cb)) continue;
      double f = 0.0;
      // A failed evaluation adds nothing to the table and ends the whole estimate.
      if (callbackForFinDiffFC(zc_, cb, point_.data(), &f, values_.data()) != 0) return false;
      y += f;
    }
    table_.append(i, y);
    top_ = i;
    return true;
  }

  int finish(int result, double h) {
    double noise = noise_;
    const double y0 = table_.at(0, 0);
    if (result == 1) {
      noise *= 1.7320508075688772;
      // Only a first value above 1 turns the noise into a relative figure; otherwise it stays
      // absolute. Noise of 1e-8 with a value of 100 becomes about 1.7e-10.
      if (y0 > 1.0) noise /= y0;
    }
    zc_->fdRelErrBound = result == 1 ? std::max(DBL_EPSILON, noise) : DBL_EPSILON;
    zc_->fdCurvFactor = 1.0;
    // The curvature loop needs at least points 0 to 3 to have a row to look at.
    if (zc_->options.findiff_estnoise == ZV_FINDIFF_ESTNOISE_WITHCURV && top_ > 2) {
      zc_->fdCurvFactor = curvatureFactor(table_, top_, h, noise);
    }
    return result;
  }

  ZV_context *zc_;
  const double *x_;
  const int32_t n_;
  WorkArray<double> p_;
  WorkArray<double> point_;
  WorkArray<double> values_;
  DifferenceTable table_;
  double noise_ = DBL_EPSILON;
  int top_ = 0;  // the last point whose value is in the table for the current step
};

void reportEstimate(ZV_context *zc, int result) {
  if (zc->options.debug != ZV_DEBUG_PROBLEM || zc->options.outlev <= 0) return;
  if (zc->nIters != 0) {
    if (FILE *summary = barrierSummaryDebugFile(zc)) {
      std::fprintf(summary, "***Relative objective error estimation updated: Success=%d, ErrBound=%e, CurvFactor=%e\n",
                   result, zc->fdRelErrBound, zc->fdCurvFactor);
    }
    return;
  }
  if (result == 1) {
    logMessage(zc, "Relative error bound estimation successful for the objective.\n");
    logMessage(zc, "Relative error <= %10.4e (curvature factor=%10.4e).\n", zc->fdRelErrBound, zc->fdCurvFactor);
  } else {
    logMessage(zc, "Relative error bound estimation failed.\n");
  }
}

void makeRecord(ZV_context *zc, double **p, int64_t n) {
  // The old array is released first, so the setup can be repeated for the same context; a length
  // of zero still allocates one element.
  freeDoubles(p);
  allocDoubles(zc, p, static_cast<uint64_t>(std::max<int64_t>(n, 1)));
}

}  // namespace

void setUpFinDiffRecording(ZV_context *zc) {
  const int32_t gradopt = zc->options.gradopt;
  const bool forward = gradopt == ZV_GRADOPT_FORWARD || gradopt == ZV_GRADOPT_USER_FORWARD;
  if (!forward || zc->options.findiff_terminate != ZV_FINDIFF_TERMINATE_ERREST) return;
  zc->fdRecord = 1;
  const int64_t n = zc->app_n;
  makeRecord(zc, &zc->fdSavedX, n);
  makeRecord(zc, &zc->fdSavedLambda, zc->app_m);
  makeRecord(zc, &zc->fdErrBounds, n);
  // The arrays per callback exist only for the pure forward option. The gradient pass tests
  // fdLagValues for null and records no Lagrangian values without it.
  if (gradopt != ZV_GRADOPT_FORWARD) return;
  const int64_t callbacks = zc->model->nCallbacks;
  makeRecord(zc, &zc->fdLagValues, (n + 1) * callbacks);
  makeRecord(zc, &zc->fdStepsUsed, n * callbacks);
}

int estimateRelErrorBound(ZV_context *zc, const double *x, int32_t *evalsUsed) {
  *evalsUsed = 0;
  if (evaluatesResiduals(zc)) return 0;
  // For these objective types the bound is set to machine precision and reported as a success
  // without any evaluation.
  if (zc->objType != 0) {
    zc->fdRelErrBound = DBL_EPSILON;
    return 1;
  }
  const int32_t before = zc->nFCEvals;
  NoiseEstimate estimate(zc, x);
  const int result = estimate.run();
  int32_t used = zc->nFCEvals - before;
  const int32_t callbacks = estimate.objectiveCallbacks();
  // Each point cost one evaluation per objective callback, so the count is reduced to points: 12
  // evaluations by 2 callbacks count as 6.
  if (callbacks > 1) {
    used /= callbacks;
    zc->nFCEvals = before + used;
  }
  *evalsUsed = used;
  zc->fdEstimateIter = zc->nIters;
  reportEstimate(zc, result);
  return result;
}
