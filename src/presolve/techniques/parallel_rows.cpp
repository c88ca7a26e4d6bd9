// Parallel rows: rows whose active coefficient vectors are proportional are
// found by hashing (column pattern, normalised values), one sort and a scan
// of each run of equal keys against its representative. Each parallel pair
// is reduced (row removed, side dropped, implied equality formed); the scan
// returns 0, or -204 when the sides of a pair contradict each other.
#include "presolve/techniques/parallel_rows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "solve/feasibility.h"

namespace {

constexpr int kTimerSlotParallel = 60;
constexpr int32_t kConLinear = 1;
constexpr int32_t kRemovedRedundant = 9;
constexpr int32_t kRemovedMerged = 13;
// Unlike the two codes above, this one goes into app_cPresolveType of a row that stays live; it
// marks the kept row of a merge.
constexpr int32_t kKeptImpliedEquality = 14;
constexpr uint64_t kHashSeed = 0x9E3779B9u;
constexpr double kValueGrid = 1e-9;         // rounding step of the value key
constexpr double kTinyCoefficient = 1e-6;   // at or below: never parallel
// An absolute difference between entries that were each divided by their row's leading
// coefficient, so it does not scale with the size of the rows.
constexpr double kRatioTolerance = 1e-10;   // of the normalised coefficients
constexpr double kMeetTolerance = 1e-10;    // opposite sides that coincide

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }

bool takesPart(const ZV_context *zc, int32_t i) {
  return zc->app_cPresolveRemoved[i] == 0 && zc->app_cType[i] == kConLinear;
}

// The result depends on the order of the calls, so two rows share a key only if they list their
// live columns in the same order. The signed cast makes the right shift copy the sign bit; a plain
// unsigned shift would give other keys.
uint64_t mix(uint64_t key, uint64_t add) {
  const auto sar = static_cast<uint64_t>(static_cast<int64_t>(key) >> 2);
  return key ^ ((key << 6) + sar + add);
}

// Equal keys only make two rows candidates, since different rows can hash alike; parallelTest
// decides on the coefficients themselves.
struct RowKeys {
  int64_t pattern, values;
};

// Two passes over the live entries: the first hashes the columns and finds the scale, the second
// hashes the scaled values. The scale is the largest magnitude with the sign of the first live
// entry, so a row and its negative multiple agree: (2, -4) has scale 4 and (-1, 2) has scale -2,
// and both become (0.5, -1). A row without live entries gets the keys 0 and 0.
RowKeys rowKeys(const ZV_context *zc, const CompressedMatrix *rows, int32_t i) {
  const int64_t s = rows->lines[i].start, e = rows->lines[i].end;
  uint64_t k1 = 0, k2 = 0;
  double scale = 0.0, first = 0.0;
  bool any = false;
  for (int64_t p = s; p < e; ++p) {
    const int32_t j = rows->minor[p];
    if (zc->app_xPresolveRemoved[j] != 0) continue;
    // The sum is formed in 32 bits and wraps there before it is widened.
    k1 = mix(k1, static_cast<uint64_t>(static_cast<uint32_t>(j) + static_cast<uint32_t>(kHashSeed)));
    if (!any) first = rows->values[p];
    any = true;
    scale = std::max(scale, std::fabs(rows->values[p]));
  }
  // Without this flip, rows with a negative ratio would get values of opposite sign and land in
  // different runs.
  if (first < 0) scale = -scale;
  for (int64_t p = s; scale != 0.0 && p < e; ++p) {
    if (zc->app_xPresolveRemoved[rows->minor[p]] != 0) continue;
    // Rounding to the grid absorbs the noise of the division; the bit pattern is hashed next,
    // where a difference in the last digit would already change the key.
    const double q = std::round(rows->values[p] / scale / kValueGrid) * kValueGrid;
    uint64_t bits = 0;
    std::memcpy(&bits, &q, sizeof bits);
    k2 = mix(k2, bits + kHashSeed);
  }
  return RowKeys{static_cast<int64_t>(k1), static_cast<int64_t>(k2)};
}

// Outcome of the parallel test: parallel (with the leading coefficients),
// a collision (some pair matched, then the rows differ) or no match at all.
enum PairTest { PAIR_PARALLEL, PAIR_COLLISION, PAIR_UNMATCHED };

// Walks both rows in step over their live entries and compares each entry relative to its row's
// first one. For (2, 4) and (-1, -2) the leading coefficients are 2 and -1, and 4/2 equals -2/-1,
// so the rows are parallel. cr and cd are written at the first match, so they are meaningful only
// with PAIR_PARALLEL.
PairTest parallelTest(const ZV_context *zc, const CompressedMatrix *rows, int32_t r, int32_t d, double *cr,
                      double *cd) {
  int64_t p = rows->lines[r].start, q = rows->lines[d].start;
  const int64_t pe = rows->lines[r].end, qe = rows->lines[d].end;
  const int32_t *removed = zc->app_xPresolveRemoved;
  int64_t matched = 0;
  auto fail = [&] { return matched > 0 ? PAIR_COLLISION : PAIR_UNMATCHED; };
  for (;;) {
    while (p < pe && removed[rows->minor[p]] != 0) ++p;
    while (q < qe && removed[rows->minor[q]] != 0) ++q;
    // Both rows must end together; a leftover live entry in one of them means different patterns.
    // Two rows without live entries have matched nothing and count as unmatched, so the callers
    // never divide by a missing leading coefficient.
    if (p == pe || q == qe) return p == pe && q == qe && matched > 0 ? PAIR_PARALLEL : fail();
    const double er = rows->values[p], ed = rows->values[q];
    if (rows->minor[p] != rows->minor[q] || std::fabs(er) <= kTinyCoefficient || std::fabs(ed) <= kTinyCoefficient) {
      return fail();
    }
    if (matched == 0) {
      *cr = er;
      *cd = ed;
    } else if (std::fabs(er / *cr - ed / *cd) > kRatioTolerance) {
      return fail();
    }
    ++matched;
    ++p;
    ++q;
  }
}

double range(const ZV_context *zc) { return zc->options.bndrange; }
bool finiteLo(const ZV_context *zc, double v) { return v > -range(zc); }
bool finiteUp(const ZV_context *zc, double v) { return v < range(zc); }
// An exact comparison: a row with a tiny gap between its sides is handled as an inequality.
bool isEquality(const ZV_context *zc, int32_t i) { return zc->app_cLoPresolve[i] == zc->app_cUpPresolve[i]; }
bool isRange(const ZV_context *zc, int32_t i) {
  return finiteLo(zc, zc->app_cLoPresolve[i]) && finiteUp(zc, zc->app_cUpPresolve[i]);
}

// Reports the contradiction and fills the error fields of pd; errIndex names only the first row,
// the message names both. The -204 travels back through handleParallelPair and ends the scan.
int inconsistentPair(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d) {
  logMessage(zc, "ERROR: Inconsistent constraint bounds deduced from presolve.\n");
  if (zc->app_cNames != nullptr && zc->app_cNames[a] != nullptr && zc->app_cNames[d] != nullptr) {
    logMessage(zc, "       Inconsistent bounds between %s and %s\n", zc->app_cNames[a], zc->app_cNames[d]);
  } else {
    logMessage(zc, "       Inconsistent bounds between c[%d] and c[%d]\n", a, d);
  }
  pd->errComponent = PRESOLVE_ERR_CONSTRAINT;
  pd->errIndex = a;
  pd->errCode = -204;
  pd->errViolation = 0.0;
  return -204;
}

// Dividing by the leading coefficients puts both right-hand sides on the same form: 2x + 4y = 6
// and -x - 2y = -3 both give x + 2y = 3. The gap is measured on that form and must stay within the
// feasibility tolerance of both rows; then d adds nothing and goes.
int duplicateEqualities(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd) {
  const double va = zc->app_cLoPresolve[a] / ca, vd = zc->app_cLoPresolve[d] / cd;
  const double gap = std::fabs(va - vd);
  if (gap > conFeasTol(zc, a) || gap > conFeasTol(zc, d)) return inconsistentPair(zc, pd, a, d);
  markConRemoved(zc, d, kRemovedRedundant);
  ++pd->parallelIneqPairs;
  if (verbose(zc)) {
    logMessage(zc, "      ->Removing duplicate equalities %s (keeping %s)\n", conLabel(zc, d).text,
               conLabel(zc, a).text);
  }
  return 0;
}

// The bounds of row i on the common form L = row / c; infinite ones are
// -/+bndrange.
struct FormBounds {
  double lo, up;
};

// A negative c swaps the sides. For -2x - 4y >= -8 with c = -2 the form x + 2y gets the upper
// bound 4 and no finite lower one. Infinite sides are not divided, so they stay recognisable at
// exactly bndrange.
FormBounds formBounds(const ZV_context *zc, int32_t i, double c) {
  const double lo = zc->app_cLoPresolve[i], up = zc->app_cUpPresolve[i];
  FormBounds b{-range(zc), range(zc)};
  if (c > 0) {
    if (finiteLo(zc, lo)) b.lo = lo / c;
    if (finiteUp(zc, up)) b.up = up / c;
  } else {
    if (finiteUp(zc, up)) b.lo = up / c;
    if (finiteLo(zc, lo)) b.up = lo / c;
  }
  return b;
}

// The equality fixes the common form at v, so the other row either admits v within presolve_tol
// and is redundant, or contradicts it. The equality survives whichever argument it is, so the
// removed row can be a, the scan's representative.
int equalityAndInequality(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd) {
  const bool aIsEq = isEquality(zc, a);
  const int32_t e = aIsEq ? a : d, g = aIsEq ? d : a;
  const double v = zc->app_cLoPresolve[e] / (aIsEq ? ca : cd);
  const FormBounds b = formBounds(zc, g, aIsEq ? cd : ca);
  const double tol = zc->options.presolve_tol;
  if ((b.lo > -range(zc) && b.lo - v > tol) || (b.up < range(zc) && b.up - v < -tol)) {
    return inconsistentPair(zc, pd, a, d);
  }
  markConRemoved(zc, g, kRemovedRedundant);
  ++pd->ineqEqPairs;
  if (verbose(zc)) {
    logMessage(zc, "      ->Removing inequality %s parallel to equality %s\n", conLabel(zc, g).text,
               conLabel(zc, e).text);
  }
  return 0;
}

// With recordOps at 0 the merge still takes effect in the bounds but leaves nothing for the
// postsolve to replay.
void recordImpliedEquality(ZV_context *zc, PresolveData *pd, const ImpliedEquality &rec) {
  if (pd->recordOps == 0) return;
  *static_cast<ImpliedEquality *>(reserveRecord(zc, pd, RECORDS_IMPLIED_EQUALITY, zc->app_m,
                                                "      ->Resizing implied equality vector: %d -> %d\n")) = rec;
  if (commitRecord(pd, RECORDS_IMPLIED_EQUALITY, PRESOLVE_OP_IMPLIED_EQUALITY) != 0 && verbose(zc)) {
    logMessage(zc, "    ERROR in adding detected implied equalities to the presolve stack");
  }
}

// a's lower side met d's opposite side (side 1), or a's upper side did (2).
void impliedEquality(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd, int32_t side) {
  if (verbose(zc)) {
    logMessage(zc, "    ->Grouping implied equality: drop %s, set %s as equality\n", conLabel(zc, d).text,
               conLabel(zc, a).text);
  }
  markConRemoved(zc, d, kRemovedMerged);
  zc->app_cPresolveType[a] = kKeptImpliedEquality;
  const double lo = zc->app_cLoPresolve[a], up = zc->app_cUpPresolve[a];
  // The side that met the other row is the one kept, and the opposite side moves onto it. With a:
  // 2x + 4y >= 6 and d: x + 2y <= 3 both give 3 on the common form, so a's upper side becomes 6.
  if (up > lo) {
    if (side == IMPLIED_EQ_LOWER) {
      setConUpper(zc, a, lo);
    } else {
      setConLower(zc, a, up);
    }
  }
  // The last value is the factor in row a = (ca / cd) row d, 2 for rows 2x + 4y and x + 2y; the
  // flag before it is 1 when both rows point the same way.
  recordImpliedEquality(zc, pd, ImpliedEquality{d, a, side, ca * cd > 0 ? 1 : 0, ca / cd});
}

// One side of a row in a combination of the inequality case.
struct RowSide {
  int32_t row;
  bool lower;  // the row's lower side (else its upper side)
  double coef;
};

double sideValue(const ZV_context *zc, const RowSide &s) {
  return s.lower ? zc->app_cLoPresolve[s.row] : zc->app_cUpPresolve[s.row];
}
bool sideFinite(const ZV_context *zc, const RowSide &s) {
  return s.lower ? finiteLo(zc, sideValue(zc, s)) : finiteUp(zc, sideValue(zc, s));
}
// The side bounds L from above.
bool upperOnForm(const RowSide &s) { return s.lower == (s.coef < 0); }

enum CombinationOutcome { COMBINATION_NEXT, COMBINATION_DONE, COMBINATION_INCONSISTENT };

// Drops the dominated side w (o the other row's side): only the side of a
// range row, the whole row otherwise.
CombinationOutcome dropDominated(ZV_context *zc, PresolveData *pd, const RowSide &w, int32_t other) {
  // A range row still has its other side to enforce, so only this one becomes infinite and the
  // remaining combinations go on. Once one side is gone the row is no longer a range, and losing
  // the second side removes it.
  if (isRange(zc, w.row)) {
    if (w.lower) {
      setConLower(zc, w.row, -DBL_MAX);
    } else {
      setConUpper(zc, w.row, DBL_MAX);
    }
    if (verbose(zc)) {
      logMessage(zc, "      ->Removing range constraint %s dominated %s bound from parallel row %s\n",
                 conLabel(zc, w.row).text, w.lower ? "lower" : "upper", conLabel(zc, other).text);
    }
    return COMBINATION_NEXT;
  }
  markConRemoved(zc, w.row, kRemovedRedundant);
  ++pd->parallelIneqPairs;
  if (verbose(zc)) {
    logMessage(zc, "      ->Removing dominated inequality %s parallel to %s\n", conLabel(zc, w.row).text,
               conLabel(zc, other).text);
  }
  return COMBINATION_DONE;
}

// Compares one side of each row as bounds x and y on the common form. Bounds in the same direction
// leave the tighter one, and on a tie a's side is dropped. Bounds in opposite directions form an
// equality when they meet, a contradiction when they cross by more than presolve_tol, and
// otherwise both stay.
CombinationOutcome combination(ZV_context *zc, PresolveData *pd, const RowSide &sa, const RowSide &sd, int32_t side) {
  // This also skips a side that an earlier combination of the same pair has just dropped, since
  // the sides are read afresh here.
  if (!sideFinite(zc, sa) || !sideFinite(zc, sd)) return COMBINATION_NEXT;
  const double x = sideValue(zc, sa) / sa.coef, y = sideValue(zc, sd) / sd.coef;
  const bool xUpper = upperOnForm(sa), yUpper = upperOnForm(sd);
  if (xUpper == yUpper) {
    const bool dDominated = xUpper ? x < y : y < x;
    return dDominated ? dropDominated(zc, pd, sd, sa.row) : dropDominated(zc, pd, sa, sd.row);
  }
  const double delta = x - y, tol = zc->options.presolve_tol;
  if (std::fabs(delta) <= kMeetTolerance) {
    impliedEquality(zc, pd, sa.row, sd.row, sa.coef, sd.coef, side);
    return COMBINATION_DONE;
  }
  // Here delta is x - y. If x is the upper bound 3 and y the lower bound 4, delta is -1 and no
  // point satisfies both, given a presolve_tol below 1.
  if ((xUpper && delta < -tol) || (yUpper && delta > tol)) return COMBINATION_INCONSISTENT;
  return COMBINATION_NEXT;
}

// Tries a's lower side against d's lower and upper, then a's upper side likewise, and stops once a
// row is removed. For a in [0, 5] and d in [1, 4], both with coefficient 1, the first step drops
// a's lower side, the middle two change nothing, and the last finds 5 dominated by 4 and removes
// a. If no row is removed, both stay.
int twoInequalities(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd) {
  for (int k = 0; k < 4; ++k) {
    const bool aLower = k < 2, dLower = k % 2 == 0;
    const RowSide sa{a, aLower, ca}, sd{d, dLower, cd};
    const CombinationOutcome o = combination(zc, pd, sa, sd, aLower ? IMPLIED_EQ_LOWER : IMPLIED_EQ_UPPER);
    if (o == COMBINATION_INCONSISTENT) return inconsistentPair(zc, pd, a, d);
    if (o == COMBINATION_DONE) return 0;
  }
  return 0;
}

}  // namespace

// Expects two live rows with row a / ca = row d / cd and nonzero coefficients. Either row may be
// gone afterwards, or neither, so the caller has to look at app_cPresolveRemoved. Returns 0 or
// -204.
int handleParallelPair(ZV_context *zc, PresolveData *pd, int32_t a, int32_t d, double ca, double cd) {
  const bool aEq = isEquality(zc, a), dEq = isEquality(zc, d);
  if (aEq && dEq) return duplicateEqualities(zc, pd, a, d, ca, cd);
  if (aEq || dEq) return equalityAndInequality(zc, pd, a, d, ca, cd);
  return twoInequalities(zc, pd, a, d, ca, cd);
}

int presolveParallelRows(ZV_context *zc, PresolveData *pd) {
  timerStart(zc->timers, kTimerSlotParallel);
  if (verbose(zc)) logMessage(zc, "  ->Entering parallel row presolve.\n");
  const int32_t m = zc->app_m;
  const CompressedMatrix *rows = pd->rowMatrix;
  Scratch<int32_t> perm(zc, m);
  Scratch<int64_t> key1(zc, m), key2(zc, m);
  for (int32_t i = 0; i < m; ++i) {
    perm[i] = i;
    // Rows that take no part keep zero keys but stay in the permutation, so the scan has to test
    // takesPart again for each row it meets.
    key1[i] = key2[i] = 0;
    if (!takesPart(zc, i)) continue;
    const RowKeys k = rowKeys(zc, rows, i);
    key1[i] = k.pattern;
    key2[i] = k.values;
  }
  // Only the permutation is sorted; the keys stay indexed by row. Equal keys become neighbours, in
  // no particular order among themselves.
  std::sort(perm.get(), perm.get() + m, [&](int32_t u, int32_t v) {
    return key1[u] != key1[v] ? key1[u] < key1[v] : key2[u] < key2[v];
  });
  auto sameKeys = [&](int32_t u, int32_t v) { return key1[u] == key1[v] && key2[u] == key2[v]; };
  int32_t buckets = 0, collisions = 0;
  int32_t p = 0;
  while (p < m) {
    const int32_t first = perm[p];
    if (!takesPart(zc, first)) {
      ++p;
      continue;
    }
    int32_t r = first;
    ++buckets;
    int32_t q = p + 1;
    while (q < m && sameKeys(perm[q], first)) {
      const int32_t d = perm[q];
      double cr = 0.0, cd = 0.0;
      // A row that takes no part may share the run through zero keys; it is passed over without
      // counting as a collision.
      const PairTest t = takesPart(zc, d) ? parallelTest(zc, rows, r, d, &cr, &cd) : PAIR_UNMATCHED;
      if (t == PAIR_COLLISION) ++collisions;
      if (t == PAIR_PARALLEL) {
        if (const int rc = handleParallelPair(zc, pd, r, d, cr, cd); rc < 0) {
          timerAccumulate(zc->timers, kTimerSlotParallel);
          return rc;
        }
        // With r removed, d represents the rest of the run.
        if (zc->app_cPresolveRemoved[r] != 0) r = d;
      }
      ++q;
    }
    // The whole run is consumed, including rows that did not match the representative.
    p = q;
  }
  if (verbose(zc)) logMessage(zc, "    nbBucket=%d nbCollision=%d\n", buckets, collisions);
  timerAccumulate(zc->timers, kTimerSlotParallel);
  return 0;
}

// Splits the multiplier of the merged equality between the two rows it came from. When minimising,
// a kept lower side accepts l <= 0 and a kept upper side l >= 0; maximising reverses both. A
// multiplier of the other sign belongs to the dropped row. With kept 2x + 4y >= 6, scale 2 and l =
// 1.5, the dropped x + 2y <= 3 receives 3, since 1.5 (2, 4) = 3 (1, 2).
void postsolveImpliedEquality(ZV_context *zc, const ImpliedEquality &rec, const double * /*x*/, double *lambda) {
  const double l = lambda[rec.kept];
  const bool maximise = zc->objGoal == 1;
  const bool lowerSide = rec.side == IMPLIED_EQ_LOWER;
  // The kept row keeps the multiplier of the side it had before the merge.
  const bool stays = lowerSide != maximise ? l <= 0 : l >= 0;
  if (stays) {
    lambda[rec.dropped] = 0.0;
    return;
  }
  // Row kept = scale * row dropped: the same force on the variables.
  lambda[rec.dropped] = l * rec.scale;
  // Cleared only after the transfer; leaving it would count the same force twice.
  lambda[rec.kept] = 0.0;
}

// Must see the old capacity for the log before it is overwritten. The count is cut to the new
// capacity, so shrinking gives up the last records.
void resizeImpliedEqualities(ZV_context *zc, PresolveData *pd, int32_t capacity) {
  PresolveRecordVector &v = pd->records[RECORDS_IMPLIED_EQUALITY];
  if (capacity > 0 && verbose(zc)) {
    logMessage(zc, "      ->Resizing implied equality vector: %d -> %d\n", v.capacity, capacity);
  }
  v.itemBytes = sizeof(ImpliedEquality);
  // At least one item is requested even for capacity 0, while the stored capacity remains 0. The
  // factors are widened first so that the product is formed in 64 bits.
  allocBytes(zc, &v.items, static_cast<uint64_t>(v.itemBytes) * static_cast<uint64_t>(std::max(capacity, 1)));
  v.capacity = capacity;
  v.count = std::min(v.count, capacity);
}
