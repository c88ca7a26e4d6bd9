// Pivot choice of the substitutions: the first variable of the list that
// passes the integrality, implied-free, fill-in and start-point tests, then
// replaced by a later one with a smaller integer pivot, a stable pivot
// against an unstable one, a shorter column or a zero cost. Outcomes: the
// position, -1 (nothing qualifies, reason counted) or -2 (integer row
// without integer solution).
#include "presolve/techniques/substitution_pivot.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "presolve/techniques/bound_deduction.h"
#include "presolve/techniques/row_activity.h"
#include "presolve/techniques/substitution_steps.h"
#include "solve/feasibility.h"

namespace {

constexpr double kPivotLimit = 1e8;  // larger magnitudes are never safe pivots
constexpr int32_t kConLinear = 1;

enum BoundKind : int32_t { KIND_LOWER = 1, KIND_UPPER = 2, KIND_RANGE = 3, KIND_EQUAL = 4 };

bool removedVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] != 0; }
bool removedRow(const ZV_context *zc, int32_t i) { return zc->app_cPresolveRemoved[i] != 0; }

// visit(row, coefficient) for the live rows of column j other than skipRow.
template <typename Visit>
void forEachLiveRow(const ZV_context *zc, const CompressedMatrix *cols, int32_t j, int32_t skipRow, Visit visit) {
  // The walk cannot be stopped by visit, so callers that have their answer keep a flag and return
  // at once for the remaining rows. A skipRow of -1 visits all live rows.
  for (int64_t p = cols->lines[j].start; p < cols->lines[j].end; ++p) {
    const int32_t r = cols->minor[p];
    if (r != skipRow && !removedRow(zc, r)) visit(r, cols->values[p]);
  }
}

bool lineHolds(const CompressedMatrix *m, int32_t line, int32_t k) {
  const int64_t s = m->lines[line].start, n = m->lines[line].end - s;
  // The search needs the indices of the line in ascending order. The test p < n covers an empty
  // line and a key beyond the last entry.
  const int64_t p = binarySearchInt(k, m->minor + s, n);
  return p < n && m->minor[s + p] == k;
}

// The list variables (other than j, not removed) that row r lacks; the
// count stops once it exceeds cap.
int64_t missingInRow(const ZV_context *zc, const PresolveData *pd, const SubstCandidates &list, int32_t j, int32_t r,
                     int64_t cap) {
  int64_t count = 0;
  // Each variable counted would become a new entry of row r when j is eliminated. The result is at
  // most cap + 1, enough to show that the cap is exceeded but not by how much.
  for (int32_t k = 0; k < list.count && count <= cap; ++k) {
    const int32_t v = list.vars[k];
    if (v != j && !removedVar(zc, v) && !lineHolds(pd->rowMatrix, r, v)) ++count;
  }
  return count;
}

bool integral(const ZV_context *zc, double v) {
  return std::fabs(v - std::round(v)) <= zc->options.mip_integer_tol;
}

// The integrality classes of the row.
struct RowClass {
  bool allInteger, mixed, integralCoefs;
};

RowClass classify(const ZV_context *zc, const SubstCandidates &list) {
  int32_t integers = 0;
  bool coefs = true;
  for (int32_t k = 0; k < list.count; ++k) {
    integers += integerVariable(zc, list.vars[k]) ? 1 : 0;
    coefs = coefs && integral(zc, list.coefs[k]);
  }
  // An empty list counts as all integer, which does no harm as there is no position to choose. Two
  // integers among three variables make the row mixed.
  const bool all = integers == list.count;
  return RowClass{all, integers > 0 && !all, all && coefs};
}

// Every other coefficient divided by the pivot is integral.
bool divisible(const ZV_context *zc, const SubstCandidates &list, const RowClass &cls, int32_t pos) {
  const double p = list.coefs[pos];
  if (cls.integralCoefs && p == 1.0) return true;
  // For 2x + 4y + 6z the pivot 2 gives 2 and 3 and passes, while the pivot 4 gives 0.5 and fails.
  // If it passes, integer values of the other variables keep their part of the row integral after
  // the division.
  for (int32_t k = 0; k < list.count; ++k) {
    if (k != pos && !integral(zc, list.coefs[k] / p)) return false;
  }
  return true;
}

int32_t liveColumnLength(const ZV_context *zc, const CompressedMatrix *cols, int32_t j) {
  // The length includes the row used for the substitution. Candidates compared with each other all
  // lie in that row, so it does not affect the order.
  int32_t n = 0;
  forEachLiveRow(zc, cols, j, -1, [&](int32_t, double) { ++n; });
  return n;
}

// The total fill-in of eliminating j stays within the limit.
bool fillInWithinLimit(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t j,
                       const CompressedMatrix *cols) {
  const int64_t limit = zc->options.presolveop_substitution_fillin;
  int64_t sum = 0;
  bool within = true;
  forEachLiveRow(zc, cols, j, list.row, [&](int32_t r, double) {
    if (!within) return;
    // Passing the limit as cap is enough, since a row that exceeds it alone already rejects j.
    // With limit 5, rows lacking 3 and 2 variables pass and rows lacking 3 and 4 do not.
    sum += missingInRow(zc, pd, list, j, r, limit);
    within = sum <= limit;
  });
  return within;
}

// Which tests a candidate reached and passed, for the reject counters.
struct Progress {
  // One object serves all candidates of a choice and is not reset between them, so a flag tells
  // that at least one of them got past the test.
  bool impliedPassed = false, fillPassed = false;
};

// Tests 1 (mixed rows), 3 (implied free), 4 (fill-in) and 5 (start point).
bool passesTests(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, const RowClass &cls, int32_t pos,
                 const CompressedMatrix *cols, int checkImpliedFree, int checkFillIn, int32_t *cache,
                 Progress *progress) {
  const int32_t j = list.vars[pos];
  // An integer variable expressed through continuous ones would lose its integrality, so in a
  // mixed row only continuous variables qualify.
  if (cls.mixed && integerVariable(zc, j)) return false;
  if (checkImpliedFree != 0) {
    // Only failures are cached. An entry of 1 rejects the variable without a new test, so the
    // cache must not outlive the bounds and rows it was computed from.
    const bool known = cache != nullptr && cache[j] != 0;
    if (known || isImpliedFree(zc, pd, j) == 0) {
      if (cache != nullptr) cache[j] = 1;
      return false;
    }
    progress->impliedPassed = true;
  }
  if (checkFillIn != 0) {
    if (!fillInWithinLimit(zc, pd, list, j, cols)) return false;
    progress->fillPassed = true;
  }
  return checkInitialPointViolation(zc, pd, list, j, list.coefs[pos], cols) != 0;
}

bool stableClass(ZV_context *zc, const SubstCandidates &list, int32_t pos, const CompressedMatrix *cols) {
  return isStablePivot(zc, list, list.vars[pos], list.coefs[pos], cols) != 0;
}

// Shorter column first, then a zero cost against a nonzero one.
bool winsTieBreak(const ZV_context *zc, const PresolveData *pd, const CompressedMatrix *cols, int32_t i, int32_t j) {
  const int32_t li = liveColumnLength(zc, cols, i), lj = liveColumnLength(zc, cols, j);
  // Here i is the current choice and j the challenger; a complete tie returns false and keeps the
  // earlier variable.
  if (lj != li) return lj < li;
  return pd->objCoefs[i] != 0.0 && pd->objCoefs[j] == 0.0;
}

double boundViolation(const ZV_context *zc, double v, double lo, double up) {
  const double range = zc->options.bndrange;
  // Infinite sides cannot be violated and are left out. For bounds 0 and 10 a value of 12 gives 2,
  // a value inside gives 0.
  double e = 0.0;
  if (lo > -range) e = std::max(e, lo - v);
  if (up < range) e = std::max(e, v - up);
  return e;
}

double rowViolation(ZV_context *zc, int32_t r, double act) {
  const double lo = zc->app_cLoPresolve[r], up = zc->app_cUpPresolve[r];
  switch (zc->app_cBoundKind[r]) {
    case KIND_LOWER: return std::max(0.0, lo - act);
    case KIND_UPPER: return std::max(0.0, act - up);
    case KIND_RANGE: return std::max({0.0, lo - act, act - up});
    // Both sides are the same for an equality, so the lower one serves for deviations in either
    // direction.
    case KIND_EQUAL: return std::fabs(act - lo);
    default: return 0.0;
  }
}

// A violation that grows beyond its tolerance and by more than the
// relative limit.
bool grows(const ZV_context *zc, double before, double after, double tol) {
  const double rel = zc->options.presolveop_substitution_relfeasincr;
  // The divisor is at least 1 so that a start violation near 0 does not blow up the ratio. From
  // 0.5 to 0.8 the increase is 0.3, from 100 to 110 it is 0.1.
  return after > tol && after > before && (after - before) / std::max(std::fabs(before), 1.0) > rel;
}

}  // namespace

ImpliedBounds impliedBoundsOf(ZV_context *zc, PresolveData *pd, int32_t j) {
  const double range = zc->options.bndrange;
  // Row -1 and side 0 remain where no row implies a finite bound.
  ImpliedBounds b{-range, range, -1, -1, 0, 0};
  if (pd->activities == nullptr) initRowActivities(zc, pd, 1);
  // A later row replaces an earlier one only when strictly tighter.
  auto take = [&](bool upperBound, double v, int32_t r, int32_t side) {
    if (upperBound && v < b.up) {
      b.up = v;
      b.upRow = r;
      b.upSide = side;
    } else if (!upperBound && v > b.lo) {
      b.lo = v;
      b.loRow = r;
      b.loSide = side;
    }
  };
  forEachLiveRow(zc, pd->colMatrix, j, -1, [&](int32_t r, double a) {
    if (a == 0.0 || zc->app_cType[r] != kConLinear) return;
    // The activities of the row must be brought up to date before the residual calls below read
    // them.
    ensureRowActivities(zc, pd, r);
    const double up = zc->app_cUpPresolve[r], lo = zc->app_cLoPresolve[r];
    if (up < range) {
      const double m = residualMinActivity(zc, pd, r, j, a);
      // The least activity of the other entries leaves the most room for j. For 2x + 3y <= 12 with
      // y >= 1, m is 3 and x <= 4.5; with -2x instead, the division flips the sense and gives x >=
      // -4.5. Side -1 marks the row's upper side, 1 its lower side.
      if (m > -range) take(a > 0, (up - m) / a, r, -1);
    }
    if (lo > -range) {
      const double mx = residualMaxActivity(zc, pd, r, j, a);
      if (mx < range) take(a < 0, (lo - mx) / a, r, 1);
    }
  });
  return b;
}

int isImpliedFree(ZV_context *zc, PresolveData *pd, int32_t j) {
  const double range = zc->options.bndrange;
  const double lo = zc->app_xLoPresolve[j], up = zc->app_xUpPresolve[j];
  // A variable without finite bounds is free by itself, and the row activities are not needed.
  if (lo <= -range && up >= range) return 1;
  const ImpliedBounds b = impliedBoundsOf(zc, pd, j);
  // Without an implying row b.lo is -range and fails against a finite bound. An implied bound
  // equal to the own bound is enough, and no tolerance is applied.
  if (lo > -range && b.lo < lo) return 0;
  if (up < range && b.up > up) return 0;
  return 1;
}

int isStablePivot(ZV_context *zc, const SubstCandidates &list, int32_t j, double a, const CompressedMatrix *cols) {
  if (std::fabs(a) > kPivotLimit) return 0;
  double rowMax = 0.0, colMax = 0.0;
  for (int32_t k = 0; k < list.count; ++k) {
    if (list.vars[k] != j) rowMax = std::max(rowMax, std::fabs(list.coefs[k]));
  }
  forEachLiveRow(zc, cols, j, list.row, [&](int32_t, double v) { colMax = std::max(colMax, std::fabs(v)); });
  // The last term bounds the size of what the elimination adds to other rows. With a = 0.001 and
  // both maxima 1000 it is 1e9, so the pivot is refused although each number alone is within the
  // limit.
  if (rowMax > kPivotLimit || colMax > kPivotLimit || std::fabs(rowMax * colMax / a) > kPivotLimit) return 0;
  const double tol = zc->options.presolveop_substitution_tol;
  // It is enough to be large relative to the row or to the column. With a tolerance of 0.01, a =
  // 0.5 fails against a row maximum of 100 but passes against a column maximum of 10.
  return std::fabs(a) >= rowMax * tol || std::fabs(a) >= colMax * tol ? 1 : 0;
}

int checkInitialPointViolation(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t j, double a,
                               const CompressedMatrix *cols) {
  // Without a start point there is nothing to make worse, so the candidate passes.
  if (zc->primalInitMissing == 1) return 1;
  const double *x = zc->app_x;
  // This is the value the row dictates for j at the start point; taking the lower side presumes an
  // equality row. For 2x + 3y = 12 with y = 2 it gives x = 3.
  const double t = (zc->app_cLoPresolve[list.row] - liveStartActivity(zc, pd, list.row, j)) / a;
  const double lo = zc->app_xLoTight[j], up = zc->app_xUpTight[j];
  if (grows(zc, boundViolation(zc, x[j], lo, up), boundViolation(zc, t, lo, up), varFeasTol(zc, j))) return 0;
  bool accept = true;
  forEachLiveRow(zc, cols, j, list.row, [&](int32_t r, double e) {
    if (!accept) return;
    // In a nonlinear row the effect of moving j cannot be computed from the linear activity, so
    // the candidate is rejected.
    if (zc->app_cType[r] != kConLinear) {
      accept = false;
      return;
    }
    const double rest = liveStartActivity(zc, pd, r, j);
    // The other variables stay at their start values; only x[j] is exchanged for t, so the
    // comparison shows the effect of this substitution alone.
    accept = !grows(zc, rowViolation(zc, r, rest + e * x[j]), rowViolation(zc, r, rest + e * t), conFeasTol(zc, r));
  });
  return accept ? 1 : 0;
}

int checkColumnRoom(ZV_context *zc, PresolveData *pd, int32_t row, int32_t h, int32_t g, int request) {
  const CompressedMatrix *c = pd->colMatrix;
  int32_t missing = 0;
  // Eliminating through the row puts h into the rows of g, so column h needs an entry for each of
  // those it lacks.
  forEachLiveRow(zc, c, g, row, [&](int32_t r, double) { missing += lineHolds(c, h, r) ? 0 : 1; });
  if (spareRoom(c, h) >= missing) return 1;
  // The request does not change the answer: the call still returns 0.
  if (request != 0) requestColumnRoom(zc, pd, h, missing);
  return 0;
}

int checkRowFillIn(ZV_context *zc, PresolveData *pd, const SubstCandidates &list, int32_t j, int request) {
  const int64_t limit = zc->options.presolveop_substitution_fillin;
  // A request has to name the full number of entries, so the count must not stop at the limit.
  // Without a request the limit is enough.
  const int64_t cap = request != 0 ? zc->app_n : limit;
  int64_t sum = 0;
  int result = 1;
  forEachLiveRow(zc, pd->colMatrix, j, list.row, [&](int32_t r, double) {
    // Once the total is over the limit no further row is examined or enlarged, though rows visited
    // before may already have requested room.
    if (sum > limit) return;
    const int64_t count = missingInRow(zc, pd, list, j, r, cap);
    if (request != 0 && spareRoom(pd->rowMatrix, r) < count) {
      requestRowRoom(zc, pd, r, static_cast<int32_t>(count));
      result = 0;
    }
    sum += count;
  });
  // A result of 0 means either too much fill-in or a row that lacked room when it was visited.
  return sum > limit ? 0 : result;
}

int32_t countLiveRowEntries(ZV_context *zc, const CompressedMatrix *m, int32_t row, int32_t skipVar) {
  int32_t n = 0;
  for (int64_t p = m->lines[row].start; p < m->lines[row].end; ++p) {
    const int32_t k = m->minor[p];
    n += k != skipVar && !removedVar(zc, k) ? 1 : 0;
  }
  return n;
}

int chooseSubstitutionVar(ZV_context *zc, PresolveData *pd, const SubstCandidates &list,
                          const CompressedMatrix *cols, int checkImpliedFree, int checkFillIn, int32_t *cache) {
  const RowClass cls = classify(zc, list);
  Progress progress;
  int32_t choice = -1;
  for (int32_t pos = 0; pos < list.count && choice < 0; ++pos) {
    if (cls.mixed && integerVariable(zc, list.vars[pos])) continue;
    if (cls.allInteger) {
      if (!divisible(zc, list, cls, pos)) continue;
      // This is conclusive only after divisible() has passed. In 2x + 4y = 5 the pivot 2 gives
      // 2.5, so no integer point exists; in 2x + 4y = 6 the pivot 4 gives 1.5 although x = y = 1
      // solves the row.
      if (!integral(zc, list.rhs / list.coefs[pos])) return -2;
    }
    if (passesTests(zc, pd, list, cls, pos, cols, checkImpliedFree, checkFillIn, cache, &progress)) choice = pos;
  }
  if (choice < 0) {
    // The reason counted is the first enabled test that no candidate got past, so each failed
    // choice raises exactly one counter.
    if (checkImpliedFree != 0 && !progress.impliedPassed) {
      ++pd->noImpliedFree;
    } else if (checkFillIn != 0 && !progress.fillPassed) {
      ++pd->tooLargeFillin;
    } else {
      ++pd->increasedViolation;
    }
    return -1;
  }
  for (int32_t pos = choice + 1; pos < list.count; ++pos) {
    if (!passesTests(zc, pd, list, cls, pos, cols, checkImpliedFree, checkFillIn, cache, &progress)) continue;
    // The current choice is read anew in each round, since an earlier round may have replaced it.
    const int32_t i = list.vars[choice], j = list.vars[pos];
    if (cls.allInteger) {
      if (!divisible(zc, list, cls, pos)) continue;
      if (!integral(zc, list.rhs / list.coefs[pos])) return -2;
      const double pi = std::fabs(list.coefs[choice]), pj = std::fabs(list.coefs[pos]);
      // A larger integer pivot loses outright and a smaller one wins outright; only equal
      // magnitudes go on to the tie-break.
      if (pj > pi) continue;
      if (pj < pi) {
        choice = pos;
        continue;
      }
    } else {
      // Stability only ranks the candidates. If none is stable the choice still stands, and two of
      // the same class are decided by the tie-break.
      const bool si = stableClass(zc, list, choice, cols), sj = stableClass(zc, list, pos, cols);
      if (sj && !si) {
        choice = pos;
        continue;
      }
      if (!sj && si) continue;
    }
    if (winsTieBreak(zc, pd, cols, i, j)) choice = pos;
  }
  return choice;
}
