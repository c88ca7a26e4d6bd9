// Linear structure of a ZV_ model: terms of the constraints, the objective
// and the residuals. Additions take effect at once; deletions are recorded
// and applied by the next solve to the terms present at the last one; a
// change is a deletion followed by an addition.
#include <cmath>

#include "context/builders/builder_entries.h"
#include "context/builders/structure_builders.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "zorvan.h"

namespace {

// Additions carry no solve guard and may come before or after a solve. Deletions and changes need
// an earlier solve, because they refer to the terms present at it.
const StructureFamily kAddCon{"ZV_add_con_linear_struct", "ZV_add_con_linear_struct_one", NEED_VARS | NEED_CONS,
                              SolveGuard::None};
const StructureFamily kDelCon{"ZV_del_con_linear_struct", "ZV_del_con_linear_struct_one", NEED_VARS | NEED_CONS,
                              SolveGuard::SolvedBefore};
const StructureFamily kChgCon{"ZV_chg_con_linear_struct", "ZV_chg_con_linear_struct_one", NEED_VARS | NEED_CONS,
                              SolveGuard::SolvedBefore};
// The objective has no form that fixes one index for a whole list, so the second name is null.
const StructureFamily kAddObj{"ZV_add_obj_linear_struct", nullptr, NEED_VARS, SolveGuard::None};
const StructureFamily kDelObj{"ZV_del_obj_linear_struct", nullptr, NEED_VARS, SolveGuard::SolvedBefore};
const StructureFamily kChgObj{"ZV_chg_obj_linear_struct", nullptr, NEED_VARS, SolveGuard::SolvedBefore};
const StructureFamily kAddRsd{"ZV_add_rsd_linear_struct", "ZV_add_rsd_linear_struct_one", NEED_VARS | NEED_RSDS,
                              SolveGuard::NotAfterSolve};

LinearStore *linearStore(const ApiCall &call) { return call.zc->model->linear; }

// The one result of an addition that makes changeTerms take the deletion back.
constexpr int kOutOfMemory = -503;

// A change is a deletion and an addition: when the addition runs out of
// memory (and so stored nothing) the deletion it follows is taken back, so
// that the change is all or nothing. pending: the store's deletion count.
template <typename Del, typename Add>
int changeTerms(const ApiCall &call, int64_t LinearStore::*pending, Del del, Add add) {
  ZV_context *zc = call.zc;
  // Both values are read before the deletion runs, since it alters them. With 4 deletions pending
  // and 2 more requested the count goes to 6, and a failed allocation brings it back to 4.
  const int64_t pendingBefore = zc->model->linear->*pending;
  const int32_t levelBefore = zc->modelChangeLevel;
  // A refused deletion ends the change before any term is added.
  if (int rc = del()) return rc;
  const int rc = add();
  if (rc != kOutOfMemory) return rc;
  // The deletion and the addition each lock for themselves, so the restore has to take the lock
  // again.
  call.locked([&] {
    zc->model->linear->*pending = pendingBefore;
    // The change level goes back together with the count, so the next solve is not told of a
    // change that was undone.
    zc->modelChangeLevel = levelBefore;
    return 0;
  });
  return rc;
}

// The whole list is checked before the append, so a bad entry stores nothing. Zero coefficients
// are kept, and no model change is marked because this family is refused after a solve.
int addRsdLinearTerms(const ApiCall &call, int64_t nnz, const int *rsds, const int *vars, const double *coefs) {
  for (int64_t k = 0; k < nnz; ++k) {
    if (int rc = call.index(Items::Vars, vars[k])) return rc;
    if (int rc = call.index(Items::Rsds, rsds[k])) return rc;
    if (!std::isfinite(coefs[k])) return call.undefinedRsdCoef(static_cast<int>(k), rsds[k], vars[k]);
  }
  appendLinearRsdTerms(linearStore(call), nnz, rsds, vars, coefs);
  return 0;
}

// Requests are checked as a whole before any is recorded.
int delConLinearTerms(const ApiCall &call, int64_t nnz, const int *cons, const int *vars) {
  // Only the index ranges are checked; whether a term exists for the pair is not tested here.
  for (int64_t k = 0; k < nnz; ++k) {
    if (int rc = call.index(Items::Vars, vars[k])) return rc;
    if (int rc = call.index(Items::Cons, cons[k])) return rc;
  }
  recordLinearConDeletes(linearStore(call), nnz, cons, vars);
  markModelChanged(call.zc, CHANGE_LINEAR);
  return 0;
}

// Works like the constraint deletion: one bad index refuses the whole list before anything is
// recorded.
int delObjLinearTerms(const ApiCall &call, int64_t nnz, const int *vars) {
  for (int64_t k = 0; k < nnz; ++k) {
    if (int rc = call.index(Items::Vars, vars[k])) return rc;
  }
  recordLinearObjDeletes(linearStore(call), nnz, vars);
  markModelChanged(call.zc, CHANGE_LINEAR);
  return 0;
}

// Empties the objective's linear part at once, also before a first solve.
int delAllObjLinearTerms(const ApiCall &call) {
  ZV_context *zc = call.zc;
  LinearStore *store = linearStore(call);
  freeInts(&store->objVars);
  freeDoubles(&store->objCoefs);
  store->nObjTerms = 0;
  // Pending deletions go as well, since the terms they refer to no longer exist.
  freeInts(&store->objDeleteVars);
  store->nObjDeletes = 0;
  // With no terms left from the last solve, a later deletion has nothing older to match.
  store->nObjTermsAtSolve = 0;
  // Only type 1 falls back to -1; an objective of another type keeps it, as just its linear part
  // is removed.
  if (zc->objType == 1) zc->objType = -1;
  markModelChanged(zc, CHANGE_LINEAR);
  zc->model->objLinearAdded = 0;
  return 0;
}

}  // namespace

// Terms with a zero coefficient are not stored; when every coefficient is
// zero no index is checked either.
int addConLinearTerms(const ApiCall &call, int64_t nnz, const int *cons, const int *vars, const double *coefs) {
  // NaN compares unequal to zero, so it is counted here and reaches the isfinite test below
  // instead of being dropped as a zero. A negative zero is dropped.
  const int64_t count = std::count_if(coefs, coefs + nnz, [](double a) { return a != 0.0; });
  // This returns before the change mark, so a list of zeros does not make the model look modified.
  if (count == 0) return 0;
  // Once one coefficient is nonzero, the indices of the zero entries are checked too, although
  // those entries are not stored.
  for (int64_t k = 0; k < nnz; ++k) {
    if (int rc = call.index(Items::Vars, vars[k])) return rc;
    if (int rc = call.index(Items::Cons, cons[k])) return rc;
    if (!std::isfinite(coefs[k])) return call.undefinedConCoef(static_cast<int>(k), cons[k], vars[k]);
  }
  LinearStore *store = linearStore(call);
  // Without zeros the caller's arrays can be appended directly, with no scratch copies.
  if (count == nnz) {
    appendLinearConTerms(store, nnz, cons, vars, coefs);
  } else {
    // The scratch arrays are sized by the nonzero count. Coefficients 2, 0, 5 give count 2, and
    // the entries at positions 0 and 2 move to 0 and 1.
    const Scratch<int32_t> keptCons(call.zc, count);
    const Scratch<int32_t> keptVars(call.zc, count);
    const Scratch<double> keptCoefs(call.zc, count);
    int64_t j = 0;
    for (int64_t k = 0; k < nnz; ++k) {
      if (coefs[k] == 0.0) continue;
      keptCons[j] = cons[k];
      keptVars[j] = vars[k];
      // j advances only in this last store, so the three arrays stay aligned.
      keptCoefs[j++] = coefs[k];
    }
    appendLinearConTerms(store, count, keptCons.get(), keptVars.get(), keptCoefs.get());
  }
  markModelChanged(call.zc, CHANGE_LINEAR);
  return 0;
}

// Zero coefficients are stored like any other.
int addObjLinearTerms(const ApiCall &call, int64_t nnz, const int *vars, const double *coefs) {
  for (int64_t k = 0; k < nnz; ++k) {
    if (int rc = call.index(Items::Vars, vars[k])) return rc;
    if (!std::isfinite(coefs[k])) return call.undefinedObjCoef(static_cast<int>(k), vars[k]);
  }
  appendLinearObjTerms(linearStore(call), nnz, vars, coefs);
  // Set even when all coefficients are zero, because the objective stores those terms too.
  call.zc->model->objAdded = 1;
  markModelChanged(call.zc, CHANGE_LINEAR);
  return 0;
}

// The locking argument is passed on to structShape, so internal callers can choose it; the public
// function below always passes Locking::Take.
int addConLinearStruct(ZV_context *zc, int64_t nnz, const int *indexCons, const int *indexVars,
                       const double *coefs, Locking locking) {
  return structShape(
      kAddCon, zc, nnz, {{indexCons, "indexCons"}, {indexVars, "indexVars"}, {coefs, "coefs"}},
      [&](const ApiCall &call) {
        // Checks and append run in the same lockedGrowth section, so no other locked call can come
        // between them.
        return call.lockedGrowth([&] { return addConLinearTerms(call, nnz, indexCons, indexVars, coefs); });
      },
      locking);
}

// The objective counterpart of addConLinearStruct, without a constraint list and with an int
// count.
int addObjLinearStruct(ZV_context *zc, int nnz, const int *indexVars, const double *coefs, Locking locking) {
  return structShape(
      kAddObj, zc, nnz, {{indexVars, "indexVars"}, {coefs, "coefs"}},
      [&](const ApiCall &call) { return call.lockedGrowth([&] { return addObjLinearTerms(call, nnz, indexVars, coefs); }); },
      locking);
}

extern "C" {

// Constraints.
ZV_API int ZV_add_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars, const double *coefs) {
  return addConLinearStruct(zc, nnz, indexCons, indexVars, coefs, Locking::Take);
}
ZV_API int ZV_add_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars, const double *coefs) {
  // The list form reads nnz entries of cons, so the single index has to be repeated: constraint 4
  // with nnz 3 needs 4, 4, 4.
  return oneShape(kAddCon, zc, nnz, indexCon,
                  [&](const int *cons) { return ZV_add_con_linear_struct(zc, nnz, cons, indexVars, coefs); });
}
// The by-value arguments serve as lists of length one. A zero coefficient succeeds without storing
// a term or checking the two indices.
ZV_API int ZV_add_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar, const double coef) {
  return termShape(kAddCon, zc, [&](const ApiCall &call) {
    return call.lockedGrowth([&] { return addConLinearTerms(call, 1, &indexCon, &indexVar, &coef); });
  });
}

ZV_API int ZV_del_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars) {
  return structShape(kDelCon, zc, nnz, {{indexCons, "indexCons"}, {indexVars, "indexVars"}},
                     [&](const ApiCall &call) {
                       // This only records the requests; the stored terms are still there when the
                       // call returns.
                       return call.lockedGrowth([&] { return delConLinearTerms(call, nnz, indexCons, indexVars); });
                     });
}
ZV_API int ZV_del_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars) {
  return oneShape(kDelCon, zc, nnz, indexCon,
                  [&](const int *cons) { return ZV_del_con_linear_struct(zc, nnz, cons, indexVars); });
}
ZV_API int ZV_del_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar) {
  // Uses the same checks and recording as the list form, so a single deletion marks the model
  // changed as well.
  return termShape(kDelCon, zc, [&](const ApiCall &call) {
    return call.lockedGrowth([&] { return delConLinearTerms(call, 1, &indexCon, &indexVar); });
  });
}

ZV_API int ZV_chg_con_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexCons,
                                    const int *indexVars, const double *coefs) {
  return structShape(kChgCon, zc, nnz, {{indexCons, "indexCons"}, {indexVars, "indexVars"}, {coefs, "coefs"}},
                     [&](const ApiCall &call) {
                       // Deletions apply to terms from the last solve, so the terms added here are
                       // not hit by them. A new coefficient of 0 adds nothing, which turns the
                       // change into a plain deletion.
                       return changeTerms(
                           call, &LinearStore::nConDeletes,
                           [&] { return ZV_del_con_linear_struct(zc, nnz, indexCons, indexVars); },
                           [&] { return ZV_add_con_linear_struct(zc, nnz, indexCons, indexVars, coefs); });
                     });
}
ZV_API int ZV_chg_con_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexCon,
                                        const int *indexVars, const double *coefs) {
  // The repeated index list reaches the list form of the change, so the rollback in changeTerms
  // covers this form too.
  return oneShape(kChgCon, zc, nnz, indexCon,
                  [&](const int *cons) { return ZV_chg_con_linear_struct(zc, nnz, cons, indexVars, coefs); });
}
ZV_API int ZV_chg_con_linear_term(ZV_context_ptr zc, const int indexCon, const int indexVar, const double coef) {
  return termShape(kChgCon, zc, [&](const ApiCall &call) {
    // Both steps are the public single-term calls, which run their own entry checks again.
    return changeTerms(
        call, &LinearStore::nConDeletes, [&] { return ZV_del_con_linear_term(zc, indexCon, indexVar); },
        [&] { return ZV_add_con_linear_term(zc, indexCon, indexVar, coef); });
  });
}

// Objective.
ZV_API int ZV_add_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars, const double *coefs) {
  return addObjLinearStruct(zc, nnz, indexVars, coefs, Locking::Take);
}
ZV_API int ZV_add_obj_linear_term(ZV_context_ptr zc, const int indexVar, const double coef) {
  return termShape(kAddObj, zc, [&](const ApiCall &call) {
    // Unlike the constraint version, a zero coefficient is stored, and the variable index is
    // checked in every case.
    return call.lockedGrowth([&] { return addObjLinearTerms(call, 1, &indexVar, &coef); });
  });
}

ZV_API int ZV_del_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars) {
  return structShape(kDelObj, zc, nnz, {{indexVars, "indexVars"}}, [&](const ApiCall &call) {
    // As with constraints, the terms stay in the store until the next solve applies the request.
    return call.lockedGrowth([&] { return delObjLinearTerms(call, nnz, indexVars); });
  });
}
ZV_API int ZV_del_obj_linear_term(ZV_context_ptr zc, const int indexVar) {
  return termShape(kDelObj, zc, [&](const ApiCall &call) {
    return call.lockedGrowth([&] { return delObjLinearTerms(call, 1, &indexVar); });
  });
}
ZV_API int ZV_del_obj_linear_struct_all(ZV_context_ptr zc) {
  // A family of its own is needed because the other objective deletions require an earlier solve,
  // while emptying the objective does not.
  const StructureFamily all{"ZV_del_obj_linear_struct_all", nullptr, NEED_VARS, SolveGuard::None};
  return termShape(all, zc, [&](const ApiCall &call) {
    return call.lockedGrowth([&] { return delAllObjLinearTerms(call); });
  });
}

ZV_API int ZV_chg_obj_linear_struct(ZV_context_ptr zc, const int nnz, const int *indexVars, const double *coefs) {
  return structShape(kChgObj, zc, nnz, {{indexVars, "indexVars"}, {coefs, "coefs"}}, [&](const ApiCall &call) {
    // The objective has its own deletion counter, so a rollback here leaves pending constraint
    // deletions alone. A coefficient changed to 0 stays as a stored zero term.
    return changeTerms(
        call, &LinearStore::nObjDeletes, [&] { return ZV_del_obj_linear_struct(zc, nnz, indexVars); },
        [&] { return ZV_add_obj_linear_struct(zc, nnz, indexVars, coefs); });
  });
}
ZV_API int ZV_chg_obj_linear_term(ZV_context_ptr zc, const int indexVar, const double coef) {
  return termShape(kChgObj, zc, [&](const ApiCall &call) {
    // The member pointer must name the counter that the deletion raises; with the constraints'
    // counter a failed addition would leave this deletion pending.
    return changeTerms(
        call, &LinearStore::nObjDeletes, [&] { return ZV_del_obj_linear_term(zc, indexVar); },
        [&] { return ZV_add_obj_linear_term(zc, indexVar, coef); });
  });
}

// Residuals: their structure is fixed once the model has been solved.
ZV_API int ZV_add_rsd_linear_struct(ZV_context_ptr zc, const int64_t nnz, const int *indexRsds,
                                    const int *indexVars, const double *coefs) {
  return structShape(kAddRsd, zc, nnz, {{indexRsds, "indexRsds"}, {indexVars, "indexVars"}, {coefs, "coefs"}},
                     [&](const ApiCall &call) {
                       // There is no deletion or change for residuals here, so terms added before
                       // the first solve are final.
                       return call.lockedGrowth([&] { return addRsdLinearTerms(call, nnz, indexRsds, indexVars, coefs); });
                     });
}
ZV_API int ZV_add_rsd_linear_struct_one(ZV_context_ptr zc, const int64_t nnz, const int indexRsd,
                                        const int *indexVars, const double *coefs) {
  // As for constraints, the one residual index is repeated nnz times for the list form.
  return oneShape(kAddRsd, zc, nnz, indexRsd,
                  [&](const int *rsds) { return ZV_add_rsd_linear_struct(zc, nnz, rsds, indexVars, coefs); });
}
ZV_API int ZV_add_rsd_linear_term(ZV_context_ptr zc, const int indexRsd, const int indexVar, const double coef) {
  return termShape(kAddRsd, zc, [&](const ApiCall &call) {
    // A non-finite coefficient is reported with position 0, as the list has a single entry.
    return call.lockedGrowth([&] { return addRsdLinearTerms(call, 1, &indexRsd, &indexVar, &coef); });
  });
}

}  // extern "C"
