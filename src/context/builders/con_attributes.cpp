// Optional attributes of constraints: feasibility tolerances, scale factors,
// names, honour-bounds flags and initial multipliers. None of them is
// refused after a solve.
#include <cmath>

#include "context/builders/builder_entries.h"
#include "context/builders/item_attributes.h"
#include "context/builders/item_names.h"
#include "zorvan.h"

namespace {

// Shared shape of the constraint attribute setters: they differ only in function names and in the
// parameter name used for the values.
SetterFamily conFamily(const char *allName, const char *listName, const char *valueParam) {
  return {allName, listName, Items::Cons, SolveGuard::None, valueParam};
}

const SetterFamily kFeasTols = conFamily("ZV_set_con_feastols_all", "ZV_set_con_feastols", "cFeasTols");

// Creates the tolerance array on first use, with 0.0 for each constraint, so constraints the
// caller does not list keep the default. growConstraintArrays lengthens it with the same value
// when constraints are added later.
int prepareFeasTols(const ApiCall &call) {
  call.zc->feasTolsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_cFeasTols, Items::Cons, 0.0);
  return 0;
}

// Any value is kept; one of 0 or less means the default tolerance.
int feasTolOp(const ApiCall &call, int i, int, double value) {
  // Writes without testing the array or the index, so it must be used together with
  // prepareFeasTols.
  call.zc->app_cFeasTols[i] = value;
  return 0;
}

// Needs no entry pass of its own, unlike the setter for complementarity pairs: setItems gets the
// family and does the whole call.
int setFeasTols(ZV_context *zc, int nC, const int *indexCons, const double *values) {
  return setItems(kFeasTols, zc, nC, indexCons, values, feasTolOp, prepareFeasTols);
}

const SetterFamily kScalings = conFamily("ZV_set_con_scalings_all", "ZV_set_con_scalings", "cScaleFactors");

int prepareScalings(const ApiCall &call) {
  call.zc->conScalingsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_cScaleFactors, Items::Cons, 1.0);
  return 0;
}

// Stores what checkedScaleFactor returns, not the raw input. k is the position in the caller's
// list and i the constraint, so that a message can name both.
int scalingOp(const ApiCall &call, int i, int k, double factor) {
  call.zc->app_cScaleFactors[i] = checkedScaleFactor(call.zc, factor, "cScaleFactors", k, "constraint", i);
  return 0;
}

int setScalings(ZV_context *zc, int nC, const int *indexCons, const double *values) {
  return setItems(kScalings, zc, nC, indexCons, values, scalingOp, prepareScalings);
}

// The setter and getter tables point at the same member, app_cNames, so names written through one
// are read through the other.
const NameSetters kNames{conFamily("ZV_set_con_names_all", "ZV_set_con_names", "cNames"), &ZV_context::app_cNames};
const NameGetters kGetNames{{"ZV_get_con_names_all", "ZV_get_con_names", "ZV_get_con_names", Items::Cons,
                             GetterEntry::StickyThenGuard, true, "cNames"},
                            &ZV_context::app_cNames,
                            "ERROR: The number of contraints passed to %s() must be non-negative.\n",
                            "constraint"};

// Constraints know only "no" and "always".
const SetterFamily kHonorBnds = conFamily("ZV_set_con_honorbnds_all", "ZV_set_con_honorbnds", "honorBnds");

// Unlisted constraints get 0, which is also the value growConstraintArrays gives to constraints
// added once the array exists.
int prepareHonorBnds(const ApiCall &call) {
  call.zc->conHonorBndsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_cHonorBnds, Items::Cons, 0);
  return 0;
}

// ZV_HONORBNDS_ALWAYS is handed over as the limit that applies to constraints. As with scale
// factors, the checked result is stored and the op returns 0.
int honorBndOp(const ApiCall &call, int i, int k, int value) {
  call.zc->app_cHonorBnds[i] = checkedHonorBnd(call.zc, value, ZV_HONORBNDS_ALWAYS, k, "constraint", i);
  return 0;
}

int setHonorBnds(ZV_context *zc, int nC, const int *indexCons, const int *values) {
  return setItems(kHonorBnds, zc, nC, indexCons, values, honorBndOp, prepareHonorBnds);
}

// Initial multipliers occupy the first m positions of app_l.
const SetterFamily kDualInit =
    conFamily("ZV_set_con_dual_init_values_all", "ZV_set_con_dual_init_values", "lambdaInitVals");

// No prepare step goes with this op, because app_l is not optional: it grows with each added
// constraint. Index i can be used directly since the bound multipliers start only after the last
// constraint.
int dualInitOp(const ApiCall &call, int i, int, double value) {
  ZV_context *zc = call.zc;
  // An infinite or NaN start is warned about and skipped without an error. For constraints 0, 1, 2
  // and values {1.5, NaN, 0}, entries 0 and 2 are written and entry 1 keeps its old multiplier.
  if (!std::isfinite(value)) {
    warnUndefinedDualStart(zc, false, i);
    return 0;
  }
  zc->app_l[i] = value;
  // One finite value is enough to clear the flag; skipped values leave it as it was.
  zc->dualInitMissing = 0;
  return 0;
}

int setDualInit(ZV_context *zc, int nC, const int *indexCons, const double *values) {
  return setItems(kDualInit, zc, nC, indexCons, values, dualInitOp);
}

}  // namespace

// Entry for other parts of the library, which choose the locking themselves. The API function
// further down calls setNames without that argument.
int setConNames(ZV_context *zc, int count, const int *indices, const char *const *names, Locking locking) {
  return setNames(kNames, zc, count, indices, names, locking);
}

extern "C" {

ZV_API int ZV_set_con_feastols_all(ZV_context_ptr zc, const double *cFeasTols) {
  // setAllItems supplies the count and the indices, so the caller's array must hold one value for
  // each constraint in the model.
  return setAllItems(kFeasTols, zc, [&](int n, const int *idx) { return setFeasTols(zc, n, idx, cFeasTols); });
}
ZV_API int ZV_set_con_feastols(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cFeasTols) {
  return setFeasTols(zc, nC, indexCons, cFeasTols);
}
ZV_API int ZV_set_con_feastol(ZV_context_ptr zc, const int indexCon, const double cFeasTol) {
  // Passes the same op and prepare step as the list form, so setting a single tolerance also
  // creates the whole array.
  return setItem(kFeasTols, zc, indexCon, cFeasTol, feasTolOp, prepareFeasTols);
}

ZV_API int ZV_set_con_scalings_all(ZV_context_ptr zc, const double *cScaleFactors) {
  return setAllItems(kScalings, zc, [&](int n, const int *idx) { return setScalings(zc, n, idx, cScaleFactors); });
}
ZV_API int ZV_set_con_scalings(ZV_context_ptr zc, const int nC, const int *indexCons,
                               const double *cScaleFactors) {
  return setScalings(zc, nC, indexCons, cScaleFactors);
}
ZV_API int ZV_set_con_scaling(ZV_context_ptr zc, const int indexCon, const double cScaleFactor) {
  return setItem(kScalings, zc, indexCon, cScaleFactor, scalingOp, prepareScalings);
}

ZV_API int ZV_set_con_names_all(ZV_context_ptr zc, const char *const *cNames) {
  // Names have their own helper for the all form, so no lambda over an index list is needed here.
  return setAllNames(kNames, zc, cNames);
}
ZV_API int ZV_set_con_names(ZV_context_ptr zc, const int nC, const int *indexCons, const char *const *cNames) {
  return setNames(kNames, zc, nC, indexCons, cNames);
}
ZV_API int ZV_set_con_name(ZV_context_ptr zc, const int indexCon, const char *cName) {
  return setName(kNames, zc, indexCon, cName);
}

ZV_API int ZV_get_con_names_all(ZV_context_ptr zc, const int nBufferSize, char *const *cNames) {
  // nBufferSize is one size for all the output buffers, so each pointer in cNames must lead to at
  // least that much room.
  return getAllNames(kGetNames, zc, nBufferSize, cNames);
}
ZV_API int ZV_get_con_names(ZV_context_ptr zc, const int nC, const int *indexCons, const int nBufferSize,
                            char *const *cNames) {
  return getNames(kGetNames, zc, nC, indexCons, nBufferSize, cNames);
}
ZV_API int ZV_get_con_name(ZV_context_ptr zc, const int indexCon, const int nBufferSize, char *cName) {
  // Here cName is the single buffer itself, not a list of buffers as in the two calls above.
  return getName(kGetNames, zc, indexCon, nBufferSize, cName);
}

ZV_API int ZV_set_con_honorbnds_all(ZV_context_ptr zc, const int *honorBnds) {
  return setAllItems(kHonorBnds, zc, [&](int n, const int *idx) { return setHonorBnds(zc, n, idx, honorBnds); });
}
ZV_API int ZV_set_con_honorbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const int *honorBnds) {
  return setHonorBnds(zc, nC, indexCons, honorBnds);
}
ZV_API int ZV_set_con_honorbnd(ZV_context_ptr zc, const int indexCon, const int honorBnd) {
  return setItem(kHonorBnds, zc, indexCon, honorBnd, honorBndOp, prepareHonorBnds);
}

ZV_API int ZV_set_con_dual_init_values_all(ZV_context_ptr zc, const double *lambdaInitVals) {
  // Takes constraint multipliers only, in constraint order; the bound multipliers that share app_l
  // are not touched.
  return setAllItems(kDualInit, zc, [&](int n, const int *idx) { return setDualInit(zc, n, idx, lambdaInitVals); });
}
ZV_API int ZV_set_con_dual_init_values(ZV_context_ptr zc, const int nC, const int *indexCons,
                                       const double *lambdaInitVals) {
  return setDualInit(zc, nC, indexCons, lambdaInitVals);
}
ZV_API int ZV_set_con_dual_init_value(ZV_context_ptr zc, const int indexCon, const double lambdaInitVal) {
  // A non-finite value gives a warning and leaves the stored multiplier alone, as in the list
  // form.
  return setItem(kDualInit, zc, indexCon, lambdaInitVal, dualInitOp);
}

}  // extern "C"
