// Derivative sparsity of a callback: ZV_set_cb_grad, ZV_set_cb_hess and
// ZV_set_cb_rsd_jac. Each entry goes into the callback record (in the host's
// order) and, tagged TERM_CALLBACK, into the model's coordinate list, whose
// place the record keeps until the model assembly turns it into a position.
#include <algorithm>
#include <utility>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "eval/callback_checks.h"
#include "eval/callback_pattern_entries.h"
#include "eval/eval_callback.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Special values of nnzJ and nnzH that ask for a full pattern instead of giving a length. Being
// negative they cannot clash with a real length, but isDense() must be tested before any check for
// negative counts.
constexpr int64_t DENSE_BY_ROWS = -2;
constexpr int64_t DENSE_BY_COLUMNS = -3;

bool isDense(int64_t count) { return count == DENSE_BY_ROWS || count == DENSE_BY_COLUMNS; }

// Pair k of a Jacobian pattern given as a dense form over the callback's
// rows: every (row, variable) pair, by rows or by columns.
struct DenseJacobian {
  // One of the two DENSE_ values; row() and var() treat everything but DENSE_BY_ROWS as by
  // columns, so they may only be called for a dense pattern.
  int64_t form;
  int nRows;
  // Borrowed from the callback record: the model's row indices in the order the host gave them.
  const int32_t *rows;
  int n;
  // Widened before the multiplication, as rows times variables can exceed the range of int.
  int64_t count() const { return static_cast<int64_t>(nRows) * n; }
  // With rows {4, 7} and n = 3, pair k = 4 is row 7 and variable 1 by rows (4 / 3 = 1, 4 % 3 = 1),
  // but row 4 and variable 2 by columns (4 % 2 = 0, 4 / 2 = 2).
  int row(int64_t k) const { return rows[form == DENSE_BY_ROWS ? k / n : k % nRows]; }
  int var(int64_t k) const { return static_cast<int>(form == DENSE_BY_ROWS ? k % n : k / nRows); }
};

// The pairs (i <= j) of a dense Hessian, by rows or by columns.
void fillDenseHessian(WorkArray<int32_t> &first, WorkArray<int32_t> &second, int64_t form, int n) {
  // Both arrays must hold n(n+1)/2 entries. For n = 3 the order by rows is (0,0) (0,1) (0,2) (1,1)
  // (1,2) (2,2), and by columns (0,0) (0,1) (1,1) (0,2) (1,2) (2,2).
  int64_t k = 0;
  for (int a = 0; a < n; ++a) {
    if (form == DENSE_BY_ROWS) {
      for (int b = a; b < n; ++b, ++k) {
        first[k] = a;
        second[k] = b;
      }
    } else {
      for (int b = 0; b <= a; ++b, ++k) {
        first[k] = b;
        second[k] = a;
      }
    }
  }
}

int repeatedCall(const ApiCall &call) {
  call.error(-515, "ERROR: %s() has already been called for this callback structure,\n", call.fn);
  logMessage(call.zc, "       and should only be called once.\n");
  return -515;
}

int rangeLine(ZV_context *zc, int code, int limit) {
  // Second line of an out-of-range error whose first line the caller has already reported; passing
  // `code` through lets the caller return in one statement.
  logMessage(zc, "       The index should be less than %d and non-negative.\n", limit);
  return code;
}

// ---- ZV_set_cb_grad: objective-gradient pattern ----

int storeObjectivePattern(const ApiCall &call, EvalCallback *cb, int nV, const int *vars) {
  ZV_context *zc = call.zc;
  const int n = zc->app_n;
  // A pattern for an objective the callback does not compute is no error: it is dropped with a
  // warning and the Jacobian part of the call goes on.
  if (cb->bEvalObj != 1) {
    if (nV > 0) {
      logMessage(zc, "WARNING: The objective function is not part of the callback in %s() (evalObj is FALSE),\n",
                 call.fn);
      logMessage(zc, "         however nV is positive.  The objective gradient sparsity pattern will be ignored.\n");
    }
    return 0;
  }
  // Returns before the repeated-call test, so a later call without a pattern is allowed and can
  // still replace the routine.
  if (nV == 0) return 0;
  // nV = -1 means all variables. It is replaced by n before the sign check, which then rejects
  // only -2 and below.
  const bool all = nV == -1;
  if (all) nV = n;
  if (nV < 0) {
    return call.error(-526, "ERROR: The number of elements nV passed to %s() must be non-negative.\n", call.fn);
  }
  if (nV > n) {
    return call.error(-526, "ERROR: The number of elements nV passed to %s() cannot be greater than %d.\n",
                      call.fn, n);
  }
  // With all variables the list is never read, so it may be null.
  if (!all) {
    if (int rc = call.notNull(vars, "objGradIndexVars")) return rc;
  }
  if (cb->bHaveSetGrad == 1) return repeatedCall(call);
  // The whole list is checked before the record is touched, so a bad index leaves objIndexVars and
  // nnzObj unchanged.
  IndexMarks seen(zc, n);
  for (int k = 0; k < nV; ++k) {
    const int j = all ? k : vars[k];
    if (int rc = call.index(Items::Vars, j)) return rc;
    if (!seen.set(j)) {
      return duplicateIndexError(call, -528, "Variable", j, "objGradIndexVars", "ZV_add_eval_callback");
    }
  }
  allocInts(zc, &cb->objIndexVars, static_cast<uint64_t>(nV));
  for (int k = 0; k < nV; ++k) cb->objIndexVars[k] = all ? k : vars[k];
  cb->nnzObj = nV;
  return 0;
}

// ---- Jacobian patterns of constraint and least-squares callbacks ----

struct JacobianKind {
  // Selects between the constraint and the residual lists in storeJacobianPattern(); the other
  // fields are wording for its messages.
  Items rows;
  // A complete message with the function name already in it, which is why it is printed through
  // "%s".
  const char *negativeCount;
  const char *rowsParam;
  const char *nullEnd;  // what closes the NULL message
  const char *rowNoun;
  const char *rowsPlural;
  const char *countName;
  // Together with `creator` this tells the host which argument of which earlier call should have
  // listed the row.
  const char *rowList;
  const char *creator;
};

const JacobianKind kConJacobian{
    Items::Cons, "ERROR: The number of nonzero elements nnzJ passed to ZV_set_cb_grad() must be non-negative.\n",
    "jacIndexCons", "", "Constraint", "constraints", "nC", "indexCons", "ZV_add_eval_callback"};
const JacobianKind kRsdJacobian{
    Items::Rsds, "ERROR: The number of nonzero Jacobian elements passed to ZV_set_cb_rsd_jac() must be non-negative.\n",
    "jacIndexRsds", ".", "Residual", "residuals", "nR", "indexRsds", "ZV_add_lsq_eval_callback"};

int jacobianNull(const ApiCall &call, const JacobianKind &kind, const char *param) {
  return call.error(-517, "ERROR: Parameter %s passed to %s() is NULL, but nnzJ is positive%s\n", param, call.fn,
                    kind.nullEnd);
}

// Appends entry k of the pattern to the model's list at `place`.
void appendJacobianEntry(ModelInstance *m, bool cons, int64_t place, int row, int var) {
  if (cons) {
    m->naCJacRows[place] = row;
    m->naCJacCols[place] = var;
    // The value is only a placeholder for a coefficient the callback computes. The tag is what
    // later tells the entry from the model's own terms, for instance when callbacks are deleted.
    m->daCJacVals[place] = 0.0;
    m->naCJacTypes[place] = TERM_CALLBACK;
  } else {
    m->naRJacRows[place] = row;
    m->naRJacCols[place] = var;
    m->daRJacVals[place] = 0.0;
    m->naRJacTypes[place] = TERM_CALLBACK;
  }
}

int storeJacobianPattern(const ApiCall &call, const JacobianKind &kind, EvalCallback *cb, int64_t nnzJ,
                         const int *rowsIn, const int *varsIn, bool haveSet) {
  // Works in stages: settle the number of pairs, check the arguments, make room, write the entries
  // behind the current end of the model's list, and raise the counts last.
  ZV_context *zc = call.zc;
  ModelInstance *m = zc->model;
  const bool cons = kind.rows == Items::Cons;
  const int nRows = cons ? cb->nC : cb->nR;
  const int32_t *cbRows = cons ? cb->indexCons : cb->indexRsds;
  // Without rows of this kind a pattern has nothing to refer to, so it is ignored with a warning
  // and not treated as an error.
  if (nRows <= 0) {
    if (nnzJ > 0) {
      logMessage(zc, "WARNING: The %s are not part of the callback in %s() (%s <= 0),\n", kind.rowsPlural, call.fn,
                 kind.countName);
      logMessage(zc, "         however nnzJ is positive.  The Jacobian sparsity pattern will be ignored.\n");
    }
    return 0;
  }
  if (nnzJ == 0) return 0;
  const int n = zc->app_n;
  const bool dense = isDense(nnzJ);
  // Built for explicit patterns too, but its methods are used only when `dense` is true.
  const DenseJacobian denseForm{nnzJ, nRows, cbRows, n};
  const int64_t count = dense ? denseForm.count() : nnzJ;
  if (!dense) {
    if (nnzJ < 0) return call.error(-526, "%s", kind.negativeCount);
    if (rowsIn == nullptr) return jacobianNull(call, kind, kind.rowsParam);
    if (varsIn == nullptr) return jacobianNull(call, kind, "jacIndexVars");
  }
  // Comes after the early returns for an empty or ignored pattern, so those do not count as a
  // repeated description.
  if (haveSet) return repeatedCall(call);

  const int limit = itemCount(zc, kind.rows);
  const int rowCode = cons ? -510 : -532;
  // Marks the rows that belong to this callback, so each entry is tested in constant time. The
  // result of set() can be ignored because storeItems() has already refused duplicates.
  IndexMarks member(zc, limit);
  for (int i = 0; i < nRows; ++i) member.set(cbRows[i]);
  // Room first: running out of memory leaves the lists as they were.
  const int64_t base = cons ? m->nCJacNnz : m->nRJacNnz;
  // A reference to the record's field, so that growing the array updates the callback itself.
  int64_t *&places = cons ? cb->naCJacIndexMod : cb->naRJacIndex;
  {
    ModelGrowth g(zc);
    if (cons) {
      growJacobianRoom(g, m, base + count);
    } else {
      growResidualRoom(g, m, base + count);
    }
    // The record had no places before, hence the old length 0.
    g.grow(&places, 0, count);
    g.commit();
  }
  if (cons) reopenJacobianPattern(zc, m);  // in the room made: allocates nothing
  // With 10 entries in the list and count = 3, the pairs go to places 10, 11 and 12, and `places`
  // becomes {10, 11, 12}. Until the counts are raised after the loop, these entries lie beyond the
  // counted end, so an index error midway adds nothing to the list.
  for (int64_t k = 0; k < count; ++k) {
    const int row = dense ? denseForm.row(k) : rowsIn[k];
    const int var = dense ? denseForm.var(k) : varsIn[k];
    const auto element = static_cast<long long>(k);
    // Dense pairs pass these tests by construction; they matter for indices supplied by the host.
    if (var < 0 || var >= n) {
      call.error(-528, "ERROR: Variable index %d for sparse Jacobian element %lld outside of range.\n", var, element);
      return rangeLine(zc, -528, n);
    }
    if (row < 0 || row >= limit) {
      call.error(rowCode, "ERROR: %s index %d for sparse Jacobian element %lld outside of range.\n", kind.rowNoun,
                 row, element);
      return rangeLine(zc, rowCode, limit);
    }
    // Must follow the range check, because test() reads the mark at `row` without a bound check.
    if (!member.test(row)) {
      call.error(rowCode, "ERROR: %s index %d for sparse Jacobian element %lld was not set\n", kind.rowNoun, row,
                 element);
      logMessage(zc, "       as part of the callback through parameter %s passed to %s().\n", kind.rowList,
                 kind.creator);
      return rowCode;
    }
    appendJacobianEntry(m, cons, base + k, row, var);
    places[k] = base + k;
  }
  // Reached only when every pair was accepted. The model's count and the callback's own count grow
  // by the same amount.
  if (cons) {
    m->nCJacNnz = base + count;
    cb->nCJacNnz += count;
  } else {
    m->nRJacNnz = base + count;
    cb->nRJacNnz += count;
  }
  return 0;
}

// ---- ZV_set_cb_hess ----

int storeHessianPattern(const ApiCall &call, EvalCallback *cb, int64_t nnzH, const int *vars1, const int *vars2) {
  if (nnzH == 0) return 0;
  ZV_context *zc = call.zc;
  ModelInstance *m = zc->model;
  const int n = zc->app_n;
  const bool dense = isDense(nnzH);
  // Widened before multiplying: for n = 50000 the product n(n+1) is 2500050000, which no longer
  // fits in a 32-bit int, although half of it would.
  const int64_t count = dense ? static_cast<int64_t>(n) * (n + 1) / 2 : nnzH;
  // Empty unless the pattern is dense. They are declared at function level because vars1 and vars2
  // point into them until the last loop ends.
  WorkArray<int32_t> denseFirst(zc, dense ? count : 0);
  WorkArray<int32_t> denseSecond(zc, dense ? count : 0);
  if (dense) {
    fillDenseHessian(denseFirst, denseSecond, nnzH, n);
    vars1 = denseFirst.data();
    vars2 = denseSecond.data();
  } else {
    // The dense values were taken out above, so any negative count left here is an error.
    if (nnzH < 0) {
      return call.error(-526, "ERROR: The number of nonzero elements nnzH passed to %s() must be non-negative.\n",
                        call.fn);
    }
    for (const auto &[list, name] : {std::pair{vars1, "hessIndexVars1"}, std::pair{vars2, "hessIndexVars2"}}) {
      if (list == nullptr) {
        return call.error(-517, "ERROR: Parameter %s passed to %s() is NULL, but nnzH is positive.\n", name, call.fn);
      }
    }
  }
  if (cb->bHaveSetHess == 1) return repeatedCall(call);

  // The new entries start at the present end of the Hessian list; as for the Jacobian, the count
  // is raised only after the loop.
  const int64_t base = m->nHessNnz;
  {
    ModelGrowth g(zc);
    growHessianRoom(g, m, base + count);
    g.grow(&cb->naHessIndex, 0, count);
    g.commit();
  }
  reopenHessianPattern(zc, m);  // in the room made: allocates nothing
  for (int64_t k = 0; k < count; ++k) {
    // Both indices of a pair are checked before anything is written for it, and the name in the
    // tuple tells the host which array is at fault.
    for (const auto &[list, name] : {std::pair{vars1, "hessIndexVars1"}, std::pair{vars2, "hessIndexVars2"}}) {
      if (list[k] < 0 || list[k] >= n) {
        call.error(-528, "ERROR: Variable index %d in %s[%lld] outside of range.\n", list[k], name,
                   static_cast<long long>(k));
        return rangeLine(zc, -528, n);
      }
    }
    const int64_t place = base + k;
    // Each pair is stored with the smaller index as the row, so the host may give either triangle:
    // (5, 2) becomes row 2, column 5. The dense forms already have this order.
    m->naHessRows[place] = std::min(vars1[k], vars2[k]);
    m->naHessCols[place] = std::max(vars1[k], vars2[k]);
    m->daHessVals[place] = 0.0;
    // One past the last constraint index, so the entry is not tied to any single constraint.
    m->naHessObjConIndex[place] = zc->app_m;
    m->naHessTypes[place] = TERM_CALLBACK;
    cb->naHessIndex[k] = place;
  }
  m->nHessNnz = base + count;
  cb->nHessNnz += count;
  return 0;
}

// Guards of ZV_set_cb_grad and ZV_set_cb_hess: after a solve only callbacks
// added since may be described.
int enterPatternCall(const ApiCall &call, const EvalCallback *cb) {
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  if (int rc = checkCallbackHandle(call, cb, "ZV_add_eval_callback")) return rc;
  // The handle must be checked first, as its nId is read here. With nCallbacksAtSolve = 2,
  // callbacks 0 and 1 go through notAfterSolve(), while callback 2 may be described at once.
  if (cb->nId < call.zc->model->nCallbacksAtSolve) return call.notAfterSolve();
  return 0;
}

// The end of every pattern call: the description counts as given even when
// it failed; only a good one stores the routine.
int finishPatternCall(ZV_context *zc, int rc, int32_t *given, ZV_eval_routine *slot, ZV_eval_routine routine,
                      bool changesModel) {
  *given = 1;
  // The routine stored before, if there was one, stays in place after a failure, and the model is
  // not marked as changed.
  if (rc != 0) return rc;
  *slot = routine;
  if (changesModel) markModelChanged(zc, CHANGE_CALLBACKS);
  return 0;
}

}  // namespace

int setCallbackGradient(ZV_context *zc, EvalCallback *cb, int nV, const int *objGradIndexVars, int64_t nnzJ,
                        const int *jacIndexCons, const int *jacIndexVars, ZV_eval_routine gradCallback,
                        Locking locking) {
  const ApiCall call{zc, "ZV_set_cb_grad", CallKind::Build, locking};
  if (int rc = enterPatternCall(call, cb)) return rc;
  return call.locked([&] {
    // The objective part runs first, and an error in it skips the Jacobian part.
    int rc = storeObjectivePattern(call, cb, nV, objGradIndexVars);
    try {
      // bHaveSetGrad is still unchanged here, since finishPatternCall() sets it at the end;
      // otherwise the second half of one call would be refused as a repetition of the first.
      if (rc == 0) rc = storeJacobianPattern(call, kConJacobian, cb, nnzJ, jacIndexCons, jacIndexVars, cb->bHaveSetGrad);
    } catch (...) {
      // Out of memory: the objective pattern stored just now goes too.
      if (cb->bHaveSetGrad == 0) {
        // Done only if no description was given before, because then the pattern can only come
        // from this call. The exception bypasses finishPatternCall(), so the flag stays 0 and the
        // host may try again.
        freeInts(&cb->objIndexVars);
        cb->nnzObj = 0;
      }
      throw;
    }
    return finishPatternCall(zc, rc, &cb->bHaveSetGrad, &cb->gradCallback, gradCallback, true);
  });
}

int setCallbackRsdJacobian(ZV_context *zc, EvalCallback *cb, int64_t nnzJ, const int *jacIndexRsds,
                           const int *jacIndexVars, ZV_eval_routine rsdJacCallback, Locking locking) {
  const ApiCall call{zc, "ZV_set_cb_rsd_jac", CallKind::Build, locking};
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS | NEED_RSDS)) return rc;
  // Stricter than enterPatternCall(): after a solve no residual callback may be described,
  // whatever its nId.
  if (int rc = call.notAfterSolve()) return rc;
  if (int rc = checkCallbackHandle(call, cb, "ZV_add_lsq_eval_callback")) return rc;
  return call.locked([&] {
    const int rc = storeJacobianPattern(call, kRsdJacobian, cb, nnzJ, jacIndexRsds, jacIndexVars, cb->bHaveSetRsdJac);
    // The last argument is false: as in describeNewCallback(), a residual routine does not mark
    // the model as changed.
    return finishPatternCall(zc, rc, &cb->bHaveSetRsdJac, &cb->rsdJacCallback, rsdJacCallback, false);
  });
}

extern "C" {

ZV_API int ZV_set_cb_grad(ZV_context_ptr zc, EvalCallback *cb, const int nV, const int *objGradIndexVars,
                          const int64_t nnzJ, const int *jacIndexCons, const int *jacIndexVars,
                          ZV_eval_routine gradCallback) {
  return setCallbackGradient(zc, cb, nV, objGradIndexVars, nnzJ, jacIndexCons, jacIndexVars, gradCallback,
                             Locking::Take);
}

ZV_API int ZV_set_cb_hess(ZV_context_ptr zc, EvalCallback *cb, const int64_t nnzH, const int *hessIndexVars1,
                          const int *hessIndexVars2, ZV_eval_routine hessCallback) {
  const ApiCall call{zc, "ZV_set_cb_hess"};
  if (int rc = enterPatternCall(call, cb)) return rc;
  return call.locked([&] {
    // The result is passed on even when it is an error, because finishPatternCall() must still
    // record that a description was given.
    const int rc = storeHessianPattern(call, cb, nnzH, hessIndexVars1, hessIndexVars2);
    return finishPatternCall(zc, rc, &cb->bHaveSetHess, &cb->hessCallback, hessCallback, true);
  });
}

ZV_API int ZV_set_cb_rsd_jac(ZV_context_ptr zc, EvalCallback *cb, const int64_t nnzJ, const int *jacIndexRsds,
                             const int *jacIndexVars, ZV_eval_routine rsdJacCallback) {
  return setCallbackRsdJacobian(zc, cb, nnzJ, jacIndexRsds, jacIndexVars, rsdJacCallback, Locking::Take);
}

}  // extern "C"
