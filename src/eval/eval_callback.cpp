/*
 * Creates, copies, adjusts and frees the callback records of a model. A record's nId equals its
 * index in the model's list, and other code uses it to index per-callback arrays. The list owns
 * its records and each record owns its index arrays, while the routine pointers and userParams are
 * merely held. The shift and grow routines keep the stored places and per-variable arrays in step
 * when the model changes.
 */
#include "eval/eval_callback.h"

#include <cstdlib>

#include "context/alloc.h"
#include "context/array_copy.h"
#include "context/linear_store.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"

EvalCallback *newEvalCallback(ZV_context *zc, ModelInstance *model) {
  // A fresh list block, so that a failed allocation leaves the old list intact.
  const auto count = static_cast<uint64_t>(model->nCallbacks);
  void *list = nullptr;
  allocBytes(zc, &list, sizeof(EvalCallback *) * (count + 1));
  auto *callbacks = static_cast<EvalCallback **>(list);
  for (uint64_t i = 0; i < count; ++i) callbacks[i] = model->callbacks[i];
  std::free(model->callbacks);
  model->callbacks = callbacks;
  // The count rises only after this second allocation, so if it fails the new list still describes
  // the old records, with one unused slot at its end.
  void *record = nullptr;
  allocBytes(zc, &record, sizeof(EvalCallback));
  auto *cb = static_cast<EvalCallback *>(record);
  cb->nId = model->nCallbacks;
  model->callbacks[model->nCallbacks++] = cb;
  return cb;
}

// The routines and userParams are copied as pointers, so the clone calls the same host code with
// the same user data. The index arrays are duplicated with the lengths stored in the source. The
// context's app_n must be set beforehand, as it gives the length of varMask and xRelStepSizes.
void copyEvalCallback(ZV_context *zc, const EvalCallback *from, EvalCallback *to) {
  if (from == nullptr) return;
  to->nId = from->nId;
  to->gradopt = from->gradopt;
  to->hessopt = from->hessopt;
  to->bEvalObj = from->bEvalObj;
  to->bDelEvalObj = from->bDelEvalObj;
  to->objType = from->objType;
  to->bHaveSetGrad = from->bHaveSetGrad;
  to->nnzObj = from->nnzObj;
  to->bHaveSetCons = from->bHaveSetCons;
  to->nC = from->nC;
  to->nCJacNnz = from->nCJacNnz;
  to->bHaveSetRsds = from->bHaveSetRsds;
  to->nR = from->nR;
  to->bHaveSetRsdJac = from->bHaveSetRsdJac;
  to->nRJacNnz = from->nRJacNnz;
  to->bHaveSetHess = from->bHaveSetHess;
  to->nHessNnz = from->nHessNnz;
  to->funcCallback = from->funcCallback;
  to->gradCallback = from->gradCallback;
  to->hessCallback = from->hessCallback;
  to->rsdCallback = from->rsdCallback;
  to->rsdJacCallback = from->rsdJacCallback;
  to->userParams = from->userParams;
  const int64_t n = zc->app_n;
  copyArray(zc, &to->objIndexVars, from->objIndexVars, from->nnzObj);
  copyArray(zc, &to->indexCons, from->indexCons, from->nC);
  copyArray(zc, &to->naCJacIndexMod, from->naCJacIndexMod, from->nCJacNnz);
  copyArray(zc, &to->naCJacIndex, from->naCJacIndex, from->nCJacNnz);
  copyArray(zc, &to->indexRsds, from->indexRsds, from->nR);
  copyArray(zc, &to->naRJacIndex, from->naRJacIndex, from->nRJacNnz);
  copyArray(zc, &to->naHessIndex, from->naHessIndex, from->nHessNnz);
  copyArray(zc, &to->varMask, from->varMask, n);
  copyArray(zc, &to->xRelStepSizes, from->xRelStepSizes, n);
}

// False for forward, central and unset, the modes without a host derivative routine.
bool callbackHasOwnGradient(const EvalCallback *cb) {
  return cb->gradopt == CB_GRADOPT_EXACT || cb->gradopt == CB_GRADOPT_USER_FORWARD ||
         cb->gradopt == CB_GRADOPT_USER_CENTRAL;
}

// userParams is left alone because the record does not own it. The model's list is not updated
// here, so a caller that frees a single record must drop its pointer from the list itself.
void freeEvalCallback(EvalCallback *cb) {
  if (cb == nullptr) return;
  freeInts(&cb->objIndexVars);
  freeInts(&cb->cTypes);
  freeInts(&cb->indexCons);
  freeInts(&cb->naCJacCols);
  freeInts(&cb->naCJacRows);
  freeInt64s(&cb->naCJacIndexMod);
  freeInt64s(&cb->naCJacIndex);
  freeInts(&cb->rsdTypes);
  freeInts(&cb->indexRsds);
  freeInts(&cb->naRJacCols);
  freeInts(&cb->naRJacRows);
  freeInt64s(&cb->naRJacIndex);
  freeInts(&cb->naHessRows);
  freeInts(&cb->naHessCols);
  freeInt64s(&cb->naHessIndex);
  freeInts(&cb->varMask);
  freeDoubles(&cb->xRelStepSizes);
  std::free(cb);
}

void freeEvalCallbacks(ModelInstance *model) {
  for (int32_t i = 0; i < model->nCallbacks; ++i) freeEvalCallback(model->callbacks[i]);
  std::free(model->callbacks);
  model->callbacks = nullptr;
  model->nCallbacks = 0;
  model->nCallbacksAtSolve = 0;
  model->nCallbacksInLists = 0;
}

// With d = 4 a stored place 10 becomes 6; a negative d moves places up. Positions in app_jac, kept
// in naCJacIndex, are untouched.
void shiftCallbackJacPositions(ModelInstance *model, int64_t d) {
  for (int32_t i = 0; i < model->nCallbacks; ++i) {
    EvalCallback *cb = model->callbacks[i];
    if (cb->naCJacIndexMod == nullptr) continue;
    for (int64_t e = 0; e < cb->nCJacNnz; ++e) cb->naCJacIndexMod[e] -= d;
  }
}

// naHessIndex holds list places first and positions in app_hess later, so this shift is meaningful
// only while it still holds list places.
void shiftCallbackHessPositions(ModelInstance *model, int64_t d) {
  for (int32_t i = 0; i < model->nCallbacks; ++i) {
    EvalCallback *cb = model->callbacks[i];
    if (cb->naHessIndex == nullptr) continue;
    for (int64_t e = 0; e < cb->nHessNnz; ++e) cb->naHessIndex[e] -= d;
  }
}

void growCallbackVariableArrays(ModelGrowth &g, ModelInstance *model, int32_t oldN, int32_t newN) {
  for (int32_t i = 0; i < model->nCallbacks; ++i) {
    EvalCallback *cb = model->callbacks[i];
    // A mask that is absent already stands for all variables, so only an existing one needs
    // entries. The value 1 counts the new variables as part of the derivative pattern.
    g.extendIfPresent(&cb->varMask, oldN, newN, 1);
    g.extendIfPresent(&cb->xRelStepSizes, oldN, newN, 0.0);
  }
}

int32_t storedObjectiveType(const ZV_context *zc) {
  const ModelInstance *m = zc->model;
  // One live objective callback outweighs any stored terms. Without one, a model with 3 quadratic
  // and 2 linear objective terms gives 2, since quadratic is tested first.
  for (int32_t i = 0; i < m->nCallbacks; ++i) {
    if (m->callbacks[i]->bEvalObj == 1 && m->callbacks[i]->bDelEvalObj == 0) return 0;
  }
  if (m->quadratic->nObjTerms > 0) return 2;
  return m->linear->nObjTerms > 0 ? 1 : -1;
}
