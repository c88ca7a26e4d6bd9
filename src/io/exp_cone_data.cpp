#include "io/exp_cone_data.h"

#include <cstdlib>

#include "context/alloc.h"

void freeExpConeRecord(ExpConeData *record) {
  if (record == nullptr) return;
  freeInts(&record->cons);
  freeInts(&record->firstVars);
  freeInts(&record->dualFlags);
  std::free(record);
}
