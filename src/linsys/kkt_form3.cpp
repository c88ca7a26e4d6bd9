// Variable block of the form-3 KKT system. The sum H + A_E^T D A_E comes
// from the sparse matrix sum, whose entries follow the same order in its
// pattern and value calls; each variable row holds the diagonal when the sum
// has none, its sum entries, then its Jacobian entries.
#include "linsys/kkt_form3.h"

#include <algorithm>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_add.h"
#include "linalg/sparse_ata.h"
#include "linalg/work_array.h"

namespace {

// The Hessian entries grouped by their upper-triangle row min(r, c), as the
// sparse sum takes them; source[p] is the presolved entry placed at p.
struct GroupedHessian {
  // Zero-based indices with rows[p] <= cols[p], whichever triangle the presolved entry came from.
  WorkArray<int32_t> rows, cols;
  WorkArray<int64_t> source;
  int64_t count;
  explicit GroupedHessian(ZV_context *zc)
      : rows(zc, zc->pre_nnzH), cols(zc, zc->pre_nnzH), source(zc, zc->pre_nnzH), count(zc->pre_nnzH) {
    WorkArray<int64_t> start(zc, int64_t{zc->pre_n} + 1);
    // Counting one slot higher makes start[i] the first place of row i after the running sum.
    // Smaller indices 0, 1, 0 with n = 3 give starts 0, 2, 3, 3.
    for (int64_t k = 0; k < count; ++k) ++start[std::min(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]) + 1];
    for (int32_t i = 0; i < zc->pre_n; ++i) start[i + 1] += start[i];
    for (int64_t k = 0; k < count; ++k) {
      const int32_t r = zc->pre_hessIndexVars1[k], c = zc->pre_hessIndexVars2[k];
      // Taking the slot and advancing it keeps entries of one row in their presolved order. In the
      // example above, entries 0, 1, 2 go to places 0, 2, 1.
      const int64_t p = start[std::min(r, c)]++;
      rows[p] = std::min(r, c);
      cols[p] = std::max(r, c);
      source[p] = k;
    }
  }
};

// Structure of the sum without values. It must be given the same operands in the same order as the
// value call in assembleKktForm3Block, so that entry p means the same in both; n must be the exact
// entry count.
struct SumPattern {
  WorkArray<int32_t> rows, cols;
  int64_t count;
  SumPattern(ZV_context *zc, const GroupedHessian &h, int64_t n) : rows(zc, n), cols(zc, n), count(n) {
    const BarrierState *bs = zc->barrierState;
    sparseAdd(zc, 0, bs->numVars, h.count, h.rows.data(), h.cols.data(), nullptr, bs->ataNnz, bs->ataRows, bs->ataCols,
              nullptr, n, rows.data(), cols.data(), nullptr);
  }
};

int64_t sumCount(ZV_context *zc, const GroupedHessian &h) {
  const BarrierState *bs = zc->barrierState;
  int64_t count = 0;
  sparseAddCount(zc, bs->numVars, h.count, h.rows.data(), h.cols.data(), bs->ataNnz, bs->ataRows, bs->ataCols, &count);
  return count;
}

}  // namespace

// First pass: adds each variable row's block size to rowFill and keeps the row starts of the sum
// for the later passes.
void countKktForm3Block(ZV_context *zc, LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  const int32_t nv = bs->numVars;
  allocInts(zc, &bs->kktForm3SumStart, static_cast<uint64_t>(nv) + 1);
  allocInts(zc, &bs->kktForm3NoDiag, static_cast<uint64_t>(nv));
  allocInts(zc, &bs->kktForm3RowTail, static_cast<uint64_t>(nv));
  const GroupedHessian h(zc);
  const SumPattern sum(zc, h, sumCount(zc, h));
  std::fill(bs->kktForm3SumStart, bs->kktForm3SumStart + nv + 1, 0);
  // Each row counts as lacking a diagonal until the scan below meets one.
  std::fill(bs->kktForm3NoDiag, bs->kktForm3NoDiag + nv, 1);
  for (int64_t p = 0; p < sum.count; ++p) {
    ++bs->kktForm3SumStart[sum.rows[p] + 1];
    if (sum.rows[p] == sum.cols[p]) bs->kktForm3NoDiag[sum.rows[p]] = 0;
  }
  for (int32_t i = 0; i < nv; ++i) {
    // Must come before the running sum, while slot i + 1 still holds the plain count of row i.
    // Counts 2, 0, 3 become starts 0, 2, 2, 5.
    kkt->rowFill[i] += bs->kktForm3NoDiag[i] + bs->kktForm3SumStart[i + 1];
    bs->kktForm3SumStart[i + 1] += bs->kktForm3SumStart[i];
  }
}

void placeKktForm3Block(ZV_context *zc, LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  const GroupedHessian h(zc);
  const SumPattern sum(zc, h, bs->kktForm3SumStart[bs->numVars]);
  auto place = [&](int32_t row, int32_t col) {
    // rowStart counts from 0 at this stage but from 1 when assembleKktForm3Block reads it. So p is
    // zero-based, as kktDiagPos needs, while the stored column and row indices are one-based.
    const int64_t p = kkt->rowStart[row] + kkt->rowFill[row]++;
    if (kkt->colIndex64 != nullptr) {
      kkt->colIndex64[p] = col + 1;
    } else {
      kkt->colIndex[p] = col + 1;
    }
    if (kkt->rowIndex != nullptr) kkt->rowIndex[p] = row + 1;
    if (col == row) bs->kktDiagPos[row] = p;
  };
  for (int32_t i = 0; i < bs->numVars; ++i) {
    // The added diagonal goes first in its row; assembleKktForm3Block shifts the values by one
    // place to match.
    if (bs->kktForm3NoDiag[i] != 0) place(i, i);
    for (int64_t q = bs->kktForm3SumStart[i]; q < bs->kktForm3SumStart[i + 1]; ++q) place(i, sum.cols[q]);
  }
}

void finishKktForm3Counts(ZV_context *zc, const LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  for (int32_t i = 0; i < bs->numVars; ++i) {
    // What rowFill holds beyond this block are the entries that follow it. A row of 7 with an
    // added diagonal and 4 sum entries has a tail of 2. The counts must be complete when this
    // runs.
    const int32_t block = bs->kktForm3NoDiag[i] + bs->kktForm3SumStart[i + 1] - bs->kktForm3SumStart[i];
    bs->kktForm3RowTail[i] = kkt->rowFill[i] - block;
  }
}

// Refreshes the weights and values of the eliminated rows and computes A_E^T D A_E into ataValues.
// elimScale keeps the same weights for condensing and expanding vectors.
void formElimProduct(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  LinsysData *kkt = &zc->linsysData[LINSYS_KKT];
  const int32_t boundRows = bs->numConRows + bs->numFixed;
  WorkArray<double> d(zc, bs->numElimRows);
  for (int32_t c = bs->numEqRows; c < bs->numDual; ++c) {
    if (bs->rowEliminated[c] == 0) continue;
    const bool bound = c >= boundRows;
    // Slacks lie in x as inequality, cone, then bound slacks, so a bound row has to skip the cone
    // part.
    const int32_t slack = bound ? bs->numIneqRows + bs->cones.coneDim + (c - boundRows) : c - bs->numEqRows;
    const double value = bs->lambda[c] / bs->x[bs->numVars + slack];
    // With the bound rows last, both cases come to c - numEqRows, the slot that condensing reads.
    const int32_t slot = bound ? bs->numDual - bs->numEqRows - bs->numBoundRows + (c - boundRows) : c - bs->numEqRows;
    kkt->elimScale[slot] = value;
    // rowShift counts the eliminated rows up to and including c. If rows 1 and 3 of four are
    // eliminated, it is 0, 1, 1, 2, and their weights go to d[0] and d[1].
    d[bs->rowShift[c] - 1] = value;
  }
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    // A negative position marks a Jacobian entry outside the eliminated rows.
    if (bs->elimEntryPos[k] >= 0) bs->elimValues[bs->elimEntryPos[k]] = bs->jacValues[k];
  }
  WorkArray<int64_t> cols64(zc, bs->elimJacNnz);
  for (int64_t p = 0; p < bs->elimJacNnz; ++p) cols64[p] = bs->elimCols[p];
  const int rc = sparseAtA(zc, 1, bs->numElimRows, bs->numVars, bs->elimJacNnz, bs->elimValues, bs->elimRowStart,
                           nullptr, cols64.data(), d.data(), nullptr, nullptr, nullptr, bs->ataValues);
  if (rc == 1) reportOutOfMemory(zc);
}

void assembleKktForm3Block(ZV_context *zc, LinsysData *kkt) {
  BarrierState *bs = zc->barrierState;
  // Has to run first, because the sum below reads the ataValues it fills.
  formElimProduct(zc);
  const GroupedHessian h(zc);
  WorkArray<double> hessValues(zc, h.count);
  // Brings the Hessian values into the grouped order through source, matching h.rows and h.cols.
  for (int64_t p = 0; p < h.count; ++p) hessValues[p] = zc->pre_hess[h.source[p]];
  const int64_t total = bs->kktForm3SumStart[bs->numVars];
  WorkArray<int32_t> rows(zc, total), cols(zc, total);
  // Writes the sum without gaps at the front of kkt->values; the loop below spreads it out to the
  // final row positions.
  sparseAdd(zc, 1, bs->numVars, h.count, h.rows.data(), h.cols.data(), hessValues.data(), bs->ataNnz, bs->ataRows,
            bs->ataCols, bs->ataValues, total, rows.data(), cols.data(), kkt->values);
  // Works from the last row to the first because a row's target never starts before its source, so
  // rows still waiting are not overwritten. With sum counts 2 and 1, a Jacobian entry in row 0 and
  // an added diagonal in row 1, the value at 2 moves to 4 and the diagonal goes to 3.
  for (int32_t i = bs->numVars - 1; i >= 0; --i) {
    const int64_t from = bs->kktForm3SumStart[i], entries = bs->kktForm3SumStart[i + 1] - from;
    const int64_t first = kkt->rowStart[i] - 1;
    std::copy_backward(kkt->values + from, kkt->values + from + entries,
                       kkt->values + first + bs->kktForm3NoDiag[i] + entries);
    if (bs->kktForm3NoDiag[i] != 0) {
      // Neither the Hessian nor the product has an entry here, so the shift is the whole diagonal
      // value.
      kkt->values[first] = bs->hessShift;
    } else {
      // Must follow the copy, which has just put the summed diagonal at this position.
      kkt->values[bs->kktDiagPos[i]] += bs->hessShift;
    }
    // Leaves the row's fill just behind the block, where the entries written next continue.
    kkt->rowFill[i] = static_cast<int32_t>(bs->kktForm3NoDiag[i] + entries);
  }
}
