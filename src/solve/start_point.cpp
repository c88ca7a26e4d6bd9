/*
 * Makes the primal start point from a seeded draw shaped by the bounds or from a file, and moves
 * an existing point inside its bounds. The trial search draws a point, evaluates it, then saves it
 * or restores the iterate saved before, so those steps must stay in that order. The barrier
 * branches keep points off the bounds, while the active-set branches may leave them on one.
 */
#include "solve/start_point.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "context/call_checks.h"
#include "eval/app_evaluations.h"
#include "linalg/random.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/problem_scaling.h"
#include "solve/start_point_eval.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kBoundFixed = 4;

bool activeSetAlgorithm(const ZV_context *zc) { return zc->resolvedAlgorithm == 3 || zc->resolvedAlgorithm == 4; }
bool barrierAlgorithm(const ZV_context *zc) { return zc->resolvedAlgorithm == 1 || zc->resolvedAlgorithm == 2; }

// Both bounds finite: the value from the bound gap w and the trial value v.
double boxedValue(double v, double r, double lo, double up, int mode) {
  // For r between 0 and 1 a narrow box gives a point near its middle, at most 1 away: with bounds
  // 0 and 4 and r 0.75, mid is 2 and the result 2.5.
  const double w = up - lo, mid = 0.5 * (lo + up);
  if (w <= 10.0) return 0.75 * w >= 2.0 ? mid + 2.0 * (r - 0.5) : mid + 0.75 * w * (r - 0.5);
  const double y = std::max(std::min(v, up - 2.0 + r), lo + 2.0 - r);
  if (mode == 1) return y;
  const double t = mid + r;
  // The middle gives way when it is both beyond 1e4 and over ten times the clipped trial: bounds 0
  // and 1e6 with v and r at 0.5 give y 1.5 against t 500000.5, so 1.5 is returned.
  return std::fabs(t) > 1e4 && std::fabs(t) > 10.0 * std::fabs(y) ? y : t;
}

double upperOnlyValue(double v, double r, double up, int mode) {
  // Mode 2 ignores the trial value and lets the step grow with the bound: up 100 gives 90 and up
  // -100 gives -110, while up 5 gives 3 + r because the distance 2 - r is then the larger.
  if (mode != 2) return std::min(v, up - 2.0 + r);
  if (up >= 1.0) return std::min(0.9 * up, up - 2.0 + r);
  if (up <= -1.0) return std::min(1.1 * up, up - 2.0 + r);
  return up - 2.0 + r;
}

double lowerOnlyValue(double v, double r, double lo, int mode) {
  if (mode != 2) return std::max(v, lo + 2.0 - r);
  if (lo >= 1.0) return std::max(1.1 * lo, lo + 2.0 - r);
  if (lo <= -1.0) return std::max(0.9 * lo, lo + 2.0 - r);
  return lo + 2.0 - r;
}

bool fixedVar(const ZV_context *zc, int32_t j, double lo, double up) {
  return (zc->app_xBoundKind != nullptr && zc->app_xBoundKind[j] == kBoundFixed) || lo == up;
}

// One trial of presolvedStartPoint on the given bounds; best is updated
// when the trial is kept.
void startPointTrial(ZV_context *zc, int mode, const double *lo, const double *up, double *x, double *best) {
  const bool lpOrQp = zc->pre_isLinear != 0 || zc->pre_isQuadratic != 0;
  const int initpt = zc->options.bar_initpt;
  initialPointInBounds(zc, &zc->msSeed, 1, 0, mode, lo, up, x);
  const int code = evaluatePointFC(zc, x);
  if (code == 0) zc->pointEvalStage = 1;
  zc->absFeasError = feasError(zc, x, zc->app_c, nullptr, nullptr, nullptr);
  const double p = penalisedObjective(zc, zc->app_f, zc->absFeasError);
  // A host's stop or routine failure keeps the point evaluated before.
  const bool keep = !hostEndedSolve(zc) && (zc->x0EvalCode != 0 || lpOrQp || initpt == 1 || initpt == 2 ||
                                            (p <= *best && code == 0));
  // Linear and quadratic problems, initpt 1 or 2 and a start whose evaluation had failed keep the
  // trial without comparing it, even if its own evaluation failed; otherwise it must evaluate and
  // be no worse than best.
  if (keep) {
    saveIterate(zc, x, zc->app_l, zc->app_c, zc->app_objGrad, zc->app_jac, zc->absFeasError, zc->absOptError,
                zc->app_f);
    *best = p;
  } else {
    // The first trial can come here before it has saved anything, so an iterate must already be
    // saved when presolvedStartPoint is entered.
    restoreIterate(zc, &zc->absFeasError, &zc->absOptError, &zc->app_f, x, zc->app_l, zc->app_c, zc->app_objGrad,
                   zc->app_jac);
    zc->pointEvalStage = 0;
  }
}

// The name and the number at the start of one line ("name value"); false
// when the line does not hold both.
bool parseNameAndValue(const std::string &line, double *value) {
  const char *p = line.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') ++p;
  if (*p == '\0') return false;
  while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '\v' && *p != '\f') ++p;
  char *end = nullptr;
  const double v = std::strtod(p, &end);
  if (end == p) return false;
  *value = v;
  return true;
}

// Reads one whole line, however long, through a fixed buffer; false at the
// end of the file.
bool readLine(FILE *f, std::string *line) {
  char buffer[1024];
  line->clear();
  while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
    line->append(buffer);
    if (!line->empty() && line->back() == '\n') return true;
  }
  return !line->empty();
}

}  // namespace

void initialPointInBounds(ZV_context *zc, int32_t *randomState, int fromScratch, int force, int mode,
                          const double *lo, const double *up, double *x) {
  const double range = zc->options.bndrange;
  const bool activeSet = activeSetAlgorithm(zc) && force == 0;
  const bool keep = mode != 2;
  for (int32_t i = 0; i < zc->app_n; ++i) {
    // One draw is taken for each variable, even one whose value ignores it, so changing the bounds
    // of one variable does not shift the draws of the later ones.
    const double r = randomUniform(randomState);
    double v = fromScratch != 0 ? r : x[i] + r;
    if (mode == 2) v = fromScratch != 0 ? (r - 0.5) * 2e-6 : x[i] + r + (r - 0.5) * 2e-6;
    const bool hasLo = lo[i] > -range, hasUp = up[i] < range;
    if (!hasLo && !hasUp) {
      x[i] = v;
    } else if (!hasLo) {
      // The active-set algorithms may start on a bound, and in mode 2 a single bound is taken
      // exactly; with force set they follow the interior rule instead.
      x[i] = activeSet ? (keep ? std::min(v, up[i]) : up[i]) : upperOnlyValue(v, r, up[i], mode);
    } else if (!hasUp) {
      x[i] = activeSet ? (keep ? std::max(v, lo[i]) : lo[i]) : lowerOnlyValue(v, r, lo[i], mode);
    } else if (lo[i] >= up[i]) {
      x[i] = lo[i];
    } else if (activeSet) {
      x[i] = std::min(std::max(v, lo[i]), up[i]);
    } else {
      x[i] = boxedValue(v, r, lo[i], up[i], mode);
    }
  }
}

int presolvedStartPoint(ZV_context *zc, double *x) {
  const bool lpOrQp = zc->pre_isLinear != 0 || zc->pre_isQuadratic != 0;
  const int initpt = zc->options.bar_initpt;
  const int mode = lpOrQp || initpt == 1 || initpt == 2 ? 1 : 2;
  double best = penalisedObjective(zc, zc->x0Objective, zc->x0FeasError);
  zc->msSeed = std::max(zc->options.ms_seed, 0);
  startPointTrial(zc, mode, tightLowerBounds(zc), tightUpperBounds(zc), x, &best);
  if (!lpOrQp && zc->nTightBoundVars > 0 && !startPhaseOver(zc)) {
    // The seed is set again so that both trials use the same draws and differ only by their
    // bounds.
    zc->msSeed = std::max(zc->options.ms_seed, 0);
    startPointTrial(zc, mode, zc->app_xLoBnds, zc->app_xUpBnds, x, &best);
  }
  return 0;
}

// Lines are read whole: a line longer than the read buffer is one line, so
// its tail never passes for a line of its own.
int readInitialPointFile(ZV_context *zc) {
  const char *name = zc->options.initptfile;
  if (name == nullptr || name[0] == '\0') return 0;
  FILE *f = std::fopen(name, "r");
  if (f == nullptr) {
    logMessage(zc, "WARNING: Could not open initial point file %s.\n", name);
    return 0;
  }
  std::string line;
  int32_t stored = 0;
  // The first line is read and dropped. Values go by position: the k-th line that parses sets
  // variable k whatever its name, and a line that does not parse uses up no position.
  if (readLine(f, &line)) {
    while (stored < zc->app_n && readLine(f, &line)) {
      double value = 0.0;
      if (!parseNameAndValue(line, &value)) continue;
      // As the start-value setters do: an undefined value leaves its
      // variable to the start-point rules.
      if (std::isfinite(value)) {
        zc->app_x[stored] = value;
      } else {
        warnUndefinedPrimalStart(zc, stored);
      }
      // An undefined value still uses up its position, or the later values would land on the wrong
      // variables.
      ++stored;
    }
  }
  std::fclose(f);
  zc->primalInitMissing = 0;
  return 0;
}

void projectIntoBounds(ZV_context *zc, int force, double *x) {
  const double range = zc->options.bndrange;
  const int alg = zc->resolvedAlgorithm;
  const double *tlo = tightLowerBounds(zc), *tup = tightUpperBounds(zc);
  for (int32_t i = 0; i < zc->app_n; ++i) {
    if (force != 0 || alg == 3 || alg == 4 || alg == 6) {
      x[i] = std::min(zc->app_xUpBnds[i], std::max(zc->app_xLoBnds[i], x[i]));
    }
    if (barrierAlgorithm(zc) && (force != 0 || honorsVarBounds(zc, i, 0) != 0)) {
      if (fixedVar(zc, i, tlo[i], tup[i])) {
        x[i] = tlo[i];
      } else {
        // The margin shrinks with the gap so that the two limits cannot cross: bounds 0 and 10
        // allow 0.0001 to 9.9999, and a gap of 0.5 gives a margin of 0.00005.
        const double d = 1e-4 * std::min(1.0, tup[i] - tlo[i]);
        x[i] = std::min(tup[i] - d, std::max(tlo[i] + d, x[i]));
      }
    }
    x[i] = std::min(range, std::max(-range, x[i]));
  }
}

int shiftStartPointFromBounds(ZV_context *zc, int32_t n, double *x, const double *lo, const double *up) {
  const SolverOptions &o = zc->options;
  const double range = o.bndrange, s = o.bar_initshifttol;
  const bool warm = o.strat_warm_start == 1;
  const double b = warm ? std::max(s, 1e-4) : 0.99, c = 2.0 * b;
  const double *d = zc->app_xScaleFactors, *t = zc->app_xScaleCenters;
  // Copies of the bounds are scaled, so the caller's stay as they are; x is scaled in place and
  // must be unscaled before the return.
  std::vector<double> lower(lo, lo + n), upper(up, up + n);
  scaleVariables(zc, nullptr, n, d, t, x);
  scaleVariableBounds(zc, nullptr, n, d, t, lower.data(), upper.data());
  int moved = 0;
  for (int32_t i = 0; i < n; ++i) {
    const double v = x[i], L = lower[i], U = upper[i];
    const bool low = (v <= lo[i] || s > 0.0) && v <= L + s;
    const bool high = (v >= up[i] || s > 0.0) && v >= U - s;
    const bool g = honorsVarBounds(zc, i, 1) != 0;
    const bool hasLo = L > -range, hasUp = U < range;
    if (hasLo && hasUp) {
      const double gap = U - L, mid = 0.5 * (L + U);
      if (fixedVar(zc, i, L, U)) {
        if (x[i] != L) ++moved;
        x[i] = L;
      } else if (low && g) {
        // Low is tested before high, so a point close to both bounds counts as low. A cold start
        // between 0 and 1 lands at 0.45. Wider boxes use the distance b, and a warm start in a gap
        // of at most 2b uses a tenth of it, so the move stops short of the middle.
        x[i] = gap <= 2.0 && !warm ? mid - 0.05 * gap : gap <= c ? L + 0.1 * gap : L + b;
        ++moved;
      } else if (high && g) {
        x[i] = gap <= 2.0 && !warm ? mid + 0.05 * gap : gap <= c ? U - 0.1 * gap : U - b;
        ++moved;
      }
    } else if (hasLo && low && g) {
      x[i] = L + b;
      ++moved;
    } else if (hasUp && high && g) {
      x[i] = U - b;
      ++moved;
    }
  }
  unscaleVariables(zc, nullptr, n, d, t, x);
  return moved;
}
