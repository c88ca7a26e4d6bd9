// Records of the column singletons substituted out through their row
// (operation 5) and of the complementarity singletons of doubleton
// equalities (operation 7), and the doubleton records, which no pass fills.
// A singleton record owns its copy of the row.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"

struct SingletonVarRecord {
  int32_t cIndex;     // the row used for the substitution
  int32_t xIndex;     // the removed variable
  double xObjCoef;    // its presolved linear objective coefficient
  double xJacCoef;    // its coefficient in the row
  double rhs;         // the side the row is taken at
  int32_t doubleton;  // always -1
  SparseRow row;      // the row's other live entries at the removal
};

struct DoubletonRecord {
  int32_t cIndex;
  int32_t xIndexSing;
  int32_t xIndexOther;
  int32_t bndInfo;
  double otherLo, otherUp;
  double singCoef;
};
static_assert(sizeof(DoubletonRecord) == 40, "a doubleton record is 40 bytes");

// Room for one more singleton record: max(1, min(2 capacity, app_n, app_m)).
SingletonVarRecord *reserveSingletonVarRecord(ZV_context *zc, PresolveData *pd);
// Appends rec (which gives its row to the vector) and pushes an operation
// of the type; the count grows only when the push succeeds, else the row
// is freed. 0 or the push's code.
int appendSingletonVarRecord(ZV_context *zc, PresolveData *pd, const SingletonVarRecord &rec, int32_t opType);
// Reallocates the vectors to the capacity (not below their counts).
void resizeSingletonVarRecords(ZV_context *zc, PresolveData *pd, int32_t capacity);
void resizeDoubletonRecords(ZV_context *zc, PresolveData *pd, int32_t capacity);
// Frees the row of every record, then the vector.
void freeSingletonVarRecords(PresolveRecordVector *records);
void freeDoubletonRecords(PresolveRecordVector *records);
// Gives every copied record (count of them in `to`) a row of its own.
void copySingletonVarRows(ZV_context *zc, PresolveRecordVector *to);
