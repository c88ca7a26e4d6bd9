// Coefficient strengthening: in a one-sided linear row where an integer
// variable one unit away from its bound already makes the row redundant,
// the variable's coefficient and the finite side shrink by the same slack.
// The row keeps its integer points and its relaxation gets tighter; no
// operation is recorded. Outcome: always 0 (the count goes to the summary).
#include <cmath>

#include "linalg/timers.h"
#include "options/option_resolve.h"
#include "output/message.h"
#include "presolve/techniques/bound_deduction.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"

namespace {

constexpr int kTimerSlotCoeff = 56;
constexpr int32_t kConLinear = 1;
// Smallest coefficient considered and smallest margin by which the new
// coefficient keeps its sign; smallest reduction applied; the largest one is
// kMaxApplyFactor times the absolute feasibility tolerance.
constexpr double kMinCoeffTol = 1e-6;
constexpr double kMinApplyTol = 1e-8;
constexpr double kMaxApplyFactor = 1e11;

struct StrengthenTolerances {
  double feasTol, maxApply;
};

StrengthenTolerances strengthenTolerances(const ZV_context *zc) {
  const double scale = std::fmax(1.0, zc->feasErrorScale);
  const double feasTol = std::fmin(scale * effectiveFeastol(zc), effectiveFeastolAbs(zc));
  return StrengthenTolerances{feasTol, kMaxApplyFactor * feasTol};
}

// One tried reduction of entry (i, j): its case (1 to 4), d, the new
// coefficient, and the bound whose multiple of d moves the side.
struct Reduction {
  int kind = 0;
  double d = 0.0, coef = 0.0, bound = 0.0;
  bool applies(double maxApply) const {
    if (!(d > kMinApplyTol && d < maxApply)) return false;
    return kind == 1 || kind == 3 ? coef > kMinCoeffTol : coef < -kMinCoeffTol;
  }
  // The reduction was close to paying off: d > 0 and no larger than |a|.
  bool worthLogging(double a) const { return d > 0 && (kind == 1 || kind == 3 ? a >= d : d <= -a); }
};

// The case of entry a of j in row i between integer bounds lo and up, or
// kind 0 when none is open (a ranged or free row, an infinite rest of the
// row or an infinite bound in the direction of the case).
Reduction tryEntry(ZV_context *zc, PresolveData *pd, int32_t i, int32_t j, double a, double lo, double up) {
  const double range = zc->options.bndrange;
  const double L = zc->app_cLoPresolve[i], U = zc->app_cUpPresolve[i];
  const bool lowerFinite = L > -range, upperFinite = U < range;
  Reduction r;
  if (upperFinite && !lowerFinite) {
    const double rest = residualMaxActivity(zc, pd, i, j, a);
    if (!(rest < range)) return r;
    if (a > 0 && up < range) {
      r = Reduction{1, U - a * (up - 1) - rest, 0.0, up};
    } else if (a < 0 && lo > -range) {
      r = Reduction{2, U - a * (lo + 1) - rest, 0.0, lo};
    }
  } else if (lowerFinite && !upperFinite) {
    const double rest = residualMinActivity(zc, pd, i, j, a);
    if (!(rest > -range)) return r;
    if (a > 0 && lo > -range) {
      r = Reduction{3, a * (lo + 1) - L + rest, 0.0, lo};
    } else if (a < 0 && up < range) {
      r = Reduction{4, a * (up - 1) - L + rest, 0.0, up};
    }
  }
  r.coef = r.kind == 1 || r.kind == 3 ? a - r.d : a + r.d;
  return r;
}

// The side moves by -d bound in cases 1 and 3 and by +d bound in 2 and 4.
double sideShift(const Reduction &r) { return r.kind == 1 || r.kind == 3 ? -r.d * r.bound : r.d * r.bound; }

// An integer variable's bounds as the integers they admit: a fractional
// bound would leave the integer values between bound - 1 and bound out of
// both halves of the argument.
double integerLower(const ZV_context *zc, double lo) {
  return lo > -zc->options.bndrange ? std::ceil(lo - zc->options.presolve_tol) : lo;
}
double integerUpper(const ZV_context *zc, double up) {
  return up < zc->options.bndrange ? std::floor(up + zc->options.presolve_tol) : up;
}

bool candidate(const ZV_context *zc, const PresolveData *pd, int32_t j) {
  const double range = zc->options.bndrange;
  if (zc->app_xPresolveRemoved[j] != 0 || !integerVariable(zc, j)) return false;
  if (zc->app_xLoPresolve[j] == zc->app_xUpPresolve[j]) return false;
  if (zc->app_xLoTight[j] <= -range && zc->app_xUpTight[j] >= range) return false;
  return lineLength(pd->colMatrix, j) > 0;
}

}  // namespace

int presolveStrengthenVarCoeff(ZV_context *zc, PresolveData *pd) {
  if (zc->app_m == 0 || pd == nullptr || pd->colMatrix == nullptr) return 0;
  const bool verbose = zc->options.presolve_dbg > 1;
  timerStart(zc->timers, kTimerSlotCoeff);
  if (verbose) logMessage(zc, "  ->Entering presolveStrengthenVarCoeff...\n");
  initRowActivities(zc, pd, 0);
  const StrengthenTolerances tol = strengthenTolerances(zc);
  if (verbose) {
    logMessage(zc,
               "    minCoeffTol=%.17g minApplyTol=%.17g maxApplyTol=%.17g feastol=%.17g feastol_rel=%.17g "
               "feastol_abs=%.17g\n",
               kMinCoeffTol, kMinApplyTol, tol.maxApply, tol.feasTol, effectiveFeastol(zc), effectiveFeastolAbs(zc));
  }
  int32_t count = 0;
  const CompressedMatrix *c = pd->colMatrix;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (!candidate(zc, pd, j)) continue;
    const double lo = integerLower(zc, zc->app_xLoTight[j]), up = integerUpper(zc, zc->app_xUpTight[j]);
    if (lo > up) continue;
    for (int64_t p = c->lines[j].start; p < c->lines[j].end; ++p) {
      const int32_t i = c->minor[p];
      const double a = c->values[p];
      if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear || !(std::fabs(a) > kMinCoeffTol)) {
        continue;
      }
      const Reduction r = tryEntry(zc, pd, i, j, a, lo, up);
      if (r.kind == 0) continue;
      if (!r.applies(tol.maxApply)) {
        if (verbose && r.worthLogging(a)) {
          logMessage(zc, "    Could not improve variable %s coefficient in row %s: aij=%.17g: d=%.17g (%d)\n",
                     varLabel(zc, j).text, conLabel(zc, i).text, a, r.d, r.kind);
        }
        continue;
      }
      if (verbose) {
        logMessage(zc, "    Improve variable %s coefficient in row %s: %.17g -> %.17g (%d)\n", varLabel(zc, j).text,
                   conLabel(zc, i).text, a, r.coef, r.kind);
      }
      setCoefficient(zc, i, j, -1, p, r.coef);
      if (r.bound != 0.0) shiftConSides(zc, i, sideShift(r));
      ensureRowActivities(zc, pd, i);
      ++count;
    }
  }
  pd->coefStrengthenings += count;
  timerAccumulate(zc->timers, kTimerSlotCoeff);
  return 0;
}
