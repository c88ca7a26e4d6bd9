// Constraints of a ZV_ model: adding them, their bounds, declared curvature,
// constants, and reading them back.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "context/builders/builder_entries.h"
#include "context/builders/item_shapes.h"
#include "context/linear_store.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Room and default values for constraints [oldM, newM) in every
// per-constraint array; the bound multipliers behind the constraint ones
// move up at commit (shiftBoundMultipliers).
void growConstraintArrays(ModelGrowth &g, ZV_context *zc, int64_t oldM, int64_t newM) {
  // The number of variables, and so of bound multipliers. Adding constraints does not change it.
  const int64_t n = zc->app_n;
  // Gets room only and no default value, unlike the arrays below.
  g.grow(&zc->app_c, oldM, newM);
  g.extend(&zc->app_cConstants, oldM, newM, 0.0);
  g.extend(&zc->app_cType, oldM, newM, -1);
  // 0 means that no curvature has been declared; propertyOp later writes 1 for convex or -1 for
  // concave.
  g.extend(&zc->app_cFnType, oldM, newM, 0);
  // The widest finite range, so a new constraint restricts nothing until a bound is set.
  g.extend(&zc->app_cLoBnds, oldM, newM, -DBL_MAX);
  g.extend(&zc->app_cUpBnds, oldM, newM, DBL_MAX);
  g.extend(&zc->app_cSplit, oldM, newM, 0);
  // Multipliers: m constraint entries, then n bound entries.
  g.grow(&zc->app_l, oldM + n, newM + n);
  // The assembled Jacobian rows and the best feasible iterate cover every
  // constraint; the new ones have no entries until the next assembly.
  if (zc->app_jacRowStarts != nullptr) {
    // Row starts have one entry more than there are rows, hence the + 1 on both ends. Repeating
    // the last start makes the new rows empty: {0, 2, 5} grown by two rows becomes {0, 2, 5, 5,
    // 5}.
    g.extend(&zc->app_jacRowStarts, oldM + 1, newM + 1, zc->app_jacRowStarts[oldM]);
  }
  g.extendIfPresent(&zc->app_jacRowCounts, oldM, newM, 0);
  g.extendIfPresent(&zc->bestFeasC, oldM, newM, 0.0);
  // Has the same layout as app_l, so addCons must shift it after the commit as well.
  if (zc->bestFeasLambda != nullptr) g.grow(&zc->bestFeasLambda, oldM + n, newM + n);

  // Optional arrays are extended only if a setter has created them. An absent one is later created
  // at full length, with the same defaults.
  g.extendIfPresent(&zc->app_cFeasTols, oldM, newM, 0.0);
  g.extendIfPresent(&zc->app_cScaleFactors, oldM, newM, 1.0);
  g.extendIfPresent(&zc->app_cNames, oldM, newM, nullptr);
  g.extendIfPresent(&zc->app_cHonorBnds, oldM, newM, 0);
  // Pending constant changes cover every constraint.
  ModelInstance *model = zc->model;
  // 0.0 and 0 stand for no pending addition and no pending deletion, so new constraints start
  // without changes.
  g.extendIfPresent(&model->daConConstantsAdd, oldM, newM, 0.0);
  g.extendIfPresent(&model->baConConstantsDel, oldM, newM, 0);
}

// The n bound entries behind oldM constraint entries move behind newM; the
// new constraint entries start at 0.
void shiftBoundMultipliers(double *l, int64_t oldM, int64_t newM, int64_t n) {
  // Must come before the fill, which overwrites the old place of the bound entries. The ranges can
  // overlap, hence memmove: with n = 4, oldM = 2 and newM = 5, entries 2 to 5 move to 5 to 8, and
  // then 2 to 4 are cleared. The array must already hold newM + n entries.
  std::memmove(l + newM, l + oldM, sizeof(double) * static_cast<size_t>(n));
  std::fill(l + oldM, l + newM, 0.0);
}

// Appends nC constraints with default attributes and, if indexCons is not null, returns their
// indices. All arrays are grown and committed first; the counts are raised only afterwards, so
// they never cover entries that do not exist yet.
int addCons(ZV_context *zc, int nC, int *indexCons, Locking locking = Locking::Take) {
  const ApiCall call{zc, "ZV_add_cons", CallKind::Build, locking};
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_NONE)) return rc;
  ModelInstance *model = zc->model;
  // Adding nothing still marks the constraints as added, and leaves indexCons untouched.
  if (nC == 0) {
    model->consAdded = 1;
    return 0;
  }
  // Subtracting from INT_MAX avoids overflow in the test itself. With INT_MAX - 1 constraints
  // present, one more is accepted and two are refused.
  if (nC < 0 || nC > INT_MAX - model->nCons) {
    return call.error(-526, "ERROR: ZV_add_cons given a bad problem size.\n");
  }
  return call.lockedGrowth([&] {
    // Kept in a local because app_m changes below, while the shift and the returned indices need
    // the old count.
    const int32_t oldM = zc->app_m;
    const int64_t newM = int64_t{oldM} + nC;
    ModelGrowth g(zc);
    // The linear and quadratic stores keep their own data per constraint and take the number
    // added, not the old and new totals. They join the same growth, so one commit covers
    // everything.
    growLinearConstraintFlags(g, model->linear, nC);
    growQuadraticConstraintRanges(g, model->quadratic, nC);
    growConstraintArrays(g, zc, oldM, newM);
    g.commit();
    // Only valid after the commit, when app_l has its new length. Without this step the old bound
    // multipliers would be read as multipliers of the new constraints.
    shiftBoundMultipliers(zc->app_l, oldM, newM, zc->app_n);
    if (zc->bestFeasLambda != nullptr) shiftBoundMultipliers(zc->bestFeasLambda, oldM, newM, zc->app_n);
    model->consAdded = 1;
    model->nCons += nC;
    // app_m mirrors the model's count, and the two must change together.
    zc->app_m = model->nCons;
    if (indexCons != nullptr) {
      // New constraints are numbered from the old count: with 3 present and nC = 2, the caller
      // gets 3 and 4.
      for (int k = 0; k < nC; ++k) indexCons[k] = oldM + k;
    }
    return 0;
  });
}

// Describes one kind of bound setter. The two flags choose which arrays boundOp writes, and
// `which` is the word used in its error message.
struct BoundFamily {
  SetterFamily setter;
  const char *which;  // "lower", "upper", "equality"
  bool lower;
  bool upper;
};

const BoundFamily kLoBnds{{"ZV_set_con_lobnds_all", "ZV_set_con_lobnds", Items::Cons, SolveGuard::None, "cLoBnds"},
                          "lower", true, false};
const BoundFamily kUpBnds{{"ZV_set_con_upbnds_all", "ZV_set_con_upbnds", Items::Cons, SolveGuard::None, "cUpBnds"},
                          "upper", false, true};
// Both flags are set, so one value goes to both sides and an equality is simply a constraint with
// equal bounds.
const BoundFamily kEqBnds{{"ZV_set_con_eqbnds_all", "ZV_set_con_eqbnds", Items::Cons, SolveGuard::None, "cEqBnds"},
                          "equality", true, true};

// The returned op holds a reference to f, so f must outlive it. The three families at namespace
// scope do.
auto boundOp(const BoundFamily &f) {
  return [&f](const ApiCall &call, int i, int, double value) {
    // Infinities are refused along with NaN. A side without a bound is expressed by the finite
    // values -DBL_MAX and DBL_MAX, as set for new constraints.
    if (!std::isfinite(value)) return call.undefinedBound(Items::Cons, f.which, i);
    // Each side is written without comparing it to the other, so lower and upper bounds can be set
    // in either order.
    if (f.lower) call.zc->app_cLoBnds[i] = value;
    if (f.upper) call.zc->app_cUpBnds[i] = value;
    return 0;
  };
}

// NoPrepare is enough because the bound arrays grow with each added constraint and are not created
// on demand.
int setBounds(const BoundFamily &f, ZV_context *zc, int nC, const int *indexCons, const double *values,
              Locking locking = Locking::Take) {
  return setItems(f.setter, zc, nC, indexCons, values, boundOp(f), NoPrepare{}, locking);
}

// The locking choice travels through the lambda to setBounds, where the values are written.
int setAllBounds(const BoundFamily &f, ZV_context *zc, const double *values, Locking locking = Locking::Take) {
  return setAllItems(f.setter, zc,
                     [&](int n, const int *idx) { return setBounds(f, zc, n, idx, values, locking); });
}

const SetterFamily kProperties{"ZV_set_con_properties_all", "ZV_set_con_properties", Items::Cons,
                               SolveGuard::NotAfterSolve, "cProperties"};

// Bit 0 declares the constraint convex, else bit 1 concave; bits 2 to 6 are
// accepted and not stored.
int propertyOp(const ApiCall &call, int i, int k, int value) {
  // The cast turns negative values into very large ones, so a single comparison limits the value
  // to 0 to 127.
  if (static_cast<unsigned>(value) > 127u) {
    const int rc = call.error(-507, "ERROR: Bad value for parameter cProperties passed to %s().\n", call.fn);
    logMessage(call.zc, "       The value of cProperties[%d] should be less than 127 and non-negative.\n", k);
    return rc;
  }
  // Convex wins if both bits are set: 3 stores 1, while 2 stores -1. A value with neither bit,
  // such as 4, leaves an earlier declaration in place.
  if ((value & 1) != 0) {
    call.zc->app_cFnType[i] = 1;
  } else if ((value & 2) != 0) {
    call.zc->app_cFnType[i] = -1;
  }
  return 0;
}

int setProperties(ZV_context *zc, int nC, const int *indexCons, const int *values) {
  return setItems(kProperties, zc, nC, indexCons, values, propertyOp);
}

// Constants: before the first solve an addition goes straight into the
// constant; after a solve it waits in the model for the next solve, which
// applies the deletions first.
const SetterFamily kAddConstants{"ZV_add_con_constants_all", "ZV_add_con_constants", Items::Cons,
                                 SolveGuard::None, "constants"};
// Deletions work only on a model that has been solved before. They carry no values, so there is no
// parameter name to report.
const SetterFamily kDelConstants{"ZV_del_con_constants_all", "ZV_del_con_constants", Items::Cons,
                                 SolveGuard::SolvedBefore, nullptr};
const SetterFamily kChgConstants{"ZV_chg_con_constants_all", "ZV_chg_con_constants", Items::Cons,
                                 SolveGuard::SolvedBefore, "constants"};

// Runs for additions before the first solve too, although those do not write to this array. Once
// created, it is lengthened by growConstraintArrays with each new constraint.
int preparePendingAdd(const ApiCall &call) {
  ZV_context *zc = call.zc;
  if (zc->model->daConConstantsAdd == nullptr) {
    allocDoubles(zc, &zc->model->daConConstantsAdd, static_cast<uint64_t>(zc->app_m));
  }
  return 0;
}

// Creates the deletion marks on first use, one for each constraint. delConstantOp writes to them
// without a null test.
int preparePendingDel(const ApiCall &call) {
  ZV_context *zc = call.zc;
  if (zc->model->baConConstantsDel == nullptr) {
    allocInts(zc, &zc->model->baConConstantsDel, static_cast<uint64_t>(zc->app_m));
  }
  return 0;
}

int addConstantOp(const ApiCall &call, int i, int k, double value) {
  // Refused before either array is touched, since a NaN or infinity added to a running sum could
  // not be taken out again.
  if (!std::isfinite(value)) return call.undefinedConstant(Items::Cons, k, i);
  ZV_context *zc = call.zc;
  // Level 0 is the case before any solve. Additions accumulate in both branches: adding 3 and then
  // 4 to a constant of 2 gives 9 at once here, or leaves 7 pending in the other branch.
  if (zc->modelChangeLevel == 0) {
    zc->app_cConstants[i] += value;
  } else {
    zc->model->daConConstantsAdd[i] += value;
  }
  return 0;
}

int delConstantOp(const ApiCall &call, int i, int, int) {
  // Only sets a mark; app_cConstants keeps its value until the next solve. Deleting the same
  // constant twice has the same effect as once.
  call.zc->model->baConConstantsDel[i] = 1;
  return 0;
}

int addConstants(ZV_context *zc, int nC, const int *indexCons, const double *constants) {
  return setItems(kAddConstants, zc, nC, indexCons, constants, addConstantOp, preparePendingAdd);
}

int delConstants(ZV_context *zc, int nC, const int *indexCons) {
  // The type is spelled out because it cannot be deduced from a null value list. delConstantOp
  // ignores the value it is given.
  return setItems<int>(kDelConstants, zc, nC, indexCons, nullptr, delConstantOp, preparePendingDel);
}

// A change is a deletion followed by an addition of the same constraints.
int chgConstants(ZV_context *zc, int nC, const int *indexCons, const double *constants) {
  // Built from the two other operations: a constant of 5 changed to 2, with nothing else pending,
  // gets a deletion mark and a pending 2, and the next solve arrives at 2. These tests repeat the
  // ones for lists so that errors carry the name of the change function before anything is marked.
  const ApiCall call{zc, kChgConstants.listName};
  if (int rc = enterSetter(call, kChgConstants)) return rc;
  // An empty change succeeds without creating the pending arrays.
  if (nC == 0) return 0;
  if (int rc = call.countNonNegative(nC, Items::Cons)) return rc;
  if (int rc = call.notNull(indexCons, "indexCons")) return rc;
  if (int rc = call.notNull(constants, "constants")) return rc;
  // The addition's pending array first: the change is all or nothing.
  if (int rc = call.locked([&] { return preparePendingAdd(call); })) return rc;
  if (int rc = delConstants(zc, nC, indexCons)) return rc;
  return addConstants(zc, nC, indexCons, constants);
}

// Getters.
GetterFamily boundGetter(const char *allName, const char *listName, const char *valueParam) {
  // The three bound getters share one entry order and differ only in function names and in the
  // output parameter name.
  return {allName, listName, "getConstraintBounds", Items::Cons, GetterEntry::GuardThenSticky, false, valueParam};
}
const GetterFamily kGetLoBnds = boundGetter("ZV_get_con_lobnds_all", "ZV_get_con_lobnds", "cLoBnds");
const GetterFamily kGetUpBnds = boundGetter("ZV_get_con_upbnds_all", "ZV_get_con_upbnds", "cUpBnds");
const GetterFamily kGetEqBnds = boundGetter("ZV_get_con_eqbnds_all", "ZV_get_con_eqbnds", "cEqBnds");
const GetterFamily kGetTypes{"ZV_get_con_types_all", "ZV_get_con_types", "ZV_get_con_types", Items::Cons,
                             GetterEntry::GuardOnly, true, "cTypes"};

// The equality getter reads the lower bound.
auto boundReader(ZV_context *zc, bool upper) {
  // Captures the pointer and the side by value, so the reader does not depend on locals of the
  // function that made it. The arrays are looked up at each read.
  return [zc, upper](int i) { return upper ? zc->app_cUpBnds[i] : zc->app_cLoBnds[i]; };
}
auto typeReader(ZV_context *zc) {
  // Reads -1 for a constraint whose type has not been filled in since it was added.
  return [zc](int i) { return zc->app_cType[i]; };
}
auto typesPresent(ZV_context *zc) {
  // Wrapped in a lambda so that the shared getter decides when to test. Bounds use AlwaysPresent
  // instead.
  return [zc] { return zc->app_cType != nullptr; };
}

// The caller must pass a side that matches f: true goes with kGetUpBnds, false with the lower and
// equality families.
int getBounds(const GetterFamily &f, bool upper, ZV_context *zc, int nC, const int *indexCons, double *out) {
  return getItems(f, zc, nC, indexCons, out, boundReader(zc, upper), AlwaysPresent{});
}

int getTypes(ZV_context *zc, int nC, const int *indexCons, int *out) {
  return getItems(kGetTypes, zc, nC, indexCons, out, typeReader(zc), typesPresent(zc));
}

}  // namespace

// Lets other parts of the library add constraints with their own locking choice; addCons itself is
// local to this file.
int addConstraints(ZV_context *zc, int nC, int *indexCons, Locking locking) {
  return addCons(zc, nC, indexCons, locking);
}
// Chooses between the lower and upper families only; there is no way to ask for equality bounds
// here.
int setAllConBounds(ZV_context *zc, bool upper, const double *values, Locking locking) {
  return setAllBounds(upper ? kUpBnds : kLoBnds, zc, values, locking);
}

extern "C" {

ZV_API int ZV_add_cons(ZV_context_ptr zc, const int nC, int *indexCons) { return addCons(zc, nC, indexCons); }
// Treats indexCon as a list of length one. It may be null, and errors are reported under
// ZV_add_cons.
ZV_API int ZV_add_con(ZV_context_ptr zc, int *indexCon) { return addCons(zc, 1, indexCon); }

ZV_API int ZV_set_con_lobnds_all(ZV_context_ptr zc, const double *cLoBnds) {
  return setAllBounds(kLoBnds, zc, cLoBnds);
}
ZV_API int ZV_set_con_lobnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cLoBnds) {
  return setBounds(kLoBnds, zc, nC, indexCons, cLoBnds);
}
ZV_API int ZV_set_con_lobnd(ZV_context_ptr zc, const int indexCon, const double cLoBnd) {
  // Uses the same op as the list form, so a non-finite bound is refused here as well.
  return setItem(kLoBnds.setter, zc, indexCon, cLoBnd, boundOp(kLoBnds));
}
ZV_API int ZV_set_con_upbnds_all(ZV_context_ptr zc, const double *cUpBnds) {
  return setAllBounds(kUpBnds, zc, cUpBnds);
}
ZV_API int ZV_set_con_upbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cUpBnds) {
  return setBounds(kUpBnds, zc, nC, indexCons, cUpBnds);
}
ZV_API int ZV_set_con_upbnd(ZV_context_ptr zc, const int indexCon, const double cUpBnd) {
  return setItem(kUpBnds.setter, zc, indexCon, cUpBnd, boundOp(kUpBnds));
}
ZV_API int ZV_set_con_eqbnds_all(ZV_context_ptr zc, const double *cEqBnds) {
  return setAllBounds(kEqBnds, zc, cEqBnds);
}
ZV_API int ZV_set_con_eqbnds(ZV_context_ptr zc, const int nC, const int *indexCons, const double *cEqBnds) {
  return setBounds(kEqBnds, zc, nC, indexCons, cEqBnds);
}
ZV_API int ZV_set_con_eqbnd(ZV_context_ptr zc, const int indexCon, const double cEqBnd) {
  // Writes both sides of the one constraint, replacing whatever lower and upper bounds it had.
  return setItem(kEqBnds.setter, zc, indexCon, cEqBnd, boundOp(kEqBnds));
}

ZV_API int ZV_set_con_properties_all(ZV_context_ptr zc, const int *cProperties) {
  return setAllItems(kProperties, zc,
                     [&](int n, const int *idx) { return setProperties(zc, n, idx, cProperties); });
}
ZV_API int ZV_set_con_properties(ZV_context_ptr zc, const int nC, const int *indexCons, const int *cProperties) {
  return setProperties(zc, nC, indexCons, cProperties);
}
ZV_API int ZV_set_con_property(ZV_context_ptr zc, const int indexCon, const int cProperty) {
  // Goes through propertyOp, so the range test and the precedence of convex over concave hold here
  // too.
  return setItem(kProperties, zc, indexCon, cProperty, propertyOp);
}

ZV_API int ZV_add_con_constants_all(ZV_context_ptr zc, const double *constants) {
  return setAllItems(kAddConstants, zc,
                     [&](int n, const int *idx) { return addConstants(zc, n, idx, constants); });
}
ZV_API int ZV_add_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons, const double *constants) {
  return addConstants(zc, nC, indexCons, constants);
}
ZV_API int ZV_add_con_constant(ZV_context_ptr zc, const int indexCon, const double constant) {
  // The op decides between immediate and pending addition, so the caller uses the same function
  // before and after a solve.
  return setItem(kAddConstants, zc, indexCon, constant, addConstantOp, preparePendingAdd);
}
ZV_API int ZV_del_con_constants_all(ZV_context_ptr zc) {
  // Has no values to pass on; the lambda hands over only the count and the indices.
  return setAllItems(kDelConstants, zc, [&](int n, const int *idx) { return delConstants(zc, n, idx); });
}
ZV_API int ZV_del_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons) {
  return delConstants(zc, nC, indexCons);
}
ZV_API int ZV_del_con_constant(ZV_context_ptr zc, const int indexCon) {
  // The 0 only fills the value argument of setItem; delConstantOp does not read it.
  return setItem(kDelConstants, zc, indexCon, 0, delConstantOp, preparePendingDel);
}
ZV_API int ZV_chg_con_constants_all(ZV_context_ptr zc, const double *constants) {
  return setAllItems(kChgConstants, zc,
                     [&](int n, const int *idx) { return chgConstants(zc, n, idx, constants); });
}
ZV_API int ZV_chg_con_constants(ZV_context_ptr zc, const int nC, const int *indexCons, const double *constants) {
  return chgConstants(zc, nC, indexCons, constants);
}
ZV_API int ZV_chg_con_constant(ZV_context_ptr zc, const int indexCon, const double constant) {
  // Uses the parameters as lists of length one, which live until chgConstants returns. This way
  // the single form keeps the same order of deletion and addition.
  return chgConstants(zc, 1, &indexCon, &constant);
}

ZV_API int ZV_get_number_cons(ZV_context_ptr zc, int *nC) {
  // Reports any context failure as -516. The count is read without entering the builder checks
  // used by the functions above.
  if (checkContextPointer(zc, 0, "ZV_get_number_cons") != 0) return -516;
  if (int rc = ApiCall{zc, "ZV_get_number_cons", CallKind::Query}.notNull(nC, "nC")) return rc;
  *nC = zc->app_m;
  return 0;
}

ZV_API int ZV_get_con_lobnds_all(ZV_context_ptr zc, double *cLoBnds) {
  // The output array needs room for one value per constraint, since setting the count is left to
  // getAllItems.
  return getAllItems(kGetLoBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetLoBnds, false, zc, n, idx, cLoBnds); });
}
ZV_API int ZV_get_con_lobnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cLoBnds) {
  return getBounds(kGetLoBnds, false, zc, nC, indexCons, cLoBnds);
}
ZV_API int ZV_get_con_lobnd(ZV_context_ptr zc, const int indexCon, double *cLoBnd) {
  // Builds its own reader instead of calling getBounds, but reads the same array, so single and
  // list results agree.
  return getItem(kGetLoBnds, zc, indexCon, cLoBnd, boundReader(zc, false), AlwaysPresent{});
}
ZV_API int ZV_get_con_upbnds_all(ZV_context_ptr zc, double *cUpBnds) {
  return getAllItems(kGetUpBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetUpBnds, true, zc, n, idx, cUpBnds); });
}
ZV_API int ZV_get_con_upbnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cUpBnds) {
  return getBounds(kGetUpBnds, true, zc, nC, indexCons, cUpBnds);
}
ZV_API int ZV_get_con_upbnd(ZV_context_ptr zc, const int indexCon, double *cUpBnd) {
  return getItem(kGetUpBnds, zc, indexCon, cUpBnd, boundReader(zc, true), AlwaysPresent{});
}
ZV_API int ZV_get_con_eqbnds_all(ZV_context_ptr zc, double *cEqBnds) {
  // Returns lower bounds, which equal the upper ones only for constraints set as equalities. For a
  // constraint with bounds 1 and 4 the result is 1.
  return getAllItems(kGetEqBnds, zc,
                     [&](int n, const int *idx) { return getBounds(kGetEqBnds, false, zc, n, idx, cEqBnds); });
}
ZV_API int ZV_get_con_eqbnds(ZV_context_ptr zc, const int nC, const int *indexCons, double *cEqBnds) {
  return getBounds(kGetEqBnds, false, zc, nC, indexCons, cEqBnds);
}
ZV_API int ZV_get_con_eqbnd(ZV_context_ptr zc, const int indexCon, double *cEqBnd) {
  return getItem(kGetEqBnds, zc, indexCon, cEqBnd, boundReader(zc, false), AlwaysPresent{});
}

ZV_API int ZV_get_con_types_all(ZV_context_ptr zc, int *cTypes) {
  return getAllItems(kGetTypes, zc, [&](int n, const int *idx) { return getTypes(zc, n, idx, cTypes); });
}
ZV_API int ZV_get_con_types(ZV_context_ptr zc, const int nC, const int *indexCons, int *cTypes) {
  return getTypes(zc, nC, indexCons, cTypes);
}
ZV_API int ZV_get_con_type(ZV_context_ptr zc, const int indexCon, int *cType) {
  // Passes the presence test along with the reader, because the type array may not exist when no
  // constraint has been added.
  return getItem(kGetTypes, zc, indexCon, cType, typeReader(zc), typesPresent(zc));
}

}  // extern "C"
