// Variables of a ZV_ model: adding them, their bounds, types and properties.
#include <cfloat>
#include <climits>
#include <cmath>

#include "context/builders/builder_entries.h"
#include "context/builders/item_shapes.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Room and default values for variables [oldN, newN) in every per-variable
// array; nothing is counted yet.
void growVariableArrays(ModelGrowth &g, ZV_context *zc, int64_t oldN, int64_t newN) {
  // Held in 64 bits so that m + newN below cannot overflow when both counts are large.
  const int64_t m = zc->app_m;
  // The extend calls cover arrays that exist for any model with variables. The extendIfPresent
  // calls below cover arrays made on first use, such as app_xFeasTols, and leave a missing one
  // alone.
  g.extend(&zc->app_x, oldN, newN, 0.0);
  g.extend(&zc->app_xType, oldN, newN, 0);
  g.extend(&zc->app_xInitGiven, oldN, newN, 0);
  // A new variable is free: minus and plus DBL_MAX stand for no bound, and each bound starts equal
  // to its tight copy.
  g.extend(&zc->app_xLoBnds, oldN, newN, -DBL_MAX);
  g.extend(&zc->app_xLoTight, oldN, newN, -DBL_MAX);
  g.extend(&zc->app_xUpBnds, oldN, newN, DBL_MAX);
  g.extend(&zc->app_xUpTight, oldN, newN, DBL_MAX);
  g.extend(&zc->app_objGrad, oldN, newN, 0.0);
  g.grow(&zc->app_hessVec, oldN, newN);
  // The bound multipliers follow the m constraint multipliers.
  g.extend(&zc->app_l, m + oldN, m + newN, 0.0);
  // With m of 3, growing from 2 to 4 variables adds slots 5 and 6 to app_l above; this array is
  // indexed by the variable alone and gets slots 2 and 3.
  g.extend(&zc->app_lambdaInitVars, oldN, newN, 0.0);

  g.extendIfPresent(&zc->app_xTypeSaved, oldN, newN, 0);
  g.extendIfPresent(&zc->app_xNodeLoBnds, oldN, newN, -DBL_MAX);
  g.extendIfPresent(&zc->app_xNodeUpBnds, oldN, newN, DBL_MAX);
  g.extendIfPresent(&zc->app_ccPartner, oldN, newN, -1);
  g.extendIfPresent(&zc->app_xLinear, oldN, newN, 0);
  g.extendIfPresent(&zc->app_xMipStart, oldN, newN, 0.0);
  g.extendIfPresent(&zc->app_xPriorities, oldN, newN, 0);
  g.extendIfPresent(&zc->app_xIntvarStrategies, oldN, newN, -1);
  // The defaults for tolerances, scalings and honour-bounds values must match the fill values in
  // var_attributes.cpp. Otherwise a variable added after the array was made would differ from an
  // unlisted one that was there before.
  g.extendIfPresent(&zc->app_xFeasTols, oldN, newN, 0.0);
  g.extendIfPresent(&zc->app_xScaleFactors, oldN, newN, 1.0);
  g.extendIfPresent(&zc->app_xScaleCenters, oldN, newN, 0.0);
  g.extendIfPresent(&zc->app_xNames, oldN, newN, nullptr);
  g.extendIfPresent(&zc->app_xHonorBnds, oldN, newN, 0);
  g.extendIfPresent(&zc->app_xContinuousFlags, oldN, newN, 0);
  // Results of the last solve cover every variable; the new ones are not
  // in the objective-gradient pattern until the next assembly.
  g.extendIfPresent(&zc->model->naObjTypes, oldN, newN, 0);
  g.extendIfPresent(&zc->bestFeasX, oldN, newN, 0.0);
  g.extendIfPresent(&zc->bestFeasLambda, m + oldN, m + newN, 0.0);
  g.extendIfPresent(&zc->app_xMipIncumbent, oldN, newN, 0.0);
  // The narrowing loses nothing, because addVars has already kept the total within INT_MAX.
  growCallbackVariableArrays(g, zc->model, static_cast<int32_t>(oldN), static_cast<int32_t>(newN));
}

// Adds nV variables at the end of the index range, so existing indices stay valid. The order of
// the checks matters: zc->model is read only after enter and needModel have passed, and the arrays
// grow only once the count is known to be good.
int addVars(ZV_context *zc, int nV, int *indexVars, Locking locking = Locking::Take) {
  const ApiCall call{zc, "ZV_add_vars", CallKind::Build, locking};
  if (int rc = call.notInRowRoutine()) return rc;
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_NONE)) return rc;
  ModelInstance *model = zc->model;
  // A count of 0 still marks varsAdded, but no array is touched.
  if (nV == 0) {
    model->varsAdded = 1;
    return 0;
  }
  // The sum nVars + nV could overflow before it was compared, so the limit is tested by
  // subtraction: with nVars at 2147483640, an nV of 7 passes and 8 gives -526.
  if (nV < 0 || nV > INT_MAX - model->nVars) {
    return call.error(-526, "ERROR: ZV_add_vars given a bad problem size.\n");
  }
  return call.lockedGrowth([&] {
    const int32_t oldN = zc->app_n;
    ModelGrowth g(zc);
    growVariableArrays(g, zc, oldN, int64_t{oldN} + nV);
    g.commit();
    // The counts follow the commit, so they do not cover variables without storage. model->nVars
    // is raised first and app_n is copied from it, which keeps the two equal.
    model->varsAdded = 1;
    model->nVars += nV;
    zc->app_n = model->nVars;
    // With 4 variables present and nV of 2, indexVars receives 4 and 5; a NULL array means that
    // the caller does not want the indices.
    if (indexVars != nullptr) {
      for (int k = 0; k < nV; ++k) indexVars[k] = oldN + k;
    }
    return 0;
  });
}

// Bounds: each value is stored in the bound and in its tight copy.
struct BoundFamily {
  SetterFamily setter;
  const char *which;  // "lower", "upper", "fixed"
  // These two flags choose the arrays that boundOp writes. Both are true for fixed bounds, so one
  // value becomes the lower and the upper bound.
  bool lower;
  bool upper;
};

const BoundFamily kLoBnds{{"ZV_set_var_lobnds_all", "ZV_set_var_lobnds", Items::Vars, SolveGuard::None, "xLoBnds"},
                          "lower", true, false};
const BoundFamily kUpBnds{{"ZV_set_var_upbnds_all", "ZV_set_var_upbnds", Items::Vars, SolveGuard::None, "xUpBnds"},
                          "upper", false, true};
const BoundFamily kFxBnds{{"ZV_set_var_fxbnds_all", "ZV_set_var_fxbnds", Items::Vars, SolveGuard::None, "xFxBnds"},
                          "fixed", true, true};

// The returned operation keeps a reference to f, so f must outlive it; the families passed in are
// constants at namespace scope.
auto boundOp(const BoundFamily &f) {
  return [&f](const ApiCall &call, int j, int, double value) {
    // An infinity is refused as well as a NaN. A caller who wants no bound can pass -DBL_MAX or
    // DBL_MAX, the values a new variable starts with.
    if (!std::isfinite(value)) return call.undefinedBound(Items::Vars, f.which, j);
    ZV_context *zc = call.zc;
    // Lower and upper are not compared here, so the two can be set in either order. Writing the
    // tight copy as well replaces any tightened value that was there.
    if (f.lower) zc->app_xLoBnds[j] = zc->app_xLoTight[j] = value;
    if (f.upper) zc->app_xUpBnds[j] = zc->app_xUpTight[j] = value;
    return 0;
  };
}

// NoPrepare is enough because the four bound arrays are made when variables are added.
int setBounds(const BoundFamily &f, ZV_context *zc, int nV, const int *indexVars, const double *values,
              Locking locking = Locking::Take) {
  return setItems(f.setter, zc, nV, indexVars, values, boundOp(f), NoPrepare{}, locking);
}

// setAllItems is not given the locking choice; it travels through the lambda to setItems.
int setAllBounds(const BoundFamily &f, ZV_context *zc, const double *values, Locking locking = Locking::Take) {
  return setAllItems(f.setter, zc,
                     [&](int n, const int *idx) { return setBounds(f, zc, n, idx, values, locking); });
}

const SetterFamily kTypes{"ZV_set_var_types_all", "ZV_set_var_types", Items::Vars, SolveGuard::None, "xTypes"};

int typeOp(const ApiCall &call, int j, int, int type) {
  // The test relies on the type codes forming one range, with continuous lowest and binary
  // highest; codes between them are accepted as they are.
  if (type < ZVL_VARTYPE_CONTINUOUS || type > ZVL_VARTYPE_BINARY) return call.badVarType(type, j);
  ZV_context *zc = call.zc;
  zc->app_xType[j] = type;
  // Becoming binary replaces whatever bounds the variable had. If 2 and 9 were set first, the
  // result is 0 and 1, while a bound call made afterwards takes effect. Changing the type again
  // does not bring 2 and 9 back.
  if (type == ZVL_VARTYPE_BINARY) {
    zc->app_xLoBnds[j] = zc->app_xLoTight[j] = 0.0;
    zc->app_xUpBnds[j] = zc->app_xUpTight[j] = 1.0;
  }
  return 0;
}

int setTypes(ZV_context *zc, int nV, const int *indexVars, const int *xTypes, Locking locking = Locking::Take) {
  return setItems(kTypes, zc, nV, indexVars, xTypes, typeOp, NoPrepare{}, locking);
}

// Unlike the bounds and types above, properties are refused once the model has been solved.
const SetterFamily kProperties{"ZV_set_var_properties_all", "ZV_set_var_properties", Items::Vars,
                               SolveGuard::NotAfterSolve, "varProperties"};

// Makes the array on first use, sized for the variables present now; later ones get a 0 through
// extendIfPresent in growVariableArrays.
int prepareProperties(const ApiCall &call) {
  ZV_context *zc = call.zc;
  zc->linearVarsSet = 1;
  if (zc->app_xLinear == nullptr) allocInts(zc, &zc->app_xLinear, static_cast<uint64_t>(zc->app_n));
  return 0;
}

// A value other than 0 and 1 falls back to "no property" with a message.
int propertyOp(const ApiCall &call, int j, int, int value) {
  ZV_context *zc = call.zc;
  if (value != 0 && value != 1) {
    logMessage(zc, "ERROR: A bad varProperties value was specified for variable %d.\n", j);
    logMessage(zc, "       This variable will use default properties.\n");
    // A value of 7, say, is logged and then stored as 0, and the operation still returns 0, so the
    // caller learns of it only from the messages.
    value = 0;
  }
  zc->app_xLinear[j] = value;
  return 0;
}

int setProperties(ZV_context *zc, int nV, const int *indexVars, const int *values) {
  return setItems(kProperties, zc, nV, indexVars, values, propertyOp, prepareProperties);
}

// Getters.
GetterFamily boundGetter(const char *allName, const char *listName) {
  return {allName, listName, "getVariablesBounds", Items::Vars, GetterEntry::GuardThenSticky, false, "bounds"};
}
const GetterFamily kGetLoBnds = boundGetter("ZV_get_var_lobnds_all", "ZV_get_var_lobnds");
const GetterFamily kGetUpBnds = boundGetter("ZV_get_var_upbnds_all", "ZV_get_var_upbnds");
const GetterFamily kGetFxBnds = boundGetter("ZV_get_var_fxbnds_all", "ZV_get_var_fxbnds");
const GetterFamily kGetTypes{"ZV_get_var_types_all", "ZV_get_var_types", "ZV_get_var_types", Items::Vars,
                             GetterEntry::StickyThenGuard, true, "xTypes"};

// The fixed-bound getter reads the lower bound.
auto boundReader(ZV_context *zc, bool upper) {
  // Copies only the pointer and the flag. zc is not followed until the reader is called, which
  // matters because the reader is built before getItems has made its checks.
  return [zc, upper](int j) { return upper ? zc->app_xUpBnds[j] : zc->app_xLoBnds[j]; };
}
auto typeReader(ZV_context *zc) {
  return [zc](int j) { return zc->app_xType[j]; };
}

// The flag must agree with f: the family supplies names and entry checks, while upper alone
// selects the array that is read.
int getBounds(const GetterFamily &f, bool upper, ZV_context *zc, int nV, const int *indexVars, double *out) {
  return getItems(f, zc, nV, indexVars, out, boundReader(zc, upper), AlwaysPresent{});
}

// AlwaysPresent fits because app_xType is made together with the variables, unlike optional arrays
// such as the names.
int getTypes(ZV_context *zc, int nV, const int *indexVars, int *out) {
  return getItems(kGetTypes, zc, nV, indexVars, out, typeReader(zc), AlwaysPresent{});
}

}  // namespace

// This function and the next two have external linkage and let the caller choose the locking; the
// ZV_ calls below use the default, Locking::Take.
int addVariables(ZV_context *zc, int nV, int *indexVars, Locking locking) {
  return addVars(zc, nV, indexVars, locking);
}
int setAllVarBounds(ZV_context *zc, bool upper, const double *values, Locking locking) {
  return setAllBounds(upper ? kUpBnds : kLoBnds, zc, values, locking);
}
int setAllVarTypes(ZV_context *zc, const int *xTypes, Locking locking) {
  return setAllItems(kTypes, zc, [&](int n, const int *idx) { return setTypes(zc, n, idx, xTypes, locking); });
}

extern "C" {

ZV_API int ZV_add_vars(ZV_context_ptr zc, const int nV, int *indexVars) { return addVars(zc, nV, indexVars); }
ZV_API int ZV_add_var(ZV_context_ptr zc, int *indexVar) { return addVars(zc, 1, indexVar); }

ZV_API int ZV_set_var_lobnds_all(ZV_context_ptr zc, const double *xLoBnds) {
  return setAllBounds(kLoBnds, zc, xLoBnds);
}
ZV_API int ZV_set_var_lobnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xLoBnds) {
  return setBounds(kLoBnds, zc, nV, indexVars, xLoBnds);
}
ZV_API int ZV_set_var_lobnd(ZV_context_ptr zc, const int indexVar, const double xLoBnd) {
  return setItem(kLoBnds.setter, zc, indexVar, xLoBnd, boundOp(kLoBnds));
}
ZV_API int ZV_set_var_upbnds_all(ZV_context_ptr zc, const double *xUpBnds) {
  return setAllBounds(kUpBnds, zc, xUpBnds);
}
ZV_API int ZV_set_var_upbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xUpBnds) {
  return setBounds(kUpBnds, zc, nV, indexVars, xUpBnds);
}
ZV_API int ZV_set_var_upbnd(ZV_context_ptr zc, const int indexVar, const double xUpBnd) {
  return setItem(kUpBnds.setter, zc, indexVar, xUpBnd, boundOp(kUpBnds));
}
ZV_API int ZV_set_var_fxbnds_all(ZV_context_ptr zc, const double *xFxBnds) {
  return setAllBounds(kFxBnds, zc, xFxBnds);
}
ZV_API int ZV_set_var_fxbnds(ZV_context_ptr zc, const int nV, const int *indexVars, const double *xFxBnds) {
  return setBounds(kFxBnds, zc, nV, indexVars, xFxBnds);
}
ZV_API int ZV_set_var_fxbnd(ZV_context_ptr zc, const int indexVar, const double xFxBnd) {
  return setItem(kFxBnds.setter, zc, indexVar, xFxBnd, boundOp(kFxBnds));
}

ZV_API int ZV_set_var_types_all(ZV_context_ptr zc, const int *xTypes) {
  return setAllItems(kTypes, zc, [&](int n, const int *idx) { return setTypes(zc, n, idx, xTypes); });
}
ZV_API int ZV_set_var_types(ZV_context_ptr zc, const int nV, const int *indexVars, const int *xTypes) {
  return setTypes(zc, nV, indexVars, xTypes);
}
ZV_API int ZV_set_var_type(ZV_context_ptr zc, const int indexVar, const int xType) {
  return setItem(kTypes, zc, indexVar, xType, typeOp);
}

ZV_API int ZV_set_var_properties_all(ZV_context_ptr zc, const int *varProperties) {
  return setAllItems(kProperties, zc,
                     [&](int n, const int *idx) { return setProperties(zc, n, idx, varProperties); });
}
ZV_API int ZV_set_var_properties(ZV_context_ptr zc, const int nV, const int *indexVars,
                                 const int *varProperties) {
  return setProperties(zc, nV, indexVars, varProperties);
}
// prepareProperties must be passed here as well, since propertyOp writes to app_xLinear without
// testing it for NULL.
ZV_API int ZV_set_var_property(ZV_context_ptr zc, const int indexVar, const int varProperty) {
  return setItem(kProperties, zc, indexVar, varProperty, propertyOp, prepareProperties);
}

ZV_API int ZV_get_number_vars(ZV_context_ptr zc, int *nV) {
  if (checkContextPointer(zc, 0, "ZV_get_number_vars") != 0) return -516;
  // The context pointer is checked before this call object uses it, and nV before the count is
  // written through it.
  if (int rc = ApiCall{zc, "ZV_get_number_vars", CallKind::Query}.notNull(nV, "nV")) return rc;
  *nV = zc->app_n;
  return 0;
}

ZV_API int ZV_get_var_lobnds_all(ZV_context_ptr zc, double *xLoBnds) {
  return getAllItems(kGetLoBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetLoBnds, false, zc, n, idx, xLoBnds); });
}
ZV_API int ZV_get_var_lobnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xLoBnds) {
  return getBounds(kGetLoBnds, false, zc, nV, indexVars, xLoBnds);
}
ZV_API int ZV_get_var_lobnd(ZV_context_ptr zc, const int indexVar, double *xLoBnd) {
  return getItem(kGetLoBnds, zc, indexVar, xLoBnd, boundReader(zc, false), AlwaysPresent{});
}
ZV_API int ZV_get_var_upbnds_all(ZV_context_ptr zc, double *xUpBnds) {
  return getAllItems(kGetUpBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetUpBnds, true, zc, n, idx, xUpBnds); });
}
ZV_API int ZV_get_var_upbnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xUpBnds) {
  return getBounds(kGetUpBnds, true, zc, nV, indexVars, xUpBnds);
}
ZV_API int ZV_get_var_upbnd(ZV_context_ptr zc, const int indexVar, double *xUpBnd) {
  return getItem(kGetUpBnds, zc, indexVar, xUpBnd, boundReader(zc, true), AlwaysPresent{});
}
// Gives the lower bounds without testing that a variable is fixed: after fixing one at 3.0 and
// then setting its upper bound to 5.0, the value read is still 3.0.
ZV_API int ZV_get_var_fxbnds_all(ZV_context_ptr zc, double *xFxBnds) {
  return getAllItems(kGetFxBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetFxBnds, false, zc, n, idx, xFxBnds); });
}
ZV_API int ZV_get_var_fxbnds(ZV_context_ptr zc, const int nV, const int *indexVars, double *xFxBnds) {
  return getBounds(kGetFxBnds, false, zc, nV, indexVars, xFxBnds);
}
ZV_API int ZV_get_var_fxbnd(ZV_context_ptr zc, const int indexVar, double *xFxBnd) {
  return getItem(kGetFxBnds, zc, indexVar, xFxBnd, boundReader(zc, false), AlwaysPresent{});
}

ZV_API int ZV_get_var_types_all(ZV_context_ptr zc, int *xTypes) {
  return getAllItems(kGetTypes, zc, [&](int n, const int *idx) { return getTypes(zc, n, idx, xTypes); });
}
ZV_API int ZV_get_var_types(ZV_context_ptr zc, const int nV, const int *indexVars, int *xTypes) {
  return getTypes(zc, nV, indexVars, xTypes);
}
ZV_API int ZV_get_var_type(ZV_context_ptr zc, const int indexVar, int *xType) {
  return getItem(kGetTypes, zc, indexVar, xType, typeReader(zc), AlwaysPresent{});
}

}  // extern "C"
