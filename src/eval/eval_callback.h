// One registered evaluation callback and the record routines the model store
// needs. The host routines and the evaluation protocol itself are added with
// the evaluation dispatch; the model store only reads and rewrites the
// patterns, list places and positions kept here.
#pragma once

#include <cstdint>

#include "context/context.h"

// Request kinds of an evaluation.
enum EvalType : int32_t {
  EVALFC = 1,
  EVALGA = 2,
  EVALH = 3,
  EVALHV = 7,
  EVALH_NO_F = 8,
  EVALHV_NO_F = 9,
};

struct EvalCallback {
  int32_t nId;
  int32_t gradopt;
  int32_t hessopt;
  int32_t bEvalObj;
  int32_t bDelEvalObj;
  int32_t objType;
  int32_t bHaveSetGrad;
  int64_t nnzObj;
  int32_t *objIndexVars;
  int32_t bHaveSetCons;
  int32_t nC;
  int32_t *indexCons;
  int32_t *cTypes;
  int64_t nCJacNnz;
  int32_t *naCJacCols;
  int32_t *naCJacRows;
  int64_t *naCJacIndexMod;  // place of each Jacobian entry in the model's list
  int64_t *naCJacIndex;     // position of each Jacobian entry in app_jac
  int32_t bHaveSetRsds;
  int32_t nR;
  int32_t *indexRsds;
  int32_t *rsdTypes;
  int32_t bHaveSetRsdJac;
  int64_t nRJacNnz;
  int32_t *naRJacCols;
  int32_t *naRJacRows;
  int64_t *naRJacIndex;  // list place, replaced by the position in rsd_jac
  int32_t bHaveSetHess;
  int64_t nHessNnz;
  int32_t *naHessRows;
  int32_t *naHessCols;
  int64_t *naHessIndex;  // list place, replaced by the position in app_hess
  int32_t *varMask;        // int[n] or NULL
  double *xRelStepSizes;   // double[n] or NULL
  void *userParams;
};

struct ModelInstance;

// Appends an empty record (id = current count) to the model's callback list.
EvalCallback *newEvalCallback(ZV_context *zc, ModelInstance *model);
// Frees every record and the list; both callback counts become 0.
void freeEvalCallbacks(ModelInstance *model);
// Subtract d from every Jacobian (Hessian) list place of every record.
void shiftCallbackJacPositions(ModelInstance *model, int64_t d);
void shiftCallbackHessPositions(ModelInstance *model, int64_t d);
// Grows the per-variable arrays that exist from oldN to newN entries
// (usage flags 1, step sizes 0.0 for the new variables).
void growCallbackVariableArrays(ZV_context *zc, ModelInstance *model, int32_t oldN, int32_t newN);
