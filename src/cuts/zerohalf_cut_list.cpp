// Appends a zero-half cut to a search's list unless an equal cut is there.
#include "cuts/zerohalf_cut_list.h"

#include <algorithm>

namespace {

constexpr char kSenseLess = 'L';

// Counts, right-hand side and sense are compared first, so entries are read only for equal
// lengths. Comparing position by position suffices because both cuts list their columns ascending.
bool equalsListed(const ZEROHALFcutList &list, int32_t k, const ZEROHALFworkRow &work) {
  if (list.nnz[k] != work.cutNnz || list.rhs[k] != work.cutRhs || list.sense[k] != kSenseLess) return false;
  const int32_t *cols = list.cols.data() + list.start[k];
  const int32_t *coefs = list.coefs.data() + list.start[k];
  return std::equal(cols, cols + work.cutNnz, work.cutCols.data()) &&
         std::equal(coefs, coefs + work.cutNnz, work.cutCoefs.data());
}

}  // namespace

int ZEROHALFinsertCut(ZV_context *ctx, ZEROHALFcutList *list, const ZEROHALFworkRow &work, double violation,
                      int32_t numRows, const int32_t rows[]) {
  // The per-cut arrays have kZhMaxCuts fixed slots, so a full list must be turned away before slot
  // k is written.
  if (list->full()) return 0;
  for (int32_t k = 0; k < list->count; ++k) {
    if (equalsListed(*list, k, work)) return 0;
  }
  const int32_t k = list->count;
  // Growth may move the arrays, so it precedes the copies. With size 16, 14 entries used and 5
  // new, 19 are needed and the size doubles to 32.
  list->cols.reserve(ctx, list->entries + work.cutNnz);
  list->coefs.reserve(ctx, list->entries + work.cutNnz);
  list->rows.reserve(ctx, list->rowEntries + numRows);
  list->start[k] = list->entries;
  list->nnz[k] = work.cutNnz;
  list->rhs[k] = work.cutRhs;
  list->sense[k] = kSenseLess;
  list->violation[k] = violation;
  std::copy_n(work.cutCols.data(), work.cutNnz, list->cols.data() + list->entries);
  std::copy_n(work.cutCoefs.data(), work.cutNnz, list->coefs.data() + list->entries);
  list->entries += work.cutNnz;
  list->rowStart[k] = list->rowEntries;
  list->rowCount[k] = numRows;
  std::copy_n(rows, numRows, list->rows.data() + list->rowEntries);
  list->rowEntries += numRows;
  // Raised last, so a failed reserve leaves the list as it was.
  list->count = k + 1;
  return 1;
}
