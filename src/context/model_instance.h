// The model built through the ZV_ interface: the term stores, the callback
// records and the merged Jacobian, residual-Jacobian and Hessian coordinate
// lists that collect the entries of every source, each tagged with its
// TermSource.
//
// A list is open (state 0 or 3) while the host builds: entries in append
// order, each with its tag, no positions. Finalisation (model_finalize.h)
// sorts it, gives each entry its position in the application value array and
// keeps only the store-owned prefix (state 2); the stores then view that
// prefix. Every builder reopens a list before appending to it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/context.h"

struct EvalCallback;
struct L2NormStructure;
struct LinearStore;
struct QuadraticStore;
struct ExpConeData;

enum TermSource : int32_t {
  TERM_NONE = 0,
  TERM_LINEAR = 1,
  TERM_QUADRATIC = 2,
  TERM_CALLBACK = 3,
};

enum ListState : char {
  LIST_OPEN = 0,
  LIST_FINALIZING = 1,
  LIST_FINALIZED = 2,
  LIST_REOPENED = 3,
};

struct ModelInstance {
  ZV_context *context;
  EvalCallback **callbacks;
  L2NormStructure **l2Norms;
  LinearStore *linear;
  QuadraticStore *quadratic;
  ExpConeData *cbfExpCones;
  int32_t varsAdded;
  int32_t consAdded;
  int32_t objAdded;
  int32_t rsdsAdded;
  int32_t nVars;
  int32_t nCons;
  int32_t nRsds;
  int32_t nL2Norms;
  int32_t nCallbacks;
  int32_t nCallbacksAtSolve;
  // Callbacks whose entries a finalised list gave up (set by each list
  // finalisation; a solve that fails before its end does not commit).
  int32_t nCallbacksInLists;
  int32_t fdGradientKinds;
  int32_t anyExactGradient;
  int32_t conLinearAdded;
  int32_t objLinearAdded;
  int32_t conQuadraticAdded;
  int32_t objQuadraticAdded;
  double *cste;
  double *csteToAdd;
  int32_t *csteToClear;
  int64_t objGradNnz;
  char *naObjTypes;
  double *daConConstantsAdd;
  int32_t *baConConstantsDel;

  // Jacobian list: (constraint, variable) entries.
  char jacState;
  int64_t nCJacNnz;
  int64_t nCJacNnzPrev;
  int64_t nJacRowCols;  // allocated lengths of the arrays below
  int64_t nJacVals;
  int64_t nJacIndex;
  int64_t nJacTypes;
  int32_t *naCJacRows;
  int32_t *naCJacCols;
  double *daCJacVals;
  int64_t *naCJacIndex;
  int32_t *naCJacTypes;

  // Residual-Jacobian list of a least-squares model (exact lengths). Residual
  // structure is fixed once solved, so the list is finalised once (rsdState 2).
  char rsdState;
  int64_t nRJacNnz;
  int64_t nRJacNnzPrev;
  int32_t *naRJacRows;
  int32_t *naRJacCols;
  double *daRJacVals;
  int64_t *naRJacIndex;
  int32_t *naRJacTypes;

  // Hessian list: (first <= second variable) entries.
  char hessState;
  int64_t nHessNnz;
  int64_t nHessNnzPrev;
  int64_t nHessRowCols;  // allocated lengths of the arrays below
  int64_t nHessVals;
  int64_t nHessIndex;
  int64_t nHessTypes;
  int32_t *naHessRows;
  int32_t *naHessCols;
  double *daHessVals;
  int64_t *naHessIndex;
  char *naHessTypes;
  int32_t *naHessObjConIndex;  // -1 objective, constraint index, app_m for a callback
};

// Plain zero-filled allocation of a model record: NULL when memory is short
// (the typed allocators are not used because creation reports its own failure).
void *allocModelRecord(size_t bytes);

// Creates the model of a context and stores it in zc->model; NULL (after the
// out-of-memory line through `puts`, or on standard output) when memory is short.
ModelInstance *newModelInstance(ZV_context *zc, ZvPutsRoutine puts, void *userParams);
// Releases the model and everything it owns; NULL does nothing.
void freeModelInstance(ModelInstance *model);

// Turn a finalised list (state 2) back into an open one (state 3) holding all
// entries of the stores and callbacks again; no-ops in any other state. A
// builder makes the room first (model_growth.h), so that reopening then
// allocates nothing.
void reopenJacobianPattern(ZV_context *zc, ModelInstance *model);
void reopenHessianPattern(ZV_context *zc, ModelInstance *model);

// (*starts)[i] .. (*starts)[i + 1]: the range of row i among `count` entries
// listed by row, for rows 0 .. nRows - 1.
void buildRowStarts(ZV_context *zc, int64_t **starts, int32_t nRows, int64_t count, const int32_t *rows);

// Copy entry `from` of an open list, with its tag, to place `to`.
void moveJacobianEntry(ModelInstance *model, int64_t from, int64_t to);
void moveHessianEntry(ModelInstance *model, int64_t from, int64_t to);

// Grow the open lists to hold `count` entries, keeping their contents and
// recording the new allocated lengths.
void growJacobianList(ZV_context *zc, ModelInstance *model, int64_t count);
void growHessianList(ZV_context *zc, ModelInstance *model, int64_t count);
void growResidualList(ZV_context *zc, ModelInstance *model, int64_t count);
