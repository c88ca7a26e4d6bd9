// Presolve keeps no record vectors yet: its data and the linear-term records
// are single blocks from the typed allocators, so releasing them is freeing
// the block.
#include "presolve/presolve_release.h"

#include "context/alloc.h"

void freePresolveData(ZV_context * /*zc*/, PresolveData *data) {
  void *block = data;
  freeBytes(&block);
}

void freePresolveLinearTerms(void **terms) { freeBytes(terms); }

void freeLinearTerms(void * /*record*/) {}
