// Rows eliminated by linear-system form 3: every bound row, and the general
// inequality rows with at most max(100.1, min(0.1 numVars, 1.2 x average))
// Jacobian entries (slack entries not counted), so that A_E^T A_E stays
// sparse. Outcome: 0, or the failing result of the A_E^T A_E pattern.
#include "interior/direct/form3_elimination.h"

#include <algorithm>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_ata.h"
#include "linalg/sparse_convert.h"
#include "linalg/work_array.h"

namespace {

constexpr double kMinRowLimit = 100.1;
constexpr double kVarsFraction = 0.1;
constexpr double kAverageFactor = 1.2;

// Inequality rows sit directly behind the equality rows, as a half-open range.
bool isIneqRow(const BarrierState *bs, int32_t r) { return r >= bs->numEqRows && r < bs->numEqRows + bs->numIneqRows; }

// rowShift[r] ends up as the number of eliminated rows up to and including r. Flags 0, 1, 1 give
// shifts 0, 1, 2, so an eliminated row has index rowShift[r] - 1 in A_E.
void markRows(ZV_context *zc, BarrierState *bs) {
  const int32_t rows = bs->numDual;
  allocInts(zc, &bs->rowEliminated, static_cast<uint64_t>(rows));
  allocInts(zc, &bs->rowShift, static_cast<uint64_t>(rows));
  std::fill(bs->rowEliminated, bs->rowEliminated + rows, 0);
  WorkArray<int64_t> count(zc, rows);
  int64_t ineqEntries = 0;
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    if (bs->jacCol[k] >= bs->numVars) continue;
    ++count[bs->jacRow[k]];
    if (isIneqRow(bs, bs->jacRow[k])) ++ineqEntries;
  }
  // Without inequality rows the average is set to 0, which avoids a division by zero.
  const double average = bs->numIneqRows > 0 ? static_cast<double>(ineqEntries) / bs->numIneqRows : 0.0;
  // With 5000 variables and an average of 200 the limit is min(500, 240) = 240. With 500 variables
  // the inner minimum is at most 50 and the floor of 100.1 applies, so rows of up to 100 entries
  // pass in every model.
  const double limit = std::max(kMinRowLimit, std::min(kVarsFraction * bs->numVars, kAverageFactor * average));
  for (int32_t r = bs->numEqRows; r < bs->numEqRows + bs->numIneqRows; ++r) {
    if (static_cast<double>(count[r]) <= limit) bs->rowEliminated[r] = 1;
  }
  // No entry count is asked here: these rows are marked whatever their length.
  for (int32_t r = bs->numConRows + bs->numFixed; r < rows; ++r) bs->rowEliminated[r] = 1;
  bs->numElimRows = 0;
  bs->elimJacNnz = 0;
  for (int32_t r = 0; r < rows; ++r) {
    if (bs->rowEliminated[r] != 0) {
      ++bs->numElimRows;
      // This sum must match the entries buildEliminatedJacobian collects, because it sizes the
      // work arrays there. Both skip columns from numVars on.
      bs->elimJacNnz += count[r];
    }
    bs->rowShift[r] = bs->numElimRows;
  }
}

// A_E in compressed rows (ascending columns) and the position of each
// barrier Jacobian entry in it.
void buildEliminatedJacobian(ZV_context *zc, BarrierState *bs) {
  const int64_t e = bs->elimJacNnz;
  WorkArray<int64_t> rows(zc, e), cols(zc, e), perm(zc, e), source(zc, e);
  int64_t next = 0;
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t r = bs->jacRow[k];
    if (bs->jacCol[k] >= bs->numVars || bs->rowEliminated[r] == 0) continue;
    rows[next] = bs->rowShift[r] - 1;
    cols[next] = bs->jacCol[k];
    source[next] = k;
    ++next;
  }
  allocInt64s(zc, &bs->elimRowStart, static_cast<uint64_t>(bs->numElimRows) + 1);
  allocInts(zc, &bs->elimCols, static_cast<uint64_t>(e));
  allocDoubles(zc, &bs->elimValues, static_cast<uint64_t>(e));
  allocInt64s(zc, &bs->elimEntryPos, static_cast<uint64_t>(bs->jacNnz));
  // Entries that stay at -1 have no place in A_E: their row is kept or their column is not a
  // variable.
  std::fill(bs->elimEntryPos, bs->elimEntryPos + bs->jacNnz, int64_t{-1});
  int64_t stored = 0;
  cooToCsr(zc, 1, 0, bs->numElimRows, bs->numVars, e, rows.data(), cols.data(), &stored, bs->elimRowStart, bs->elimCols,
           perm.data());
  // perm leads from a sorted position to the collected entry, and source from there to the barrier
  // Jacobian. With source = {4, 7} and perm = {1, 0}, entry 7 gets position 0 and entry 4 position
  // 1.
  for (int64_t p = 0; p < e; ++p) bs->elimEntryPos[source[perm[p]]] = p;
}

// Works in two passes: the first product call only counts the entries, which sizes the arrays the
// second one fills with rows and columns.
int buildAtAPattern(ZV_context *zc, BarrierState *bs) {
  const int64_t e = bs->elimJacNnz;
  WorkArray<int64_t> cols64(zc, e);
  for (int64_t p = 0; p < e; ++p) cols64[p] = bs->elimCols[p];
  int64_t count = 0;
  int rc = sparseAtAPattern(zc, bs->numElimRows, bs->numVars, e, bs->elimRowStart, nullptr, cols64.data(), &count);
  if (rc != 0) return rc;
  bs->ataNnz = count;
  allocInts(zc, &bs->ataRows, static_cast<uint64_t>(count));
  allocInts(zc, &bs->ataCols, static_cast<uint64_t>(count));
  allocDoubles(zc, &bs->ataValues, static_cast<uint64_t>(count));
  rc = sparseAtA(zc, 0, bs->numElimRows, bs->numVars, e, bs->elimValues, bs->elimRowStart, nullptr, cols64.data(),
                 nullptr, nullptr, bs->ataRows, bs->ataCols, nullptr);
  if (rc != 0) return rc;
  bs->ataDiagCount = 0;
  // The diagonal is counted, not taken as numVars, since a variable that occurs in no eliminated
  // row has an empty column in A_E.
  for (int64_t k = 0; k < count; ++k) {
    if (bs->ataRows[k] == bs->ataCols[k]) ++bs->ataDiagCount;
  }
  return 0;
}

}  // namespace

int buildForm3Elimination(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->ataNnz = 0;
  bs->ataDiagCount = 0;
  // The order is fixed: the marks and counts size A_E, and the pattern is built from the rows and
  // columns of A_E.
  markRows(zc, bs);
  buildEliminatedJacobian(zc, bs);
  const int rc = buildAtAPattern(zc, bs);
  // Only result 1 is reported here; other failures reach the caller through the return value
  // alone.
  if (rc == 1) reportOutOfMemory(zc);
  return rc;
}
