// Optional attributes of variables: feasibility tolerances, scalings, names,
// honour-bounds values and start values of the variables and of their bound
// multipliers. None of them is refused after a solve; the next solve reads
// them as they stand.
#include <cmath>

#include "context/builders/builder_entries.h"
#include "context/builders/item_attributes.h"
#include "context/builders/item_names.h"
#include "zorvan.h"

namespace {

// Fills in what the families here share: the items are variables and there is no solve guard. Only
// the two call names and the name of the value array differ.
SetterFamily varFamily(const char *allName, const char *listName, const char *valueParam) {
  return {allName, listName, Items::Vars, SolveGuard::None, valueParam};
}

const SetterFamily kFeasTols = varFamily("ZV_set_var_feastols_all", "ZV_set_var_feastols", "xFeasTols");

// Must run before feasTolOp writes, since the array is optional and may not exist yet. The fill
// value 0.0 stands for the default tolerance, so variables that the caller does not list keep the
// default. growVariableArrays in variables.cpp extends the array with the same value.
int prepareFeasTols(const ApiCall &call) {
  call.zc->feasTolsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_xFeasTols, Items::Vars, 0.0);
  return 0;
}

// Any value is kept; one of 0 or less means the default tolerance.
int feasTolOp(const ApiCall &call, int j, int, double value) {
  call.zc->app_xFeasTols[j] = value;
  return 0;
}

int setFeasTols(ZV_context *zc, int nV, const int *indexVars, const double *values) {
  return setItems(kFeasTols, zc, nV, indexVars, values, feasTolOp, prepareFeasTols);
}

// Scalings: factors and centres are two optional lists; all factors are
// applied before the first centre.
const SetterFamily kScalings = varFamily("ZV_set_var_scalings_all", "ZV_set_var_scalings", nullptr);

// Runs inside the caller's lock. Both lists are read by position in indexVars: with indexVars {4,
// 1} and centres {2.5, 0.0}, variable 4 gets centre 2.5 and variable 1 gets 0.0. A list that is
// NULL leaves its array as it was, even unallocated.
int scalingsCore(const ApiCall &call, int nV, const int *indexVars, const double *factors, const double *centres) {
  ZV_context *zc = call.zc;
  zc->varScalingsSet = 1;
  if (factors != nullptr) {
    ensureItemArray(zc, &zc->app_xScaleFactors, Items::Vars, 1.0);
    for (int k = 0; k < nV; ++k) {
      const int j = indexVars[k];
      // The index is checked before it is used as a subscript. A bad one ends the call at once:
      // factors earlier in the list stay stored, and no centre has been applied yet.
      if (int rc = call.index(Items::Vars, j)) return rc;
      // What is stored is the result of checkedScaleFactor, not the raw argument; the centres
      // below are stored as given.
      zc->app_xScaleFactors[j] = checkedScaleFactor(zc, factors[k], "xScaleFactors", k, "variable", j);
    }
  }
  if (centres != nullptr) {
    ensureItemArray(zc, &zc->app_xScaleCenters, Items::Vars, 0.0);
    for (int k = 0; k < nV; ++k) {
      if (int rc = call.index(Items::Vars, indexVars[k])) return rc;
      zc->app_xScaleCenters[indexVars[k]] = centres[k];
    }
  }
  return 0;
}

// Makes its own checks instead of using setItems, because two value arrays share one index list
// and either of them may be NULL. A count of 0 returns before the arrays are looked at, so it
// succeeds even when they are NULL.
int setScalings(ZV_context *zc, int nV, const int *indexVars, const double *factors, const double *centres) {
  const ApiCall call{zc, kScalings.listName};
  if (int rc = enterSetter(call, kScalings)) return rc;
  if (nV == 0) return 0;
  if (int rc = call.countNonNegative(nV, Items::Vars)) return rc;
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  // One NULL list is a valid way to set just the other attribute, so -517 is returned only when
  // both are missing.
  if (factors == nullptr && centres == nullptr) {
    return call.error(-517, "ERROR: Both parameters xScaleFactors and xScaleCenters passed to %s() are NULL.\n",
                      call.fn);
  }
  return call.locked([&] { return scalingsCore(call, nV, indexVars, factors, centres); });
}

const NameSetters kNames{varFamily("ZV_set_var_names_all", "ZV_set_var_names", "xNames"), &ZV_context::app_xNames};
const NameGetters kGetNames{{"ZV_get_var_names_all", "ZV_get_var_names", "ZV_get_var_names", Items::Vars,
                             GetterEntry::StickyThenGuard, true, "xNames"},
                            &ZV_context::app_xNames,
                            "ERROR: The number of variables passed to %s() must be non-negative.\n",
                            "variable"};

const SetterFamily kHonorBnds = varFamily("ZV_set_var_honorbnds_all", "ZV_set_var_honorbnds", "honorBnds");

// Sets the flag and makes the array before honorBndOp indexes it; variables that are not listed
// keep the fill value 0.
int prepareHonorBnds(const ApiCall &call) {
  call.zc->varHonorBndsSet = 1;
  ensureItemArray(call.zc, &call.zc->app_xHonorBnds, Items::Vars, 0);
  return 0;
}

int honorBndOp(const ApiCall &call, int j, int k, int value) {
  call.zc->app_xHonorBnds[j] = checkedHonorBnd(call.zc, value, ZV_HONORBNDS_INITPT, k, "variable", j);
  return 0;
}

int setHonorBnds(ZV_context *zc, int nV, const int *indexVars, const int *values) {
  return setItems(kHonorBnds, zc, nV, indexVars, values, honorBndOp, prepareHonorBnds);
}

// Start values: one that is not finite is skipped with a warning.
const SetterFamily kPrimalInit =
    varFamily("ZV_set_var_primal_init_values_all", "ZV_set_var_primal_init_values", "xInitVals");

// No prepare step is needed, because growVariableArrays in variables.cpp gives a variable its
// app_x and app_xInitGiven slots when it is added.
int primalInitOp(const ApiCall &call, int j, int, double value) {
  ZV_context *zc = call.zc;
  if (!std::isfinite(value)) {
    warnUndefinedPrimalStart(zc, j);
    // Returning 0 means a skipped value is no error: after a NaN the variable keeps its earlier
    // start value and its app_xInitGiven flag.
    return 0;
  }
  zc->app_x[j] = value;
  zc->app_xInitGiven[j] = 1;
  // One accepted value is enough to clear this context-wide flag; app_xInitGiven tells which
  // variables have a start value.
  zc->primalInitMissing = 0;
  return 0;
}

int setPrimalInit(ZV_context *zc, int nV, const int *indexVars, const double *values) {
  return setItems(kPrimalInit, zc, nV, indexVars, values, primalInitOp);
}

// The bound multiplier of variable j follows the m constraint multipliers.
const SetterFamily kDualInit =
    varFamily("ZV_set_var_dual_init_values_all", "ZV_set_var_dual_init_values", "lambdaInitVals");

int dualInitOp(const ApiCall &call, int j, int, double value) {
  ZV_context *zc = call.zc;
  if (!std::isfinite(value)) {
    warnUndefinedDualStart(zc, true, j);
    return 0;
  }
  // With 3 constraints, variable 2 uses slot 3 + 2 = 5 of app_l. app_lambdaInitVars is indexed by
  // the variable alone, so its slot does not depend on the number of constraints.
  zc->app_l[zc->app_m + j] = value;
  zc->app_lambdaInitVars[j] = value;
  zc->dualInitMissing = 0;
  return 0;
}

int setDualInit(ZV_context *zc, int nV, const int *indexVars, const double *values) {
  return setItems(kDualInit, zc, nV, indexVars, values, dualInitOp);
}

}  // namespace

// Has external linkage for callers that choose the locking themselves; ZV_set_var_names below goes
// straight to setNames without that argument.
int setVarNames(ZV_context *zc, int count, const int *indices, const char *const *names, Locking locking) {
  return setNames(kNames, zc, count, indices, names, locking);
}

extern "C" {

// The _all forms take no count or index list: setAllItems hands both to the lambda, which then
// runs the list form.
ZV_API int ZV_set_var_feastols_all(ZV_context_ptr zc, const double *xFeasTols) {
  return setAllItems(kFeasTols, zc, [&](int n, const int *idx) { return setFeasTols(zc, n, idx, xFeasTols); });
}
ZV_API int ZV_set_var_feastols(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xFeasTols) {
  return setFeasTols(zc, nV, indexVars, xFeasTols);
}
// The single form must be given the same prepare step as the list form, or feasTolOp could index
// an array that does not exist yet.
ZV_API int ZV_set_var_feastol(ZV_context_ptr zc, const int indexVar, const double xFeasTol) {
  return setItem(kFeasTols, zc, indexVar, xFeasTol, feasTolOp, prepareFeasTols);
}

ZV_API int ZV_set_var_scalings_all(ZV_context_ptr zc, const double *xScaleFactors, const double *xScaleCenters) {
  return setAllItems(kScalings, zc,
                     [&](int n, const int *idx) { return setScalings(zc, n, idx, xScaleFactors, xScaleCenters); });
}
ZV_API int ZV_set_var_scalings(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xScaleFactors,
                               const double *xScaleCenters) {
  return setScalings(zc, nV, indexVars, xScaleFactors, xScaleCenters);
}
// Passes the addresses of its own arguments as lists of length 1, so both the factor and the
// centre are written; changing only one of them takes a list form with the other array NULL.
// Errors carry the list form's name, and the index is checked inside scalingsCore.
ZV_API int ZV_set_var_scaling(ZV_context_ptr zc, const int indexVar, const double xScaleFactor,
                              const double xScaleCenter) {
  const ApiCall call{zc, kScalings.listName};
  if (int rc = enterSetter(call, kScalings)) return rc;
  return call.locked([&] { return scalingsCore(call, 1, &indexVar, &xScaleFactor, &xScaleCenter); });
}

ZV_API int ZV_set_var_names_all(ZV_context_ptr zc, const char *const *xNames) {
  return setAllNames(kNames, zc, xNames);
}
ZV_API int ZV_set_var_names(ZV_context_ptr zc, const int nV, const int *indexVars, const char *const *xNames) {
  return setNames(kNames, zc, nV, indexVars, xNames);
}
ZV_API int ZV_set_var_name(ZV_context_ptr zc, const int indexVar, const char *xName) {
  return setName(kNames, zc, indexVar, xName);
}

ZV_API int ZV_get_var_names_all(ZV_context_ptr zc, const int nBufferSize, char *const *xNames) {
  return getAllNames(kGetNames, zc, nBufferSize, xNames);
}
ZV_API int ZV_get_var_names(ZV_context_ptr zc, const int nV, const int *indexVars, const int nBufferSize,
                            char *const *xNames) {
  return getNames(kGetNames, zc, nV, indexVars, nBufferSize, xNames);
}
ZV_API int ZV_get_var_name(ZV_context_ptr zc, const int indexVar, const int nBufferSize, char *xName) {
  return getName(kGetNames, zc, indexVar, nBufferSize, xName);
}

ZV_API int ZV_set_var_honorbnds_all(ZV_context_ptr zc, const int *honorBnds) {
  return setAllItems(kHonorBnds, zc, [&](int n, const int *idx) { return setHonorBnds(zc, n, idx, honorBnds); });
}
ZV_API int ZV_set_var_honorbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const int *honorBnds) {
  return setHonorBnds(zc, nV, indexVars, honorBnds);
}
ZV_API int ZV_set_var_honorbnd(ZV_context_ptr zc, const int indexVar, const int honorBnd) {
  return setItem(kHonorBnds, zc, indexVar, honorBnd, honorBndOp, prepareHonorBnds);
}

ZV_API int ZV_set_var_primal_init_values_all(ZV_context_ptr zc, const double *xInitVals) {
  return setAllItems(kPrimalInit, zc, [&](int n, const int *idx) { return setPrimalInit(zc, n, idx, xInitVals); });
}
ZV_API int ZV_set_var_primal_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                         const double *xInitVals) {
  return setPrimalInit(zc, nV, indexVars, xInitVals);
}
ZV_API int ZV_set_var_primal_init_value(ZV_context_ptr zc, const int indexVar, const double xInitVal) {
  return setItem(kPrimalInit, zc, indexVar, xInitVal, primalInitOp);
}

ZV_API int ZV_set_var_dual_init_values_all(ZV_context_ptr zc, const double *lambdaInitVals) {
  return setAllItems(kDualInit, zc, [&](int n, const int *idx) { return setDualInit(zc, n, idx, lambdaInitVals); });
}
ZV_API int ZV_set_var_dual_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                       const double *lambdaInitVals) {
  return setDualInit(zc, nV, indexVars, lambdaInitVals);
}
// Uses the same operation as the list form, so a value that is not finite is skipped with a
// warning here too.
ZV_API int ZV_set_var_dual_init_value(ZV_context_ptr zc, const int indexVar, const double lambdaInitVal) {
  return setItem(kDualInit, zc, indexVar, lambdaInitVal, dualInitOp);
}

}  // extern "C"
