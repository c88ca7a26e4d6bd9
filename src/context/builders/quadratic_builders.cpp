// Quadratic structure of a ZV_ model: terms q * x_i * x_j of the objective
// and the constraints, stored in normal form (first index not above the
// second, Hessian value q off the diagonal and 2q on it). A term whose
// second index is negative is the linear term q * x_i. Deletions wait for
// the next solve, like the linear ones.
#include <cmath>

#include "context/builders/builder_entries.h"
#include "context/builders/structure_builders.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// The constraint adders need both variables and constraints. With no solve guard, terms can also
// be added between solves.
const StructureFamily kAddCon{"ZV_add_con_quadratic_struct", "ZV_add_con_quadratic_struct_one",
                              NEED_VARS | NEED_CONS, SolveGuard::None, true};
// Differs from kAddCon in its solve guard, which is NotAfterSolve here.
const StructureFamily kAddConOne{"ZV_add_con_quadratic_struct", "ZV_add_con_quadratic_struct_one",
                                 NEED_VARS | NEED_CONS, SolveGuard::NotAfterSolve, true};
const StructureFamily kAddObj{"ZV_add_obj_quadratic_struct", nullptr, NEED_VARS, SolveGuard::None};
// Deletions are only recorded for the next solve, and this family asks for an earlier solve
// through its guard.
const StructureFamily kDelCon{"ZV_del_con_quadratic_struct", nullptr, NEED_VARS | NEED_CONS,
                              SolveGuard::SolvedBefore};
const StructureFamily kDelObj{"ZV_del_obj_quadratic_struct", nullptr, NEED_VARS | NEED_CONS,
                              SolveGuard::SolvedBefore};
const StructureFamily kDelObjAll{"ZV_del_obj_quadratic_struct_all", nullptr, NEED_VARS, SolveGuard::SolvedBefore};

// The arrays of one call; cons NULL: objective terms.
struct QuadraticTerms {
  // The struct holds borrowed pointers into the caller's arrays, each with nnz entries; it copies
  // and frees none of them.
  int64_t nnz;
  const int *cons;
  const int *vars1;
  // In add calls a negative entry marks a linear term.
  const int *vars2;
  // NULL for deletions, which name terms by their indices alone.
  const double *coefs;
};

// Reports a bad index in two lines: what was passed and where, then the permitted range.
// nonNegative is false for the second variable of an add call, where a negative index is legal and
// the message must not forbid it.
int rangeError(const ApiCall &call, int code, const char *what, int index, const char *param, int64_t k,
               int limit, bool nonNegative) {
  const int rc = call.error(code, "ERROR: %s index %d in %s[%lld] outside of range.\n", what, index, param,
                            static_cast<long long>(k));
  if (nonNegative) {
    logMessage(call.zc, "       The index should be less than %d and non-negative.\n", limit);
  } else {
    logMessage(call.zc, "       The index should be less than %d.\n", limit);
  }
  return rc;
}

// The checks of term k of an add call, in order: constraint, first and
// second variable (negative allowed: a linear term), coefficient.
int checkAddedTerm(const ApiCall &call, const QuadraticTerms &t, int64_t k) {
  const ZV_context *zc = call.zc;
  // The -1 is a placeholder for objective terms; the range test and the message that use con are
  // both limited to constraint terms.
  const int con = t.cons != nullptr ? t.cons[k] : -1;
  if (t.cons != nullptr && (con < 0 || con >= zc->app_m)) {
    return rangeError(call, -510, "Constraint", con, "indexCons", k, zc->app_m, true);
  }
  if (t.vars1[k] < 0 || t.vars1[k] >= zc->app_n) {
    return rangeError(call, -528, "Variable", t.vars1[k], "indexVars1", k, zc->app_n, true);
  }
  // Only the upper limit is tested. With 4 variables, 3 and -1 pass while 4 is refused.
  if (t.vars2[k] >= zc->app_n) return rangeError(call, -528, "Variable", t.vars2[k], "indexVars2", k, zc->app_n, false);
  if (std::isfinite(t.coefs[k])) return 0;
  // Narrowed to int to match the %d in both messages.
  const auto pos = static_cast<int>(k);
  int rc = 0;
  if (t.cons != nullptr) {
    rc = call.error(-507, "ERROR: Constraint quadratic coefficient %d corresponding to\n", pos);
    logMessage(call.zc, "       constraint index=%d, variable1 index=%d, variable2 index=%d is undefined.\n", con,
               t.vars1[k], t.vars2[k]);
  } else {
    rc = call.error(-529, "ERROR: Objective quadratic coefficient %d corresponding to\n", pos);
    logMessage(call.zc, "       variable1 index=%d, variable2 index=%d is undefined.\n", t.vars1[k], t.vars2[k]);
  }
  return rc;
}

// Terms in the caller's order until the first bad one. Constraint terms with
// a zero coefficient are dropped, objective ones kept; terms with a negative
// second index go to the linear store, also when a later term fails. The
// room for the quadratic terms is made before the linear ones are stored, so
// that running out of memory stores neither.
int addQuadraticTerms(const ApiCall &call, const QuadraticTerms &t) {
  // As an example, take three valid constraint terms with coefficients 2, 0, 3 and second indices
  // 1, 4, -1. The first is quadratic, the second is dropped and the third is linear. So checked is
  // 3, nQuadratic is 1, nLinear is 1 and subset is true.
  ZV_context *zc = call.zc;
  const bool objective = t.cons == nullptr;
  auto kept = [&](int64_t k) { return objective || t.coefs[k] != 0.0; };
  int rc = 0;
  int64_t checked = 0;
  int64_t nQuadratic = 0;
  for (; checked < t.nnz; ++checked) {
    if ((rc = checkAddedTerm(call, t, checked)) != 0) break;
    if (kept(checked) && t.vars2[checked] >= 0) ++nQuadratic;
  }
  // One bad term cancels all quadratic terms of the call, while the linear terms before it are
  // still stored below.
  if (rc != 0) nQuadratic = 0;
  // Counts only the checked prefix, as later entries have not been validated. Linear terms with a
  // zero coefficient are included, so for constraints this is an upper bound on what gets stored.
  const int64_t nLinear = std::count_if(t.vars2, t.vars2 + checked, [](int v) { return v < 0; });
  const Scratch<int32_t> linCons(zc, nLinear), linVars(zc, nLinear);
  const Scratch<double> linCoefs(zc, nLinear);
  // Copies are needed only when some terms are left out. If all terms are quadratic and kept, the
  // caller's arrays are passed on as they are and these buffers have size 0.
  const bool subset = nQuadratic > 0 && nQuadratic < t.nnz;
  const Scratch<int32_t> cons(zc, subset ? nQuadratic : 0), vars1(zc, subset ? nQuadratic : 0),
      vars2(zc, subset ? nQuadratic : 0);
  const Scratch<double> coefs(zc, subset ? nQuadratic : 0);
  ModelInstance *m = zc->model;
  // Room is reserved as if each term needed an entry of its own.
  if (nQuadratic > 0) {
    ModelGrowth g(zc);
    growHessianRoom(g, m, m->nHessNnz + nQuadratic);
    g.commit();
  }
  if (nLinear > 0) {
    int64_t j = 0;
    for (int64_t k = 0; k < checked; ++k) {
      if (t.vars2[k] >= 0 || !kept(k)) continue;
      // Objective terms have no constraint array to read, and linCons is not passed on for them.
      if (!objective) linCons[j] = t.cons[k];
      linVars[j] = t.vars1[k];
      linCoefs[j++] = t.coefs[k];
    }
    // The terms passed the checks of the linear adders already.
    const int linearRc = objective ? addObjLinearTerms(call, j, linVars.get(), linCoefs.get())
                                   : addConLinearTerms(call, j, linCons.get(), linVars.get(), linCoefs.get());
    // An error from the checks takes precedence over the result of the linear adder.
    if (rc == 0) rc = linearRc;
  }
  // A call with only linear terms ends here, so it does not mark the quadratic part as changed.
  if (rc != 0 || nQuadratic == 0) return rc;

  QuadraticStore *store = m->quadratic;
  // nQuadratic is above 0 at this point, so not being a subset means that it equals nnz.
  if (!subset) {
    appendQuadraticTerms(store, t.nnz, t.cons, t.vars1, t.vars2, t.coefs);
  } else {
    int64_t j = 0;
    for (int64_t k = 0; k < t.nnz; ++k) {
      if (t.vars2[k] < 0 || !kept(k)) continue;
      // In the copied form each objective term carries constraint -1, whereas the direct form
      // passes a NULL array.
      cons[j] = objective ? -1 : t.cons[k];
      vars1[j] = t.vars1[k];
      vars2[j] = t.vars2[k];
      coefs[j++] = t.coefs[k];
    }
    // The pair of indices is passed on in the caller's order; it is not rearranged in this
    // function.
    appendQuadraticTerms(store, nQuadratic, cons.get(), vars1.get(), vars2.get(), coefs.get());
  }
  if (objective) zc->model->objAdded = 1;
  markModelChanged(zc, CHANGE_QUADRATIC);
  return 0;
}

// Requests are checked as a whole before any is recorded.
int delQuadraticTerms(const ApiCall &call, const QuadraticTerms &t) {
  // A separate pass over all terms comes first, so a bad index in the last one leaves no earlier
  // request recorded. Both variable indices go through the same index check, without the reading
  // of a negative second index as a linear term.
  for (int64_t k = 0; k < t.nnz; ++k) {
    if (int rc = call.index(Items::Vars, t.vars1[k])) return rc;
    if (int rc = call.index(Items::Vars, t.vars2[k])) return rc;
    if (t.cons != nullptr) {
      if (int rc = call.index(Items::Cons, t.cons[k])) return rc;
    }
  }
  recordQuadraticDeletes(call.zc->model->quadratic, t.nnz, t.cons, t.vars1, t.vars2);
  markModelChanged(call.zc, CHANGE_QUADRATIC);
  return 0;
}

// Wraps a core function so that it runs under lockedGrowth with the given terms. The terms are
// captured by value, because callers may pass a temporary struct; the arrays it points to must
// still outlive the call.
template <typename Core>
auto lockedCore(const QuadraticTerms &t, Core core) {
  return [t, core](const ApiCall &call) { return call.lockedGrowth([&] { return core(call, t); }); };
}

}  // namespace

// The locking argument lets the model loaders call this while they already hold the mutex; the
// public function passes Locking::Take. Each array goes along with its parameter name.
int addConQuadraticStruct(ZV_context *zc, int64_t nnz, const int *indexCons, const int *indexVars1,
                          const int *indexVars2, const double *coefs, Locking locking) {
  const QuadraticTerms t{nnz, indexCons, indexVars1, indexVars2, coefs};
  return structShape(kAddCon, zc, nnz,
                     {{indexCons, "indexCons"}, {indexVars1, "indexVars1"}, {indexVars2, "indexVars2"},
                      {coefs, "coefs"}},
                     lockedCore(t, addQuadraticTerms), locking);
}

// The NULL constraint array is what makes addQuadraticTerms treat the terms as objective ones.
int addObjQuadraticStruct(ZV_context *zc, int64_t nnz, const int *indexVars1, const int *indexVars2,
                          const double *coefs, Locking locking) {
  const QuadraticTerms t{nnz, nullptr, indexVars1, indexVars2, coefs};
  return structShape(kAddObj, zc, nnz, {{indexVars1, "indexVars1"}, {indexVars2, "indexVars2"}, {coefs, "coefs"}},
                     lockedCore(t, addQuadraticTerms), locking);
}

extern "C" {

ZV_API int ZV_add_con_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                       const int *indexVars1, const int *indexVars2, const double *coefs) {
  return addConQuadraticStruct(zc, nnz, indexCons, indexVars1, indexVars2, coefs, Locking::Take);
}
// oneShape provides an array of constraint indices for the single indexCon, and the lambda passes
// it to the public struct function. That function makes its own checks and takes the lock itself.
ZV_API int ZV_add_con_quadratic_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                           const int *indexVars1, const int *indexVars2, const double *coefs) {
  return oneShape(kAddConOne, zc, nnz, indexCon, [&](const int *cons) {
    return ZV_add_con_quadratic_struct(zc, nnz, cons, indexVars1, indexVars2, coefs);
  });
}
// A single term is a list of length 1 made from the addresses of the parameters, which stay valid
// until the call returns. It therefore follows all the list rules: a zero coefficient is dropped
// and a negative indexVar2 gives a linear term.
ZV_API int ZV_add_con_quadratic_term(ZV_context_ptr zc, const int indexCon, const int indexVar1,
                                     const int indexVar2, const double coef) {
  return termShape(kAddCon, zc, lockedCore({1, &indexCon, &indexVar1, &indexVar2, &coef}, addQuadraticTerms));
}

ZV_API int ZV_add_obj_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexVars1,
                                       const int *indexVars2, const double *coefs) {
  return addObjQuadraticStruct(zc, nnz, indexVars1, indexVars2, coefs, Locking::Take);
}
// Unlike the constraint form, a zero coefficient is kept here, so the term enters the structure.
// For example, indices 0 and -1 with coefficient 3 add the linear term 3 * x_0.
ZV_API int ZV_add_obj_quadratic_term(ZV_context_ptr zc, const int indexVar1, const int indexVar2,
                                     const double coef) {
  return termShape(kAddObj, zc, lockedCore({1, nullptr, &indexVar1, &indexVar2, &coef}, addQuadraticTerms));
}

// Takes no coefficients, and nothing leaves the model during the call: the request is recorded and
// the quadratic part is marked as changed.
ZV_API int ZV_del_con_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                       const int *indexVars1, const int *indexVars2) {
  const QuadraticTerms t{nnz, indexCons, indexVars1, indexVars2, nullptr};
  return structShape(kDelCon, zc, nnz,
                     {{indexCons, "indexCons"}, {indexVars1, "indexVars1"}, {indexVars2, "indexVars2"}},
                     lockedCore(t, delQuadraticTerms));
}
// Shares its core with the constraint form; the NULL constraint array skips the constraint index
// check and marks the requests as objective ones.
ZV_API int ZV_del_obj_quadratic_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexVars1,
                                       const int *indexVars2) {
  const QuadraticTerms t{nnz, nullptr, indexVars1, indexVars2, nullptr};
  return structShape(kDelObj, zc, nnz, {{indexVars1, "indexVars1"}, {indexVars2, "indexVars2"}},
                     lockedCore(t, delQuadraticTerms));
}
// Sets one flag instead of listing terms, so there are no indices to check. The flag and the
// change mark are set under the same lock.
ZV_API int ZV_del_obj_quadratic_struct_all(ZV_context_ptr zc) {
  return termShape(kDelObjAll, zc, [&](const ApiCall &call) {
    return call.lockedGrowth([&] {
      zc->model->quadratic->deleteAllObj = 1;
      markModelChanged(zc, CHANGE_QUADRATIC);
      return 0;
    });
  });
}

}  // extern "C"
