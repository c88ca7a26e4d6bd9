// Creation of evaluation callbacks: ZV_add_eval_callback and
// ZV_add_lsq_eval_callback in their three shapes.
#include "context/api_call.h"
#include "context/model_instance.h"
#include "eval/callback_checks.h"
#include "eval/eval_callback.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// What tells a constraint callback from a least-squares one.
struct CallbackKind {
  // Printed by storeItems() and used for the inner ApiCall, so errors found below addCallbackAll()
  // carry this name and not the _all one.
  const char *fn;
  Items items;
  const char *countName;
  const char *indexParam;
  const char *routineName;
  // Bits for needModel(): what the model must already hold before a callback of this kind can be
  // added.
  unsigned needs;
};

const CallbackKind kConCallback{"ZV_add_eval_callback", Items::Cons, "nC", "indexCons", "funcCallback",
                                NEED_VARS};
// Least-squares callbacks need residuals as well as variables, since their indices are checked
// against the residual count.
const CallbackKind kRsdCallback{"ZV_add_lsq_eval_callback", Items::Rsds, "nR", "indexRsds", "rsdCallback",
                                NEED_VARS | NEED_RSDS};

const char *itemNoun(Items items) { return items == Items::Cons ? "Constraint" : "Residual"; }

// Stores the items of a new callback; app_cType (or the residual types)
// marks each accepted item as computed by a callback.
int storeItems(const ApiCall &call, const CallbackKind &kind, EvalCallback *cb, int count, const int *indices) {
  // A null `indices` is reported only after the count has passed both range checks.
  // describeNewCallback() skips this function for a count of 0, so a null list is accepted there.
  ZV_context *zc = call.zc;
  const int limit = itemCount(zc, kind.items);
  if (count < 0) {
    return call.error(-526, "ERROR: The number of elements %s passed to %s() must be non-negative.\n",
                      kind.countName, kind.fn);
  }
  if (count > limit) {
    return call.error(-526, "ERROR: The number of elements %s passed to %s() cannot be greater than %d.\n",
                      kind.countName, kind.fn, limit);
  }
  if (int rc = call.notNull(indices, kind.indexParam)) return rc;
  const bool cons = kind.items == Items::Cons;
  // A reference to the record's own pointer, so allocInts() fills the field of the callback and
  // not a local copy.
  int32_t *&list = cons ? cb->indexCons : cb->indexRsds;
  int32_t *types = cons ? zc->app_cType : zc->rsd_type;
  allocInts(zc, &list, static_cast<uint64_t>(count));
  // Both allocations come before the loop, so a throw from either one happens before any item type
  // has been changed.
  IndexMarks seen(zc, limit);
  for (int k = 0; k < count; ++k) {
    const int i = indices[k];
    // The range check must precede seen.set(), which indexes its array without looking at the
    // bounds.
    if (int rc = call.index(kind.items, i)) return rc;
    if (!seen.set(i)) {
      const int code = cons ? -510 : -532;
      return duplicateIndexError(call, code, itemNoun(kind.items), i, kind.indexParam, kind.fn);
    }
    if (types != nullptr) types[i] = 0;
    list[k] = i;
  }
  // Count and flag are set only once every index is accepted. With indices {2, 0, 2} the loop
  // stops at k = 2 with the duplicate error, and nC stays as newEvalCallback() left it.
  if (cons) {
    cb->nC = count;
    cb->bHaveSetCons = 1;
  } else {
    cb->nR = count;
    cb->bHaveSetRsds = 1;
  }
  return 0;
}

// The record is registered (and *cbOut set) before any argument check, so
// it stays in the list when a later check fails.
int describeNewCallback(const ApiCall &call, const CallbackKind &kind, int evalObj, int count, const int *indices,
                        ZV_eval_routine routine, EvalCallback *cb) {
  ZV_context *zc = call.zc;
  const bool cons = kind.items == Items::Cons;
  // Any nonzero evalObj counts as true, and it is ignored for residual callbacks. The objective
  // type 0 set here is the value recomputeObjectiveType() later looks for.
  if (cons && evalObj != 0) {
    cb->bEvalObj = 1;
    zc->objType = 0;
  }
  // A negative count also goes in, so that storeItems() can report it.
  if (count != 0) {
    if (int rc = storeItems(call, kind, cb, count, indices)) return rc;
  }
  // Tested last: a null routine is reported after the items have been stored, and the record stays
  // registered with them.
  if (routine == nullptr) {
    return call.error(-517, "ERROR: Function callback pointer %s passed to %s() is NULL.\n", kind.routineName,
                      call.fn);
  }
  if (cons) {
    cb->funcCallback = routine;
    markModelChanged(zc, CHANGE_CALLBACKS);
  } else {
    cb->rsdCallback = routine;
  }
  return 0;
}

// Running out of memory takes the new record back out of the list (and
// *cbOut is NULL): the model is as before the call.
int addCallbackCore(const ApiCall &call, const CallbackKind &kind, int evalObj, int count, const int *indices,
                    ZV_eval_routine routine, EvalCallback **cbOut) {
  ZV_context *zc = call.zc;
  ModelInstance *m = zc->model;
  // Saved before describeNewCallback() can set it to 0, so the handler below can put it back.
  const int32_t objType = zc->objType;
  EvalCallback *cb = newEvalCallback(zc, m);
  *cbOut = cb;
  try {
    // An ordinary error code returns from here and keeps the record; only an exception reaches the
    // handler.
    return describeNewCallback(call, kind, evalObj, count, indices, routine, cb);
  } catch (...) {
    freeEvalCallback(cb);
    // The new record is the last one in the list, so shortening the list by one removes exactly
    // that record.
    m->callbacks[--m->nCallbacks] = nullptr;
    zc->objType = objType;
    *cbOut = nullptr;
    throw;
  }
}

int addCallback(const CallbackKind &kind, ZV_context *zc, int evalObj, int count, const int *indices,
                ZV_eval_routine routine, EvalCallback **cb) {
  const ApiCall call{zc, kind.fn};
  if (int rc = call.notInRowRoutine()) return rc;
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(kind.needs)) return rc;
  // Only residual callbacks are refused after a solve here. Constraint callbacks may still be
  // added, and enterPatternCall() lets such late ones be described.
  if (kind.items == Items::Rsds) {
    if (int rc = call.notAfterSolve()) return rc;
  }
  // Checked before the lock and before any record exists, because addCallbackCore() writes through
  // `cb` first.
  if (int rc = call.notNull(cb, "cb")) return rc;
  return call.locked([&] { return addCallbackCore(call, kind, evalObj, count, indices, routine, cb); });
}

// Guards of the _all and _one shapes: context, the kind's items, no solve yet.
int enterShape(const ApiCall &call, const CallbackKind &kind) {
  // Comes first because the _one shapes read app_m or rsd_n from the context right after these
  // guards.
  if (checkContextPointer(call.zc, 0, call.fn) != 0) return -516;
  if (int rc = call.notInRowRoutine()) return rc;
  if (int rc = call.needModel(kind.needs)) return rc;
  return call.notAfterSolve();
}

int addCallbackAll(const CallbackKind &kind, const char *fn, ZV_context *zc, ZV_eval_routine routine,
                   EvalCallback **cb) {
  const ApiCall call{zc, fn};
  if (int rc = enterShape(call, kind)) return rc;
  return call.guarded([&] {
    // The index list lives only for this call, which is enough because storeItems() copies the
    // indices. With no items the count is 0 and no list is stored.
    const AllItemsList all(zc, kind.items);
    // evalObj is 1, so the constraint form covers the objective too; describeNewCallback() ignores
    // it for residuals.
    return addCallback(kind, zc, 1, all.count, all.indices, routine, cb);
  });
}

// An index of a _one shape outside the range its second line describes.
int shapeIndexError(const ApiCall &call, int code, int index, const char *rangeLine, int limit) {
  // `rangeLine` is a format with a single %d, filled with `limit`; the returned code is that of
  // the first message.
  const int rc = call.error(code, "ERROR: Index %d passed to %s() outside of range.\n", index, call.fn);
  logMessage(call.zc, rangeLine, limit);
  return rc;
}

}  // namespace

extern "C" {

ZV_API int ZV_add_eval_callback(ZV_context_ptr zc, const int evalObj, const int nC, const int *indexCons,
                                ZV_eval_routine funcCallback, EvalCallback **cb) {
  return addCallback(kConCallback, zc, evalObj, nC, indexCons, funcCallback, cb);
}

ZV_API int ZV_add_eval_callback_all(ZV_context_ptr zc, ZV_eval_routine funcCallback, EvalCallback **cb) {
  return addCallbackAll(kConCallback, "ZV_add_eval_callback_all", zc, funcCallback, cb);
}

ZV_API int ZV_add_eval_callback_one(ZV_context_ptr zc, const int index, ZV_eval_routine funcCallback,
                                    EvalCallback **cb) {
  const ApiCall call{zc, "ZV_add_eval_callback_one"};
  if (int rc = enterShape(call, kConCallback)) return rc;
  // Index -1 selects the objective alone: evalObj is 1 and the constraint count 0, so the null
  // list is never read.
  if (index == -1) return ZV_add_eval_callback(zc, 1, 0, nullptr, funcCallback, cb);
  // With app_m = 3, indices 0 to 2 name constraints, -1 was handled above, and -2 or 3 ends here.
  if (index < 0 || index >= zc->app_m) {
    return shapeIndexError(call, -510, index,
                           "       The index should be less than %d and greater than or equal to -1.\n", zc->app_m);
  }
  // The address of the parameter is enough, since the index is copied into the record before the
  // call returns.
  return ZV_add_eval_callback(zc, 0, 1, &index, funcCallback, cb);
}

ZV_API int ZV_add_lsq_eval_callback(ZV_context_ptr zc, const int nR, const int *indexRsds,
                                    ZV_eval_routine rsdCallback, EvalCallback **cb) {
  return addCallback(kRsdCallback, zc, 0, nR, indexRsds, rsdCallback, cb);
}

ZV_API int ZV_add_lsq_eval_callback_all(ZV_context_ptr zc, ZV_eval_routine rsdCallback, EvalCallback **cb) {
  return addCallbackAll(kRsdCallback, "ZV_add_lsq_eval_callback_all", zc, rsdCallback, cb);
}

ZV_API int ZV_add_lsq_eval_callback_one(ZV_context_ptr zc, const int index, ZV_eval_routine rsdCallback,
                                        EvalCallback **cb) {
  const ApiCall call{zc, "ZV_add_lsq_eval_callback_one"};
  if (int rc = enterShape(call, kRsdCallback)) return rc;
  // Unlike the constraint form there is no -1 case, because a residual callback has no objective
  // part.
  if (index < 0 || index >= zc->rsd_n) {
    return shapeIndexError(call, -532, index, "       The index should be less than %d and non-negative.\n",
                           zc->rsd_n);
  }
  return ZV_add_lsq_eval_callback(zc, 1, &index, rsdCallback, cb);
}

}  // extern "C"
