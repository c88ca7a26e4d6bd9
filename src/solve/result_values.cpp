// Result getters of the per-item values a solve leaves in the application
// problem: primal and dual values, constraint and residual values, and the
// violations of bounds and integrality, each in the _all, list and
// one-index shapes. They take no lock; argument errors are not sticky.
#include <cmath>

#include "context/builders/item_shapes.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

// The list name fills two slots of the record and no one-index name is passed in, so a family
// knows its _all and list names alone.
GetterFamily family(const char *allName, const char *listName, Items items, const char *valueParam,
                    GetterEntry entry = GetterEntry::StickyThenGuard) {
  return {allName, listName, listName, items, entry, true, valueParam};
}

const GetterFamily kPrimal = family("ZV_get_var_primal_values_all", "ZV_get_var_primal_values", Items::Vars, "values");
const GetterFamily kVarDual = family("ZV_get_var_dual_values_all", "ZV_get_var_dual_values", Items::Vars, "values");
const GetterFamily kConDual = family("ZV_get_con_dual_values_all", "ZV_get_con_dual_values", Items::Cons, "values");
const GetterFamily kRsd = family("ZV_get_rsd_values_all", "ZV_get_rsd_values", Items::Rsds, "r");
// The constraint-value list forms need no constraint; their _all form does.
const GetterFamily kConValues =
    family("ZV_get_con_values_all", "ZV_get_con_values", Items::Cons, "c", GetterEntry::StickyOnly);
// Same names as kConValues but with the default, stricter entry. ZV_get_con_values_all passes
// through this family first and then through kConValues, which its value source carries.
const GetterFamily kConValuesAll = family("ZV_get_con_values_all", "ZV_get_con_values", Items::Cons, "c");
// The violation getters have several outputs and any of them may be null, so there is no single
// value parameter to name.
const GetterFamily kVarViols = family("ZV_get_var_viols_all", "ZV_get_var_viols", Items::Vars, nullptr);
const GetterFamily kConViols = family("ZV_get_con_viols_all", "ZV_get_con_viols", Items::Cons, nullptr);

// A value family: where entry k of the family lives.
struct ValueSource {
  // Held by reference, so a source must refer to a family that outlives it; the constants above
  // do.
  const GetterFamily &f;
  // A pointer to member rather than an address: the array is looked up in the context on each
  // call, so one constant source serves every context and follows a reallocated array.
  double *ZV_context::*array;
  bool afterConstraints;  // bound multipliers follow the app_m constraint multipliers
};

const ValueSource kPrimalSource{kPrimal, &ZV_context::app_x, false};
// Shares app_l with kConDualSource; the flag alone tells them apart. With app_m = 3, the dual of
// variable 2 is app_l[5], while the dual of constraint 2 is app_l[2].
const ValueSource kVarDualSource{kVarDual, &ZV_context::app_l, true};
const ValueSource kConDualSource{kConDual, &ZV_context::app_l, false};
const ValueSource kRsdSource{kRsd, &ZV_context::rsd_r, false};
const ValueSource kConSource{kConValues, &ZV_context::app_c, false};

// Hands getItems two callbacks: one reads entry k, the other tells whether the array exists. The
// reader checks neither its index nor the pointer, so both must be settled before it is called.
int getValues(const ValueSource &s, ZV_context *zc, int count, const int *indices, double *out) {
  return getItems(
      s.f, zc, count, indices, out,
      [&](int k) { return (zc->*s.array)[(s.afterConstraints ? zc->app_m : 0) + k]; },
      [&] { return zc->*s.array != nullptr; });
}

// The offset has to match the one in getValues, or the one-index form would read a different entry
// than the list form.
int getValue(const ValueSource &s, ZV_context *zc, int index, double *out) {
  return getItem(
      s.f, zc, index, out, [&](int k) { return (zc->*s.array)[(s.afterConstraints ? zc->app_m : 0) + k]; },
      [&] { return zc->*s.array != nullptr; });
}

// getAllItems supplies the count and the index list, and the list form does the copying. allFamily
// is separate from s.f because the constraint values use a different entry for the two steps.
int getAllValues(const ValueSource &s, const GetterFamily &allFamily, ZV_context *zc, double *out) {
  return getAllItems(allFamily, zc, [&](int n, const int *idx) { return getValues(s, zc, n, idx, out); });
}

// Violation of value v against [lo, up] with tolerance tol: the amount and
// the bound flag (-1 below, 1 above, 0 within tolerance).
struct Violation {
  double amount;
  int flag;
};

// A bound at or beyond bndrange in magnitude counts as infinite and cannot be violated. The
// tolerance decides the flag alone; the amount stays raw. For v = 5.2 in [0, 5] with tol 1e-6 the
// result is amount 0.2, flag 1; for v = 5 + 1e-9 the flag is 0 but the amount is still about 1e-9.
Violation boundViolation(const ZV_context *zc, double v, double lo, double up, double tol) {
  const double range = zc->options.bndrange;
  const double below = lo > -range ? std::fmax(0.0, lo - v) : 0.0;
  const double above = up < range ? std::fmax(0.0, v - up) : 0.0;
  const int flag = below > tol ? -1 : (above > tol ? 1 : 0);
  return {std::fmax(0.0, std::fmax(below, above)), flag};
}

// Destination arrays of the caller. Each may be null, which skips that output; entry k belongs to
// the k-th requested index, not to item k.
struct ViolOutputs {
  int *bndInfeas;
  int *intInfeas;  // variables only
  double *viols;
};

// j is the variable to read, k the position to write. The caller must have checked j and the
// presence of app_x and its bounds.
void writeVarViolation(ZV_context *zc, int j, int k, const ViolOutputs &out) {
  const double x = zc->app_x[j];
  Violation v = boundViolation(zc, x, zc->app_xLoBnds[j], zc->app_xUpBnds[j], varFeasTol(zc, j));
  int intFlag = 0;
  // Without a type array every variable counts as continuous and its integrality flag stays 0.
  if (zc->app_xType != nullptr && zc->app_xType[j] != ZVL_VARTYPE_CONTINUOUS) {
    const double down = x - std::floor(x);
    const double up = std::ceil(x) - x;
    // Distance to the nearest integer. For x = 2.7, down is 0.7 and up is 0.3, so d is 0.3; an
    // integral x gives 0 for both.
    const double d = std::fmin(down, up);
    // One amount covers both kinds of violation, the larger one winning, and it is not cut off at
    // the integer tolerance.
    v.amount = std::fmax(v.amount, d);
    // The sign points to the nearer integer: 2.7 gives 1, 2.2 gives -1, and a tie such as 2.5
    // gives 1.
    if (zc->options.mip_integer_tol < d) intFlag = down < up ? -1 : 1;
  }
  if (out.bndInfeas != nullptr) out.bndInfeas[k] = v.flag;
  if (out.intInfeas != nullptr) out.intInfeas[k] = intFlag;
  if (out.viols != nullptr) out.viols[k] = v.amount;
}

void writeConViolation(ZV_context *zc, int i, int k, const ViolOutputs &out) {
  const Violation v = boundViolation(zc, zc->app_c[i], zc->app_cLoBnds[i], zc->app_cUpBnds[i], conFeasTol(zc, i));
  if (out.bndInfeas != nullptr) out.bndInfeas[k] = v.flag;
  if (out.viols != nullptr) out.viols[k] = v.amount;
}

// Tests just the arrays the write functions read unconditionally. app_xType is left out because
// writeVarViolation copes with a null one.
bool violationSourcesPresent(const ZV_context *zc, Items items) {
  if (items == Items::Vars) return zc->app_x != nullptr && zc->app_xLoBnds != nullptr && zc->app_xUpBnds != nullptr;
  return zc->app_c != nullptr && zc->app_cLoBnds != nullptr && zc->app_cUpBnds != nullptr;
}

// The list form (single: the one-index form) of the violation getters.
int getViolations(const GetterFamily &f, ZV_context *zc, int count, const int *indices, bool single,
                  const ViolOutputs &out) {
  if (int rc = enterGetter(zc, f, f.listName, f.reportName)) return rc;
  const ApiCall call{zc, f.reportName, CallKind::Query};
  if (!single) {
    // A zero count succeeds before the index pointer is looked at, so a null list is accepted with
    // it.
    if (count == 0) return 0;
    if (int rc = call.countWithin(count, f.items)) return rc;
    if (int rc = call.notNull(indices, indexParam(f.items))) return rc;
  } else if (int rc = call.countWithin(1, f.items)) {
    return rc;
  }
  const bool anyOutput = out.bndInfeas != nullptr || out.intInfeas != nullptr || out.viols != nullptr;
  // With nothing to write or no values to read, the call succeeds and leaves the outputs
  // untouched; the indices are not checked either.
  if (!anyOutput || !violationSourcesPresent(zc, f.items)) return 0;
  for (int k = 0; k < count; ++k) {
    // Each index is checked just before its use, so a bad one ends the call with the entries
    // before it already written.
    if (int rc = call.index(f.items, indices[k])) return rc;
    if (f.items == Items::Vars) {
      writeVarViolation(zc, indices[k], k, out);
    } else {
      writeConViolation(zc, indices[k], k, out);
    }
  }
  return 0;
}

}  // namespace

extern "C" {

// Stamps out the three shapes for one stem. allFamily is its own argument since the con stem needs
// a different family for its _all form; the other stems pass the family their source already
// holds.
#define ZV_VALUE_GETTERS(stem, source, allFamily)                                                       \
  ZV_API int ZV_get_##stem##_values_all(ZV_context_ptr zc, double *values) {                            \
    return getAllValues(source, allFamily, zc, values);                                                 \
  }                                                                                                     \
  ZV_API int ZV_get_##stem##_values(ZV_context_ptr zc, const int n, const int *indices, double *values) { \
    return getValues(source, zc, n, indices, values);                                                   \
  }                                                                                                     \
  ZV_API int ZV_get_##stem##_value(ZV_context_ptr zc, const int index, double *value) {                 \
    return getValue(source, zc, index, value);                                                          \
  }

ZV_VALUE_GETTERS(var_primal, kPrimalSource, kPrimal)
ZV_VALUE_GETTERS(var_dual, kVarDualSource, kVarDual)
ZV_VALUE_GETTERS(con, kConSource, kConValuesAll)
ZV_VALUE_GETTERS(con_dual, kConDualSource, kConDual)
ZV_VALUE_GETTERS(rsd, kRsdSource, kRsd)

#undef ZV_VALUE_GETTERS

ZV_API int ZV_get_var_viols_all(ZV_context_ptr zc, int *bndInfeas, int *intInfeas, double *viols) {
  // The outer call provides the full index list, then getViolations runs its own entry and list
  // checks as for a caller's list.
  return getAllItems(kVarViols, zc, [&](int n, const int *idx) {
    return getViolations(kVarViols, zc, n, idx, false, {bndInfeas, intInfeas, viols});
  });
}
ZV_API int ZV_get_var_viols(ZV_context_ptr zc, const int nV, const int *indexVars, int *bndInfeas, int *intInfeas,
                            double *viols) {
  return getViolations(kVarViols, zc, nV, indexVars, false, {bndInfeas, intInfeas, viols});
}
ZV_API int ZV_get_var_viol(ZV_context_ptr zc, const int indexVar, int *bndInfeas, int *intInfeas, double *viol) {
  // indexVar is a by-value parameter, so its address stays valid for the whole call.
  return getViolations(kVarViols, zc, 1, &indexVar, true, {bndInfeas, intInfeas, viol});
}
ZV_API int ZV_get_con_viols_all(ZV_context_ptr zc, int *bndInfeas, double *viols) {
  return getAllItems(kConViols, zc, [&](int n, const int *idx) {
    // Constraints have no integrality, hence the null second output.
    return getViolations(kConViols, zc, n, idx, false, {bndInfeas, nullptr, viols});
  });
}
ZV_API int ZV_get_con_viols(ZV_context_ptr zc, const int nC, const int *indexCons, int *bndInfeas, double *viols) {
  return getViolations(kConViols, zc, nC, indexCons, false, {bndInfeas, nullptr, viols});
}
ZV_API int ZV_get_con_viol(ZV_context_ptr zc, const int indexCon, int *bndInfeas, double *viol) {
  return getViolations(kConViols, zc, 1, &indexCon, true, {bndInfeas, nullptr, viol});
}

}  // extern "C"
