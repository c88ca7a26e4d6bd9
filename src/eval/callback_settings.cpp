// Callback settings (user data, gradient mode, finite-difference steps),
// removal of callbacks and of their objective part, and the size queries.
#include <cmath>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/linear_store.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/callback_checks.h"
#include "eval/eval_callback.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

int enterCallbackCall(const ApiCall &call, const EvalCallback *cb) {
  // The context is checked before the handle, since the handle's error is reported through that
  // context.
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  return checkCallbackHandle(call, cb, nullptr);
}

int setRelStepSizes(ZV_context *zc, EvalCallback *cb, int nV, const int *indexVars, const double *steps) {
  const ApiCall call{zc, "ZV_set_cb_relstepsizes"};
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  // Returns before the handle and both arrays are looked at, so an empty request succeeds even
  // with null pointers.
  if (nV == 0) return 0;
  const int n = zc->app_n;
  if (nV < 0) {
    return call.error(-526, "ERROR: The number of elements nV passed to %s() must be non-negative.\n", call.fn);
  }
  if (nV > n) {
    return call.error(-526, "ERROR: The number of elements nV passed to %s() cannot be greater than %d.\n",
                      call.fn, n);
  }
  if (int rc = checkCallbackHandle(call, cb, nullptr)) return rc;
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  if (int rc = call.notNull(steps, "xRelStepSizes")) return rc;
  return call.locked([&] {
    // One entry per variable, allocated on first use and kept in the record, so later calls change
    // only the variables they name.
    if (cb->xRelStepSizes == nullptr) allocDoubles(zc, &cb->xRelStepSizes, static_cast<uint64_t>(n));
    IndexMarks seen(zc, n);
    for (int i = 0; i < nV; ++i) {
      const int j = indexVars[i];
      // Keeps `j` inside both the marks and the step array, each of which has n entries.
      if (int rc = call.index(Items::Vars, j)) return rc;
      if (!seen.set(j)) return duplicateIndexError(call, -528, "Variable", j, "indexVars", call.fn);
      // Rejects NaN as well as both infinities.
      if (!std::isfinite(steps[i])) {
        const int rc = call.error(-521, "ERROR: Parameter xRelStepSizes[%d] corresponding to variable %d.\n", i, j);
        logMessage(zc, "       is undefined.\n");
        return rc;
      }
      // Stored by variable, not by list position: indexVars {3, 1} with steps {1e-6, 1e-4} sets
      // entry 3 to 1e-6 and entry 1 to 1e-4. Steps stored before a later entry fails remain in
      // place.
      cb->xRelStepSizes[j] = steps[i];
    }
    return 0;
  });
}

// The objective type once no callback computes the objective any more:
// quadratic, linear or none by the model's stored terms.
void recomputeObjectiveType(ZV_context *zc) {
  // Type 0 is what describeNewCallback() sets for an objective computed by a callback; any other
  // type already reflects stored terms and is kept.
  if (zc->objType == 0) zc->objType = storedObjectiveType(zc);
}

// Drops the entries with tag TERM_CALLBACK from an open list, keeping the
// order of the others; returns the new length and counts the dropped entries
// below `committed` in *droppedCommitted.
template <typename Tag, typename Move>
int64_t dropCallbackEntries(const Tag *tags, int64_t length, int64_t committed, int64_t *droppedCommitted,
                            Move move) {
  // Compacts in place. With 5 entries, callback tags at 1 and 3 and committed = 2, entry 2 moves
  // to 1 and entry 4 to 2; the result is 3, and *droppedCommitted grows by 1 because only entry 1
  // lay below the limit.
  int64_t kept = 0;
  for (int64_t k = 0; k < length; ++k) {
    if (tags[k] == TERM_CALLBACK) {
      if (k < committed) ++*droppedCommitted;
      continue;
    }
    // `kept` never exceeds k, so a move overwrites only entries that have already been handled.
    if (kept != k) move(k, kept);
    ++kept;
  }
  return kept;
}

// The lists keep their room (the next finalisation fits them): after the
// room for reopening is made nothing allocates, so running out of memory
// leaves the callbacks and the lists as they were.
void deleteCallbacks(ZV_context *zc) {
  ModelInstance *m = zc->model;
  {
    ModelGrowth g(zc);
    // Only a finalised list needs extra room to be reopened; the condition must match the state at
    // the reopen calls below.
    if (m->jacState == LIST_FINALIZED) growJacobianRoom(g, m, m->nCJacNnz);
    if (m->hessState == LIST_FINALIZED) growHessianRoom(g, m, m->nHessNnz);
    g.commit();
  }
  // The lists must be open before the filtering below, which works on single tagged entries.
  reopenJacobianPattern(zc, m);
  reopenHessianPattern(zc, m);
  // The records keep places in the lists, and those would no longer be right once entries have
  // moved, so the records go together with their entries.
  freeEvalCallbacks(m);
  int64_t dropped = 0;
  if (m->nHessNnz > 0) {
    // The committed length is passed as 0, so nothing is counted in `dropped` for the Hessian.
    m->nHessNnz = dropCallbackEntries(m->naHessTypes, m->nHessNnz, 0, &dropped,
                                      [m](int64_t from, int64_t to) { moveHessianEntry(m, from, to); });
  }
  // The assembled positions belong to the callback entries just dropped, so the array and its
  // length are cleared together.
  freeInt64s(&m->naHessIndex);
  m->nHessIndex = 0;
  if (m->nCJacNnz > 0) {
    // dropCallbackEntries() adds to the counter without clearing it, and the result is subtracted
    // below.
    dropped = 0;
    m->nCJacNnz = dropCallbackEntries(m->naCJacTypes, m->nCJacNnz, m->nCJacNnzPrev, &dropped,
                                      [m](int64_t from, int64_t to) { moveJacobianEntry(m, from, to); });
    // The earlier length loses exactly the dropped entries that lay below it: with 8 such entries,
    // 3 of them from callbacks, it becomes 5 and still marks the same boundary.
    m->nCJacNnzPrev -= dropped;
  }
  freeInt64s(&m->naCJacIndex);
  m->nJacIndex = 0;
  // A finalised residual list no longer holds the callbacks' entries.
  if (m->nRJacNnz > 0 && m->naRJacTypes != nullptr) {
    // The four parallel arrays are moved together so that row, column, value and tag stay matched.
    // The committed length is 0 and the counter is not read afterwards.
    m->nRJacNnz = dropCallbackEntries(m->naRJacTypes, m->nRJacNnz, 0, &dropped, [m](int64_t from, int64_t to) {
      m->naRJacRows[to] = m->naRJacRows[from];
      m->naRJacCols[to] = m->naRJacCols[from];
      m->daRJacVals[to] = m->daRJacVals[from];
      m->naRJacTypes[to] = m->naRJacTypes[from];
    });
  }
  recomputeObjectiveType(zc);
  markModelChanged(zc, CHANGE_CALLBACKS);
}

template <typename T, typename Field>
int queryCallback(ZV_context *zc, const char *fn, const EvalCallback *cb, T *out, const char *outName,
                  Field field) {
  // Shared body of the size queries. It reports both null cases itself and leaves *out untouched
  // on error; `field` is applied only to a checked handle.
  if (cb == nullptr) {
    logMessage(zc, "ERROR: Callback structure cb passed to %s() is NULL.\n", fn);
    return -517;
  }
  if (out == nullptr) {
    logMessage(zc, "ERROR: Parameter %s passed to %s() is NULL.\n", outName, fn);
    return -517;
  }
  *out = static_cast<T>(field(cb));
  return 0;
}

}  // namespace

extern "C" {

ZV_API int ZV_set_cb_user_params(ZV_context_ptr zc, EvalCallback *cb, void *userParams) {
  const ApiCall call{zc, "ZV_set_cb_user_params"};
  if (int rc = enterCallbackCall(call, cb)) return rc;
  // Null is accepted: the warning informs the host, and the pointer is still stored and replaces
  // an earlier one.
  if (userParams == nullptr) logMessage(zc, "WARNING: userParams structure passed to %s() is NULL.\n", call.fn);
  return call.locked([&] {
    // The record keeps the pointer and not a copy of the data behind it, so that data must outlive
    // its use by the callback.
    cb->userParams = userParams;
    return 0;
  });
}

ZV_API int ZV_set_cb_gradopt(ZV_context_ptr zc, EvalCallback *cb, const int gradopt) {
  const ApiCall call{zc, "ZV_set_cb_gradopt"};
  if (int rc = enterCallbackCall(call, cb)) return rc;
  // Every integer between the two named limits is accepted, including CB_GRADOPT_UNSET, which lets
  // the host withdraw an earlier choice.
  if (gradopt < CB_GRADOPT_UNSET || gradopt > CB_GRADOPT_USER_CENTRAL) {
    return call.error(-521, "ERROR: Value gradopt=%d passed to %s() is invalid.\n", gradopt, call.fn);
  }
  return call.locked([&] {
    cb->gradopt = gradopt;
    return 0;
  });
}

ZV_API int ZV_set_cb_relstepsizes(ZV_context_ptr zc, EvalCallback *cb, const int nV, const int *indexVars,
                                  const double *xRelStepSizes) {
  return setRelStepSizes(zc, cb, nV, indexVars, xRelStepSizes);
}

ZV_API int ZV_set_cb_relstepsizes_all(ZV_context_ptr zc, EvalCallback *cb, const double *xRelStepSizes) {
  const ApiCall call{zc, "ZV_set_cb_relstepsizes_all"};
  // The array must hold a step for each index in the generated list. Errors in the steps are
  // reported by setRelStepSizes() under its own function name.
  return call.overAllItems(Items::Vars, NEED_VARS, [&](int count, const int32_t *indices) {
    return setRelStepSizes(zc, cb, count, indices, xRelStepSizes);
  });
}

ZV_API int ZV_set_cb_relstepsize(ZV_context_ptr zc, EvalCallback *cb, const int indexVar,
                                 const double xRelStepSize) {
  // A list of length one; the addresses of the parameters are read only during this call.
  return setRelStepSizes(zc, cb, 1, &indexVar, &xRelStepSize);
}

ZV_API int ZV_del_eval_callbacks(ZV_context_ptr zc) {
  const ApiCall call{zc, "ZV_del_eval_callbacks"};
  if (checkContextPointer(zc, 0, call.fn) != 0) return -516;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  return call.locked([&] {
    // With no callbacks registered the call succeeds without reopening the lists or marking the
    // model as changed.
    if (zc->model->nCallbacks > 0) deleteCallbacks(zc);
    return 0;
  });
}

ZV_API int ZV_del_obj_eval_callback(ZV_context_ptr zc, EvalCallback *cb) {
  const ApiCall call{zc, "ZV_del_obj_eval_callback"};
  if (checkContextPointer(zc, 0, call.fn) != 0) return -516;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  if (int rc = checkCallbackHandle(call, cb, "ZV_add_eval_callback")) return rc;
  return call.locked([&] {
    // The record stays in the list with its constraints and patterns; only its objective part is
    // flagged as removed.
    cb->bDelEvalObj = 1;
    markModelChanged(zc, CHANGE_CALLBACKS);
    recomputeObjectiveType(zc);
    return 0;
  });
}

ZV_API int ZV_del_obj_eval_callback_all(ZV_context_ptr zc) {
  const ApiCall call{zc, "ZV_del_obj_eval_callback_all"};
  if (checkContextPointer(zc, 0, call.fn) != 0) return -516;
  // A context of the older interface holds no callbacks to remove.
  if (int rc = call.contextCreated()) return rc;
  return call.locked([&] {
    ModelInstance *m = zc->model;
    // Sets the flag on every record, including those that never computed the objective.
    for (int32_t i = 0; i < m->nCallbacks; ++i) m->callbacks[i]->bDelEvalObj = 1;
    // A model without callbacks is not marked as changed.
    if (m->nCallbacks > 0) markModelChanged(zc, CHANGE_CALLBACKS);
    recomputeObjectiveType(zc);
    return 0;
  });
}

ZV_API int ZV_get_cb_number_cons(ZV_context_ptr zc, const EvalCallback *cb, int *nC) {
  return queryCallback(zc, "ZV_get_cb_number_cons", cb, nC, "nC", [](const EvalCallback *c) { return c->nC; });
}

ZV_API int ZV_get_cb_number_rsds(ZV_context_ptr zc, const EvalCallback *cb, int *nR) {
  return queryCallback(zc, "ZV_get_cb_number_rsds", cb, nR, "nR", [](const EvalCallback *c) { return c->nR; });
}

ZV_API int ZV_get_cb_objgrad_nnz(ZV_context_ptr zc, const EvalCallback *cb, int *nnz) {
  // nnzObj is the number of variables stored, so a pattern given with nV = -1 reports the variable
  // count and not -1.
  return queryCallback(zc, "ZV_get_cb_objgrad_nnz", cb, nnz, "nnz",
                       [](const EvalCallback *c) { return c->nnzObj; });
}

ZV_API int ZV_get_cb_jacobian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz) {
  // Dense patterns report their expanded size: 2 constraints and 3 variables give 6. A pattern
  // that failed adds nothing, because the count grows only after the last entry.
  return queryCallback(zc, "ZV_get_cb_jacobian_nnz", cb, nnz, "nnz",
                       [](const EvalCallback *c) { return c->nCJacNnz; });
}

ZV_API int ZV_get_cb_rsd_jacobian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz) {
  return queryCallback(zc, "ZV_get_cb_rsd_jacobian_nnz", cb, nnz, "nnz",
                       [](const EvalCallback *c) { return c->nRJacNnz; });
}

ZV_API int ZV_get_cb_hessian_nnz(ZV_context_ptr zc, const EvalCallback *cb, int64_t *nnz) {
  // Counts stored pairs of one triangle, so a dense Hessian over 3 variables gives 6 and not 9.
  return queryCallback(zc, "ZV_get_cb_hessian_nnz", cb, nnz, "nnz",
                       [](const EvalCallback *c) { return c->nHessNnz; });
}

}  // extern "C"
