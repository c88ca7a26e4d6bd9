// The zero-half separator's entry: parity system, odd-cycle search, tabu
// search when the first finds nothing, and the cuts copied into flat arrays.
// Returns 1 (cuts), 0 (none) or -1 (x* violates a row of the system).
#include "cuts/zerohalf_separate.h"

#include <algorithm>
#include <cstring>

#include "context/alloc.h"
#include "cuts/zerohalf_cut_list.h"
#include "cuts/zerohalf_odd_cycles.h"
#include "cuts/zerohalf_system.h"
#include "cuts/zerohalf_tabu_search.h"

namespace {

bool isSense(char s) { return s == 'L' || s == 'G' || s == 'E'; }

// Every row within the entries, on existing columns, of a known sense.
bool isWellFormed(const ZEROHALFilp &ilp) {
  // Negative counts are turned away first, so the loops and range checks below work with counts of
  // zero or more.
  if (ilp.rows < 0 || ilp.columns < 0 || ilp.nonzeros < 0) return false;
  for (int32_t i = 0; i < ilp.rows; ++i) {
    const int64_t first = ilp.rowStart[i];
    // The end may equal nonzeros: with 10 entries, a row of length 3 starting at 7 passes and one
    // of length 4 fails. The column loop reads colIndex only after this test has passed.
    if (!isSense(ilp.sense[i]) || ilp.rowLength[i] < 0 || first < 0 || first + ilp.rowLength[i] > ilp.nonzeros)
      return false;
    for (int64_t p = first; p < first + ilp.rowLength[i]; ++p) {
      if (ilp.colIndex[p] < 0 || ilp.colIndex[p] >= ilp.columns) return false;
    }
  }
  return true;
}

// Packs the cuts one after another whatever their positions in the list, so each start is the sum
// of the lengths before it: lengths 3, 2, 4 give starts 0, 3, 5.
void copyOut(ZV_context *ctx, const ZEROHALFcutList &list, ZEROHALFcuts *out) {
  const uint64_t cuts = static_cast<uint64_t>(list.count);
  // At least one entry is requested, so cuts without coefficients do not lead to a zero-size
  // allocation.
  const uint64_t entries = static_cast<uint64_t>(std::max<int64_t>(list.entries, 1));
  allocInt64s(ctx, &out->start, cuts);
  allocInts(ctx, &out->length, cuts);
  allocInts(ctx, &out->rhs, cuts);
  allocChars(ctx, &out->sense, cuts);
  allocInts(ctx, &out->cols, entries);
  allocInts(ctx, &out->coefs, entries);
  out->numCuts = list.count;
  out->numNonzeros = list.entries;
  int64_t position = 0;
  for (int32_t k = 0; k < list.count; ++k) {
    out->start[k] = position;
    out->length[k] = list.nnz[k];
    out->rhs[k] = list.rhs[k];
    out->sense[k] = list.sense[k];
    std::copy_n(list.cols.data() + list.start[k], list.nnz[k], out->cols + position);
    std::copy_n(list.coefs.data() + list.start[k], list.nnz[k], out->coefs + position);
    position += list.nnz[k];
  }
}

}  // namespace

void ZEROHALFcutsInit(ZEROHALFcuts *cuts) { std::memset(static_cast<void *>(cuts), 0, sizeof(ZEROHALFcuts)); }

// Also runs from ZEROHALFcutsOwner on a struct that is all zero, so the free functions have to
// accept null pointers here. The final reset leaves no stale pointers behind.
void ZEROHALFcutsFree(ZEROHALFcuts *cuts) {
  freeInt64s(&cuts->start);
  freeInts(&cuts->length);
  freeInts(&cuts->cols);
  freeInts(&cuts->coefs);
  freeInts(&cuts->rhs);
  freeChars(&cuts->sense);
  ZEROHALFcutsInit(cuts);
}

int ZEROHALFseparate(ZV_context *ctx, int32_t rows, int32_t columns, int64_t nonzeros, const int64_t rowStart[],
                     const int32_t rowLength[], const int32_t colIndex[], const int32_t coef[], const int32_t lower[],
                     const int32_t upper[], const int32_t rhs[], const char sense[], const double point[],
                     int32_t /*flag*/, ZEROHALFcuts *out) {
  // Positional initialization: the order must match the fields of ZEROHALFilp, and swapping
  // neighbours of one type, such as lower and upper, would still compile.
  const ZEROHALFilp ilp{rows, columns, nonzeros, rowStart, rowLength, colIndex, coef, lower, upper, rhs, sense, point};
  if (!isWellFormed(ilp)) return 0;
  // Declared outside the block below, so the cuts outlive the parity system, whose arrays are
  // released before the result is allocated.
  ZEROHALFcutList list;
  {
    ZEROHALFparitySystem system;
    if (ZEROHALFbuildParitySystem(ctx, ilp, &system) != 0) return -1;
    // No unfixed column has an odd coefficient, so both searches are skipped.
    if (system.nonzeros == 0) return 0;
    ZEROHALFoddCycleSearch(ctx, system, ilp, &list);
    if (list.count == 0) ZEROHALFtabuSearch(ctx, system, ilp, &list);
  }
  if (list.count == 0) return 0;
  ZEROHALFcutsOwner result;  // released unless handed over
  copyOut(ctx, list, &result.cuts);
  *out = result.cuts;
  // Both structs point to the same arrays at this moment; without this reset the owner's
  // destructor would free what the caller now holds.
  ZEROHALFcutsInit(&result.cuts);
  return 1;
}
