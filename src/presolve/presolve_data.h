// The presolve state of one context: the operation stack that the point
// expansion, the solution unscaling and the postsolve replay from the top
// down, one record vector per technique, the counts the pass loop and the
// summaries read, the error record that ZV_get_presolve_error reports, and
// the working part of one presolve (the two copies of the linear Jacobian,
// the non-constant pattern, room requests, row marks, row activities and
// the propagation queue), which is released at the end of every presolve.
#pragma once

#include <cstdint>

#include "context/context.h"

struct CompressedMatrix;
struct RowSnapshotStore;

// Kinds of reduction on the operation stack (4, 6, 8, 10 and 11 are unused).
enum PresolveOpType : int32_t {
  PRESOLVE_OP_FIXED_VAR = 1,
  PRESOLVE_OP_SINGLETON_CON = 2,
  PRESOLVE_OP_FORCING_CON = 3,
  PRESOLVE_OP_SINGLETON_VAR = 5,
  PRESOLVE_OP_COMP_SINGLETON = 7,
  PRESOLVE_OP_VAR_BOUND = 9,
  PRESOLVE_OP_IMPLIED_COMP = 12,
  PRESOLVE_OP_SIMPLE_SUBST = 13,
  PRESOLVE_OP_SUBST = 14,
  PRESOLVE_OP_IMPLIED_EQUALITY = 15,
  PRESOLVE_OP_FIXED_SIDE = 16,  // an inequality fixed at one side
};

// One reduction: its place on the stack, its kind and the position of its
// record in that kind's record vector.
struct PresolveOp {
  int32_t id;
  int32_t type;
  int32_t typeIndex;
};

struct PresolveOpStack {
  ZV_context *owner;
  PresolveOp *entries;
  int32_t capacity;
  int32_t top;  // index of the last entry, -1 when empty
};

// Components of the error record.
enum PresolveErrorComponent : int32_t {
  PRESOLVE_ERR_NONE = 0,
  PRESOLVE_ERR_VARIABLE = 1,
  PRESOLVE_ERR_CONSTRAINT = 3,
};

// The record vectors, one per technique.
enum PresolveRecordKind : int32_t {
  RECORDS_FIXED_VAR,
  RECORDS_SINGLETON_CON,
  RECORDS_FORCING,
  RECORDS_DOUBLETON,
  RECORDS_SINGLETON_VAR,
  RECORDS_VAR_BOUND,
  RECORDS_REDUNDANT,
  RECORDS_IMPLIED_COMP,
  RECORDS_SIMPLE_SUBST,
  RECORDS_SUBST,
  RECORDS_IMPLIED_EQUALITY,
  RECORDS_FIXED_SIDE,
  PRESOLVE_RECORD_KINDS
};

// A growable vector of records of itemBytes bytes each; items NULL when the
// vector does not exist.
struct PresolveRecordVector {
  void *items;
  int32_t count;
  int32_t capacity;
  int64_t itemBytes;
};

// Activity bounds of one row; valid bit 0: minimum current, bit 1: maximum.
struct RowActivity {
  double minAct;
  double maxAct;
  int32_t minInfVar;
  int32_t maxInfVar;
  int16_t valid;
};

// Why a row is on the propagation queue (0 when it is not).
enum PresolveQueueReason : char {
  QUEUED_BOUND = 1,
  QUEUED_SIDE = 2,
  QUEUED_COEF = 4,
};

struct PresolveData {
  PresolveRecordVector records[PRESOLVE_RECORD_KINDS];
  PresolveOpStack *opStack;
  RowSnapshotStore *snapshots;
  int32_t passIndex;
  int32_t singletonConsRemoved;  // with or without a record
  int32_t coefStrengthenings;
  int32_t parallelIneqPairs;
  int32_t ineqEqPairs;
  int32_t dualFixedVars;
  int32_t opsTotal;
  int32_t errComponent;
  int32_t errIndex;  // -1 when none
  int32_t errCode;
  double errViolation;
  // 1 when the reductions are recorded for the postsolve (not in a MIP
  // context, a node sub-context or a node sub-problem clone).
  int32_t recordOps;
  // Reject counts of the substitutions and the bound counts of the bound
  // strengthening; all but increasedViolation restart at every pass.
  int32_t noImpliedFree;
  int32_t tooLargeFillin;
  int32_t increasedViolation;
  int32_t redundantBounds;
  int32_t tightenedBounds;
  int32_t dualFixedIneqs;
  double objConstant;
  double *objCoefs;  // app_n
  // The model's own linear objective coefficients (app_n, working part):
  // objCoefs less these is what the eliminations added.
  double *modelObjCoefs;
  // The linear Jacobian row-wise (app_m lines over app_n) with values and
  // column-wise; the pattern of the entries that are not constant, both ways.
  CompressedMatrix *rowMatrix;
  CompressedMatrix *colMatrix;
  CompressedMatrix *nlRowPattern;
  CompressedMatrix *nlColPattern;
  int32_t *colRoomRequests;
  int32_t *rowRoomRequests;
  int32_t *rowModified;  // app_m: 1 once a substitution changed the row
  RowActivity *activities;
  char *queueFlags;  // app_m
  int32_t *queueRows;
  int32_t queueTop;
};

// A sub-context of the mixed-integer search (a node sub-problem). The solve
// entry's subproblemMode 1, which every solve of the ZV_ interface sets, is
// not one.
inline bool mixedIntegerSubcontext(const ZV_context *zc) {
  return zc->subproblemMode == 2 || zc->isNodeSubproblem != 0;
}

// A variable of a complementarity pair.
inline bool complementarityPaired(const ZV_context *zc, int32_t j) {
  return zc->app_ncc > 0 && zc->app_ccPartner != nullptr && zc->app_ccPartner[j] >= 0;
}

inline int32_t recordCount(const PresolveData *pd, PresolveRecordKind kind) { return pd->records[kind].count; }

// Clears the error record: no component, index -1, code 0, violation 0.
void clearPresolveError(PresolveData *pd);

// A fresh presolve data, stored as the context's presolveData (an older one
// must have been freed): empty stack of min(2 (n + m), 1000) entries, empty
// record vectors, the objective's linear part and constant, the linear
// Jacobian both ways (spare room per row when substitutions are on) and the
// non-constant pattern; also a fresh empty presolveLinearTerms record.
PresolveData *newPresolveData(ZV_context *zc);
// Frees everything the data holds and the block; NULL does nothing.
void freePresolveData(ZV_context *zc, PresolveData *pd);
// Frees the working part (matrices, room requests, row marks, activities,
// queue); the stack, records, counts, objective and error record stay.
void releasePresolveWork(PresolveData *pd);
// Gives the destination a copy of the source's presolve data (nothing when
// the source has none): counts, stack (with room for min(2 (n + m), 1000)
// more entries of the destination's sizes), snapshots, records and
// recordOps, a clear error record, and the linear rows and objective of the
// source's presolved problem mapped back to application indices.
void copyPresolveData(ZV_context *destination, ZV_context *source);

// 0 on success, -2 without a stack, -1 when it stays full. The stack grows
// by 1000 entries at a time.
int pushPresolveOp(PresolveOpStack *stack, int32_t type, int32_t typeIndex);

// Room for one more record of the kind: a full vector grows to max(1,
// min(2 capacity, limit)) records (at least one more), logging resizeFormat
// with the old and new capacity at presolve_dbg 2. Returns the free slot.
void *reserveRecord(ZV_context *zc, PresolveData *pd, PresolveRecordKind kind, int32_t limit,
                    const char *resizeFormat);
// Pushes an operation of `type` naming the record written into the free
// slot; the count grows only when the push succeeds. 0 or the push's code.
int commitRecord(PresolveData *pd, PresolveRecordKind kind, int32_t type);
template <typename T>
T &recordAt(const PresolveData *pd, PresolveRecordKind kind, int32_t index) {
  return static_cast<T *>(pd->records[kind].items)[index];
}

// Marks the bounds of the line's variables (other than skipVar) that
// entered an activity (bndUsed 1 lower, 2 upper) as used. With a slot: a
// slot holding j >= 0 marks only j and then holds -2; -2 does nothing;
// another negative value receives skipVar and the line is marked.
void markRowBoundsUsed(ZV_context *zc, const CompressedMatrix *matrix, int32_t line, int32_t skipVar,
                       const int32_t *bndUsed, int32_t *slot);

// Extra slots for a line of the column (row) matrix at the next rebuild.
void requestColumnRoom(ZV_context *zc, PresolveData *pd, int32_t column, int32_t extra);
void requestRowRoom(ZV_context *zc, PresolveData *pd, int32_t row, int32_t extra);
// 1 when nothing was requested; otherwise rebuilds the requested matrices
// with their room and returns 0.
int applyRoomRequests(ZV_context *zc, PresolveData *pd);

// The propagation queue with every live row, and the row activities in lazy
// mode (nothing current); nothing when the queue exists already.
void initPropagationQueue(ZV_context *zc, PresolveData *pd);

// In a warm-started node context: the linear rows of the constraints added
// since the last solve appended to the row matrix, the column copy rebuilt.
void updatePresolveRowMatrix(ZV_context *zc);
