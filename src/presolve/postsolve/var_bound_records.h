// Records of the strengthened variable bounds (operation 9): which row
// implied which bound, so that the postsolve can hand the multiplier of an
// implied bound back to the row.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct VarBoundRecord {
  int32_t var;
  int32_t side;  // -1 lower bound, 1 upper bound
  int32_t row;   // the row that implied the bound
  double coef;   // coefficient of var in row
  double bound;
  int32_t snapshot;  // the row's live entries at the deduction, -1 for none
};

// Reallocates the record vector to the capacity.
void resizeVarBoundRecords(ZV_context *zc, PresolveData *pd, int32_t capacity);
void freeVarBoundRecords(PresolveRecordVector *records);
// Moves the part of the bound multiplier of the record's variable that the
// implied bound carries to the row, and takes the row's other terms out of
// their bound multipliers. lambda: app_m row multipliers, then app_n bound
// multipliers.
void postsolveVarBound(ZV_context *zc, PresolveData *pd, const VarBoundRecord *rec, double *lambda);
