// One registered evaluation callback and the record routines around it.
//
// The model's callback list holds pointers to separately allocated records,
// so a record keeps its address (the host's handle) while the list grows.
#pragma once

#include <cstdint>

#include "context/context.h"

// How a callback's first derivatives are obtained (gradopt).
enum CallbackGradopt : int32_t {
  CB_GRADOPT_UNSET = 0,
  CB_GRADOPT_EXACT = 1,
  CB_GRADOPT_FORWARD = 2,
  CB_GRADOPT_CENTRAL = 3,
  CB_GRADOPT_USER_FORWARD = 4,
  CB_GRADOPT_USER_CENTRAL = 5,
};

struct EvalCallback {
  int32_t nId;  // place in the model's callback list
  int32_t gradopt;
  int32_t hessopt;      // reserved, 0
  int32_t bEvalObj;     // computes the objective
  int32_t bDelEvalObj;  // its objective part was removed
  int32_t objType;      // reserved, 0
  int32_t bHaveSetGrad;
  int64_t nnzObj;
  int32_t *objIndexVars;  // objective-gradient pattern
  int32_t bHaveSetCons;
  int32_t nC;
  int32_t *indexCons;  // constraints, in the order of the routine's c array
  int32_t *cTypes;     // reserved
  int64_t nCJacNnz;
  int32_t *naCJacCols;      // reserved
  int32_t *naCJacRows;      // reserved
  int64_t *naCJacIndexMod;  // place of each Jacobian entry in the model's list
  int64_t *naCJacIndex;     // position of each Jacobian entry in app_jac
  int32_t bHaveSetRsds;
  int32_t nR;
  int32_t *indexRsds;
  int32_t *rsdTypes;  // reserved
  int32_t bHaveSetRsdJac;
  int64_t nRJacNnz;
  int32_t *naRJacCols;   // reserved
  int32_t *naRJacRows;   // reserved
  int64_t *naRJacIndex;  // list place, replaced by the position in rsd_jac
  int32_t bHaveSetHess;
  int64_t nHessNnz;
  int32_t *naHessRows;   // reserved
  int32_t *naHessCols;   // reserved
  int64_t *naHessIndex;  // list place, replaced by the position in app_hess
  int32_t *varMask;       // int[n] or NULL: variables in the derivative pattern
  double *xRelStepSizes;  // double[n] or NULL: relative finite-difference steps
  ZV_eval_routine funcCallback;
  ZV_eval_routine gradCallback;
  ZV_eval_routine hessCallback;
  ZV_eval_routine rsdCallback;
  ZV_eval_routine rsdJacCallback;
  void *userParams;
};

struct ModelInstance;
class ModelGrowth;

// Appends an empty record (id = current count) to the model's callback list.
EvalCallback *newEvalCallback(ZV_context *zc, ModelInstance *model);
// Deep copy of `from` into the empty record `to` of a cloned context zc
// (per-variable arrays with zc's variable count); a NULL `from` copies nothing.
void copyEvalCallback(ZV_context *zc, const EvalCallback *from, EvalCallback *to);
// Frees one record and everything it owns; NULL does nothing.
void freeEvalCallback(EvalCallback *cb);
// Frees every record and the list; both callback counts become 0.
void freeEvalCallbacks(ModelInstance *model);
// Subtract d from every Jacobian (Hessian) list place of every record.
void shiftCallbackJacPositions(ModelInstance *model, int64_t d);
void shiftCallbackHessPositions(ModelInstance *model, int64_t d);
// Makes room in the per-variable arrays that exist for variables oldN to
// newN - 1 (usage flags 1, step sizes 0.0 for them), through the growth of
// the adding builder.
void growCallbackVariableArrays(ModelGrowth &g, ModelInstance *model, int32_t oldN, int32_t newN);

// True when the callback's host routine supplies its first derivatives
// (gradopt exact, user_forward or user_central).
bool callbackHasOwnGradient(const EvalCallback *cb);

// The objective type the model's own parts give: general (0) while a
// callback still computes the objective, else quadratic (2), linear (1) or
// none (-1) by the stored objective terms.
int32_t storedObjectiveType(const ZV_context *zc);
