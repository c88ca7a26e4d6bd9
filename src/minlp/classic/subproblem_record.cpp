/*
 * Releases a subproblem record together with its three pointer cells, but not the node or the row
 * stores those cells name.
 */
#include "minlp/classic/subproblem_record.h"

#include "context/alloc.h"

namespace {

template <typename T>
void freeCell(T **&cell) {
  void *raw = cell;
  freeBytes(&raw);
  cell = nullptr;
}

}  // namespace

void SUBrecordFree(MINLPsubproblem **record) {
  MINLPsubproblem *rec = *record;
  if (rec == nullptr) return;
  freeCell(rec->ppNode);
  freeCell(rec->ppLincons2);
  freeCell(rec->ppLincons);
  void *raw = rec;
  freeBytes(&raw);
  *record = nullptr;
}
