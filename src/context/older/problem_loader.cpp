/*
 * Loads a continuous or mixed-integer problem from the host's arrays into the context. The
 * exported entries pack their arguments into an OlderProblem and run loadProblem under the context
 * lock, inside loadAllOrNothing, which undoes a load that throws. loadProblem checks sizes and
 * arguments, copies the arrays, checks the bounds, and finally lets finishLoad derive start
 * points, bound kinds and counts. Each stage relies on the one before it: the copies trust the
 * pointer checks, and finishLoad reads the copied bounds and patterns from the context. The field
 * mipForm decides whether integer types, function types and incumbent data take part.
 */
#include "context/older/problem_loader.h"

#include <cstdlib>
#include <vector>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/item_arrays.h"
#include "context/older/bound_checks.h"
#include "context/older/pattern_checks.h"
#include "context/scoped_value.h"
#include "linalg/vector_kernels.h"
#include "options/param_access.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Bound given to variables whose bound array is NULL (with a minus sign for lower bounds), and
// also the starting value of both MIP gaps.
constexpr double kMissingBound = 1e20;

// A NULL source only sizes the block; copyProblem creates app_objGrad, app_c and other work arrays
// this way.
void copyDoubles(ZV_context *zc, double **dst, const double *src, int64_t n) {
  allocDoubles(zc, dst, static_cast<uint64_t>(n));
  if (src != nullptr) blasDcopy_64(zc, n, src, 1, *dst, 1);
}

void fillDoubles(ZV_context *zc, double **dst, int64_t n, double value) {
  allocDoubles(zc, dst, static_cast<uint64_t>(n));
  vecDfill_64(zc, n, value, *dst, 1);
}

// A NULL source leaves the block zero-filled.
void copyInts(ZV_context *zc, int32_t **dst, const int *src, int64_t n) {
  allocInts(zc, dst, static_cast<uint64_t>(n));
  if (src != nullptr) vecIcopy_64(zc, n, src, 1, *dst, 1);
}

// Index of the first value outside lo..hi, or -1. With n = 0 nothing is read, so values may then
// be NULL, as cType may be for a problem without constraints.
int64_t firstOutside(const int *values, int64_t n, int lo, int hi) {
  for (int64_t k = 0; k < n; ++k) {
    if (values[k] < lo || values[k] > hi) return k;
  }
  return -1;
}

// Option 0 counts as 1, and 1 becomes 7 for a least-squares model. So options 0 and 1 both give 7
// there, while a choice such as 2 is kept for either kind of model.
int resolveHessopt(const ZV_context *zc) {
  int hessopt = zc->options.hessopt == 0 ? 1 : zc->options.hessopt;
  if (hessopt == 1 && zc->leastSquares == 1) hessopt = 7;
  return hessopt;
}

// Later tests overwrite the code of earlier ones, so the last failing size wins: n = 0 together
// with nnzH = -1 gives -509. A negative nnzJ is an error only with gradopt 1; otherwise
// copyJacobianPattern takes it as a request for the dense pattern.
int checkSizes(const ApiCall &call, const OlderProblem &p) {
  int code = 0;
  if (p.n < 1) code = -506;
  if (p.m < 0) code = -507;
  if (p.nnzJ < 0 && call.zc->options.gradopt == 1) code = -508;
  if (p.nnzH < 0) code = -509;
  if (code == 0) return 0;
  return call.error(code, "ERROR: %s given a bad problem size.\n", call.fn);
}

// Runs after checkSizes, so n and m are usable as loop limits. The NULL checks come before the
// type scans because those scans read the arrays.
int checkArguments(const ApiCall &call, const OlderProblem &p) {
  if ((p.objGoal != 0 && p.objGoal != 1) || p.objType < -1 || p.objType > 2) {
    return call.error(-506, "ERROR: Bad value for objective type or goal.\n");
  }
  // objFnType matters only in mixed-integer form; continuousProblem passes 0 for it.
  if (p.mipForm != 0 && (p.objFnType < 0 || p.objFnType > 2)) {
    return call.error(-506, "ERROR: Bad value for objective function type.\n");
  }
  // The host's Hessian indices are copied only when resolvedHessopt is 1, so for other values they
  // may be NULL even with nnzH > 0.
  const bool exactHessian = call.zc->resolvedHessopt == 1;
  const struct {
    bool missing;
    int code;
  } arrays[] = {
      {p.m > 0 && (p.cType == nullptr || p.cLoBnds == nullptr || p.cUpBnds == nullptr), -507},
      {p.nnzJ > 0 && (p.jacIndexVars == nullptr || p.jacIndexCons == nullptr), -508},
      {p.nnzH > 0 && exactHessian && (p.hessIndexRows == nullptr || p.hessIndexCols == nullptr), -509},
  };
  // The table is read in order, so with several arrays missing the constraint arrays are reported
  // before the Jacobian and the Jacobian before the Hessian.
  for (const auto &a : arrays) {
    if (a.missing) return call.error(a.code, "ERROR: %s given a NULL pointer.\n", call.fn);
  }
  // xType may be NULL even in mixed-integer form; copyInts then leaves all types at 0.
  if (p.mipForm != 0 && p.xType != nullptr) {
    const int64_t j = firstOutside(p.xType, p.n, 0, 2);
    if (j >= 0) return call.error(-527, "ERROR: Bad value %d for variable type [%d].\n", p.xType[j], int(j));
  }
  // No NULL test is needed here: a NULL cType with m > 0 was rejected above, and with m = 0 the
  // scan reads nothing.
  const int64_t i = firstOutside(p.cType, p.m, 0, 2);
  if (i >= 0) return call.error(-507, "ERROR: Bad value %d for constraint type [%d].\n", p.cType[i], int(i));
  if (p.mipForm != 0 && p.cFnType != nullptr) {
    const int64_t f = firstOutside(p.cFnType, p.m, 0, 2);
    if (f >= 0) {
      return call.error(-507, "ERROR: Bad value %d for constraint function type [%d].\n", p.cFnType[f], int(f));
    }
  }
  return 0;
}

// Sets app_nnzJ and both index arrays. copyProblem sizes app_jac from app_nnzJ afterwards, so this
// has to run first.
int copyJacobianPattern(const ApiCall &call, const OlderProblem &p) {
  ZV_context *zc = call.zc;
  if (p.nnzJ < 0) {
    // Dense: all constraints of variable 0 first, then of variable 1, ...
    zc->app_nnzJ = static_cast<int64_t>(p.m) * p.n;
    allocInts(zc, &zc->app_jacIndexVars, static_cast<uint64_t>(zc->app_nnzJ));
    allocInts(zc, &zc->app_jacIndexCons, static_cast<uint64_t>(zc->app_nnzJ));
    // k is 64-bit so that k * p.m does not overflow an int. With n = 2 and m = 3, variable 1 and
    // constraint 2 land at position 1 * 3 + 2 = 5.
    for (int64_t k = 0; k < p.n; ++k) {
      for (int i = 0; i < p.m; ++i) {
        zc->app_jacIndexVars[k * p.m + i] = static_cast<int32_t>(k);
        zc->app_jacIndexCons[k * p.m + i] = i;
      }
    }
    return 0;
  }
  zc->app_nnzJ = p.nnzJ;
  if (p.nnzJ > 0) {
    // The check works on the host's arrays, so a bad pattern is refused before its indices are
    // copied into the context.
    const int indexRc = checkJacobianIndices(zc, p.n, p.m, p.nnzJ, p.jacIndexCons, p.jacIndexVars);
    if (int rc = recordPatternErrors(call, indexRc, "Jacobian", -508, p.n, p.m, p.nnzJ, p.jacIndexCons,
                                     p.jacIndexVars)) {
      return rc;
    }
  }
  copyInts(zc, &zc->app_jacIndexVars, p.jacIndexVars, p.nnzJ);
  copyInts(zc, &zc->app_jacIndexCons, p.jacIndexCons, p.nnzJ);
  return 0;
}

// Sets the count together with the three arrays that must have this length: the values and the two
// indices of each entry.
void allocHessianArrays(ZV_context *zc, int64_t nnz) {
  zc->app_nnzH = nnz;
  allocDoubles(zc, &zc->app_hess, static_cast<uint64_t>(nnz));
  allocInts(zc, &zc->app_hessIndexVars1, static_cast<uint64_t>(nnz));
  allocInts(zc, &zc->app_hessIndexVars2, static_cast<uint64_t>(nnz));
}

// What is stored depends on resolvedHessopt: the host's pattern for 1, room for a dense triangle
// for 2 and 3, and no entries otherwise.
int copyHessianPattern(const ApiCall &call, const OlderProblem &p) {
  ZV_context *zc = call.zc;
  switch (zc->resolvedHessopt) {
    case 1: break;
    // The triangle includes the diagonal: n = 3 gives 3 * 4 / 2 = 6 entries. The host's nnzH and
    // index arrays play no part here.
    case 2:
    case 3:
      // The dense upper triangle of a quasi-Newton matrix, filled later.
      allocHessianArrays(zc, static_cast<int64_t>(p.n) * (p.n + 1) / 2);
      return 0;
    // Releases arrays that may remain from before, whereas the default case only sets the count to
    // 0.
    case 7:
      zc->app_nnzH = 0;
      freeDoubles(&zc->app_hess);
      freeInts(&zc->app_hessIndexVars1);
      freeInts(&zc->app_hessIndexVars2);
      return 0;
    default: zc->app_nnzH = 0; return 0;
  }
  if (p.nnzH > 0) {
    const int indexRc = checkHessianIndices(zc, p.n, p.nnzH, p.hessIndexRows, p.hessIndexCols);
    // A Hessian is square in the variables, so p.n serves as both the column and the row limit of
    // the duplicate search.
    if (int rc = recordPatternErrors(call, indexRc, "Hessian", -509, p.n, p.n, p.nnzH, p.hessIndexRows,
                                     p.hessIndexCols)) {
      return rc;
    }
  }
  allocHessianArrays(zc, p.nnzH);
  copyInts(zc, &zc->app_hessIndexVars1, p.hessIndexRows, p.nnzH);
  copyInts(zc, &zc->app_hessIndexVars2, p.hessIndexCols, p.nnzH);
  return 0;
}

// Needs arguments that passed checkSizes and checkArguments. An error can come only from the two
// pattern copies; the sizes and bounds are already in the context by then.
int copyProblem(const ApiCall &call, const OlderProblem &p) {
  ZV_context *zc = call.zc;
  const int64_t n = p.n;
  const int64_t m = p.m;
  zc->app_n = p.n;
  zc->app_m = p.m;
  zc->objGoal = p.objGoal;
  zc->objType = p.objType;
  zc->objFnType = p.objFnType;
  // Without mixed-integer form the types are left at zero, even if the caller supplied an array.
  copyInts(zc, &zc->app_xType, p.mipForm != 0 ? p.xType : nullptr, n);
  if (p.xLoBnds != nullptr) copyDoubles(zc, &zc->app_xLoBnds, p.xLoBnds, n);
  else fillDoubles(zc, &zc->app_xLoBnds, n, -kMissingBound);
  if (p.xUpBnds != nullptr) copyDoubles(zc, &zc->app_xUpBnds, p.xUpBnds, n);
  else fillDoubles(zc, &zc->app_xUpBnds, n, kMissingBound);
  // The NULL sources here, and below for app_jac and app_hessVec, create arrays of the right
  // length for which the host passes no values at load time.
  copyDoubles(zc, &zc->app_objGrad, nullptr, n);
  copyDoubles(zc, &zc->app_c, nullptr, m);
  copyDoubles(zc, &zc->app_cConstants, nullptr, m);
  copyInts(zc, &zc->app_cType, p.cType, m);
  copyInts(zc, &zc->app_cFnType, p.mipForm != 0 ? p.cFnType : nullptr, m);
  copyDoubles(zc, &zc->app_cLoBnds, p.cLoBnds, m);
  copyDoubles(zc, &zc->app_cUpBnds, p.cUpBnds, m);
  if (int rc = copyJacobianPattern(call, p)) return rc;
  copyDoubles(zc, &zc->app_jac, nullptr, zc->app_nnzJ);
  copyDoubles(zc, &zc->app_hessVec, nullptr, n);
  return copyHessianPattern(call, p);
}

// What a later older setter may fill starts out empty.
void clearOptionalArrays(ZV_context *zc) {
  zc->app_ncc = 0;
  for (int32_t **p : {&zc->app_xLinear, &zc->app_xHonorBnds, &zc->app_xIntvarStrategies}) freeInts(p);
  for (double **p : {&zc->app_cFeasTols, &zc->app_xFeasTols, &zc->app_ccFeasTols, &zc->app_xScaleFactors,
                     &zc->app_xScaleCenters, &zc->app_cScaleFactors, &zc->app_ccScaleFactors}) {
    freeDoubles(p);
  }
  freeNames(zc);
  zc->feasTolsSet = 0;
  zc->namesSet = 0;
  zc->varScalingsSet = 0;
  zc->conScalingsSet = 0;
}

// Derives the rest of the problem state from the arrays copyProblem stored, so it runs only after
// the copies and the bound check have succeeded.
void finishLoad(ZV_context *zc, const OlderProblem &p) {
  const int64_t n = p.n;
  const int64_t m = p.m;
  // Without xInitial the start values stay unset by the host, which is recorded twice: per
  // variable in app_xInitGiven and for the whole point in primalInitMissing.
  copyDoubles(zc, &zc->app_x, p.xInitial, n);
  allocInts(zc, &zc->app_xInitGiven, static_cast<uint64_t>(n));
  vecIfill(zc, p.n, p.xInitial != nullptr ? 1 : 0, zc->app_xInitGiven, 1);
  zc->primalInitMissing = p.xInitial == nullptr ? 1 : 0;
  // One multiplier per constraint and one per variable, hence the length m + n.
  copyDoubles(zc, &zc->app_l, p.lambdaInitial, m + n);
  zc->dualInitMissing = p.lambdaInitial == nullptr ? 1 : 0;
  allocInts(zc, &zc->app_cBoundKind, static_cast<uint64_t>(m));
  allocInts(zc, &zc->app_xBoundKind, static_cast<uint64_t>(n));
  // Must precede countRangedConsJacobian, which is handed the constraint kinds filled in here.
  classifyBounds(zc, p.n, p.m, zc->app_xLoBnds, zc->app_xUpBnds, zc->app_cLoBnds, zc->app_cUpBnds,
                 zc->app_cBoundKind, zc->app_xBoundKind);
  countRangedConsJacobian(zc, p.m, zc->app_cBoundKind, zc->app_nnzJ, zc->app_jacIndexVars, zc->app_jacIndexCons,
                          &zc->nRangedCons, &zc->nnzJRanged);
  zc->nLinearCons = countLinearCons(zc, p.m, zc->app_cType);
  // The node bounds start as a separate copy of the variable bounds, so they can differ later
  // without changing the problem's own bounds.
  copyDoubles(zc, &zc->app_xNodeLoBnds, zc->app_xLoBnds, n);
  copyDoubles(zc, &zc->app_xNodeUpBnds, zc->app_xUpBnds, n);
  copyInts(zc, &zc->app_cBasisStatus, nullptr, m);
  copyInts(zc, &zc->app_xBasisStatus, nullptr, n);
  clearOptionalArrays(zc);
  copyInts(zc, &zc->app_xContinuousFlags, nullptr, n);
  // A continuous load leaves the integer fields below untouched; loadMipProblem clears
  // integerModel itself when it falls back to this form.
  if (p.mipForm == 0) return;
  // One variable of type 1 or 2 is enough to make the model an integer one.
  zc->integerModel = 0;
  for (int j = 0; j < p.n; ++j) {
    if (zc->app_xType[j] == 1 || zc->app_xType[j] == 2) zc->integerModel = 1;
  }
  zc->integerSolve = zc->integerModel;
  zc->mipIncumbentFound = 0;
  zc->mipAbsGap = kMissingBound;
  zc->mipRelGap = kMissingBound;
  copyDoubles(zc, &zc->app_xMipIncumbent, nullptr, n);
}

// The entries: context checks, then the load under the mutex.
int loadUnderLock(ZV_context *zc, const char *fn, const OlderProblem &p) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  // The rollback sits inside the lock, so a failed load is undone before another thread can get
  // the context.
  return call.lockedGrowth([&] { return loadAllOrNothing(zc, [&] { return loadProblem(zc, p); }); });
}

// The initializer is positional and must follow the field order of OlderProblem. The fixed values
// mean: no mixed-integer form, objective function type 0, no variable types, no constraint
// function types, and no entryName, for which loadProblem substitutes its default name.
OlderProblem continuousProblem(int n, int objGoal, int objType, const double *xLoBnds, const double *xUpBnds, int m,
                               const int *cType, const double *cLoBnds, const double *cUpBnds, int64_t nnzJ,
                               const int *jacIndexVars, const int *jacIndexCons, int64_t nnzH,
                               const int *hessIndexRows, const int *hessIndexCols, const double *xInitial,
                               const double *lambdaInitial) {
  return {0,       n,        objGoal, objType,      0,           nullptr,       xLoBnds,       xUpBnds,
          m,       cType,    nullptr, cLoBnds,      cUpBnds,     nnzJ,          jacIndexVars,  jacIndexCons,
          nnzH,    hessIndexRows, hessIndexCols, xInitial, lambdaInitial, nullptr};
}

// The mixed-integer entries: the load takes the mixed-integer form only when
// some variable is integer or binary.
int loadMipProblem(ZV_context *zc, const char *fn, OlderProblem p) {
  // p is taken by value because mipForm and entryName are changed below.
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  return call.lockedGrowth([&] {
    bool integers = false, badType = false;
    // A NULL xType skips the scan, leaves both flags false and so selects the continuous form.
    for (int j = 0; p.xType != nullptr && j < p.n; ++j) {
      integers = integers || p.xType[j] == 1 || p.xType[j] == 2;
      badType = badType || p.xType[j] < 0 || p.xType[j] > 2;
    }
    // A bad type is reported by the mixed-integer form's type check also
    // when no variable is integer.
    p.mipForm = integers || badType ? 1 : 0;
    // loadProblem builds its own ApiCall from this name, so its messages show it for the 64-bit
    // entry too.
    p.entryName = "ZVL_mip_init_problem";
    // A refused load (a second one, bad arguments) changes nothing and
    // prints only its refusal.
    if (const int rc = loadAllOrNothing(zc, [&] { return loadProblem(zc, p); })) return rc;
    // Done only after a successful load, because finishLoad does not set integerModel in
    // continuous form.
    if (!integers) zc->integerModel = 0;
    if (p.xType == nullptr) {
      logMessage(zc, "xType is set to NULL.  Solving the relaxed continuous problem.\n");
    } else if (!integers) {
      logMessage(zc, "WARNING: There are no integer variables.  Switching to continuous solver.\n");
    }
    return 0;
  });
}

// The arrays an older load (with its least-squares part) creates: visit(&p)
// for each.
template <typename Visit>
void forEachLoadedArray(ZV_context *zc, Visit visit) {
  // An array that a load newly allocates has to be listed here; otherwise loadAllOrNothing would
  // leave it behind after an exception. The lists are split by element type because one braced
  // list cannot mix pointer types.
  for (double **p : {&zc->app_xLoBnds, &zc->app_xUpBnds, &zc->app_objGrad, &zc->app_c, &zc->app_cConstants,
                     &zc->app_cLoBnds, &zc->app_cUpBnds, &zc->app_jac, &zc->app_hessVec, &zc->app_hess, &zc->app_x,
                     &zc->app_l, &zc->app_xNodeLoBnds, &zc->app_xNodeUpBnds, &zc->app_xMipIncumbent, &zc->rsd_r,
                     &zc->rsd_jac}) {
    visit(p);
  }
  for (int32_t **p : {&zc->app_xType, &zc->app_cType, &zc->app_cFnType, &zc->app_jacIndexVars,
                      &zc->app_jacIndexCons, &zc->app_hessIndexVars1, &zc->app_hessIndexVars2, &zc->app_xInitGiven,
                      &zc->app_cBoundKind, &zc->app_xBoundKind, &zc->app_cBasisStatus, &zc->app_xBasisStatus,
                      &zc->app_xContinuousFlags}) {
    visit(p);
  }
  for (int64_t **p : {&zc->rsd_jacIndexRsds, &zc->rsd_jacIndexVars}) visit(p);
}

}  // namespace

// Runs load and, if it throws, frees what it created, restores the saved sizes and rethrows. A
// normal return passes through without rollback, also when it carries an error code.
int loadAllOrNothing(ZV_context *zc, const std::function<int()> &load) {
  std::vector<std::function<void()>> release;  // of the arrays the load creates
  // Only members that are NULL beforehand are noted, so blocks that existed already are not freed.
  // The address of the member is captured, not its value, since the block does not exist yet.
  forEachLoadedArray(zc, [&](auto **p) {
    if (*p != nullptr) return;
    release.emplace_back([p] {
      std::free(*p);
      *p = nullptr;
    });
  });
  // Saved by value because the load overwrites them early, before the allocations that may throw.
  const int32_t n = zc->app_n, m = zc->app_m, rsdN = zc->rsd_n, leastSquares = zc->leastSquares;
  const int64_t nnzJ = zc->app_nnzJ, nnzH = zc->app_nnzH, rsdNnzJ = zc->rsd_nnzJ;
  try {
    return load();
  } catch (...) {
    for (const auto &free : release) free();
    // Lets a later load through the already-called test in loadProblem.
    zc->problemLoaded = 0;
    zc->app_n = n, zc->app_m = m, zc->rsd_n = rsdN, zc->leastSquares = leastSquares;
    zc->app_nnzJ = nnzJ, zc->app_nnzH = nnzH, zc->rsd_nnzJ = rsdNnzJ;
    throw;
  }
}

// Expects to run under the lock, with leastSquares already set, since resolveHessopt reads it.
// Returns 0 or the code of the first stage that fails.
int loadProblem(ZV_context *zc, const OlderProblem &p) {
  const ApiCall call{zc, p.entryName != nullptr ? p.entryName : "ZVL_init_problem"};
  // A second load sets the sticky error but leaves the loaded problem's arrays and sizes alone.
  if (zc->problemLoaded == 1) {
    logMessage(zc, "ERROR: %s has already been called.\n", call.fn);
    zc->stickyError = 1;
    return -515;
  }
  zc->problemLoaded = 1;
  // Has to come before checkArguments and copyHessianPattern, which both branch on
  // resolvedHessopt.
  zc->resolvedHessopt = resolveHessopt(zc);
  zc->msSeed = zc->options.ms_seed > 0 ? zc->options.ms_seed : 0;
  validateAllParams(zc);
  if (int rc = checkSizes(call, p)) return rc;
  if (int rc = checkArguments(call, p)) return rc;
  // The copies of a load never go through a BLAS library that is not opened
  // yet: the built-in kernels serve them.
  const ScopedValue<int32_t> kernels(zc->blasSelection, 0);
  if (int rc = copyProblem(call, p)) return rc;
  // Takes the bounds from the context, so it follows the copies. Its code is recorded here because
  // it does not come through call.error.
  if (int rc = checkInfeasibleBounds(zc, p.mipForm)) {
    recordError(zc, rc);
    return rc;
  }
  finishLoad(zc, p);
  return 0;
}

extern "C" {

// Takes nnzJ and nnzH as 64-bit counts, for patterns with more entries than an int can hold.
ZV_API int ZVL_init_problem64(ZV_context_ptr zc, int n, int objGoal, int objType, const double *xLoBnds,
                              const double *xUpBnds, int m, const int *cType, const double *cLoBnds,
                              const double *cUpBnds, int64_t nnzJ, const int *jacIndexVars,
                              const int *jacIndexCons, int64_t nnzH, const int *hessIndexRows,
                              const int *hessIndexCols, const double *xInitial, const double *lambdaInitial) {
  return loadUnderLock(zc, "ZVL_init_problem64",
                       continuousProblem(n, objGoal, objType, xLoBnds, xUpBnds, m, cType, cLoBnds, cUpBnds, nnzJ,
                                         jacIndexVars, jacIndexCons, nnzH, hessIndexRows, hessIndexCols, xInitial,
                                         lambdaInitial));
}

// The int counts widen to 64 bits in continuousProblem without changing sign, so a negative nnzJ
// keeps its meaning.
ZV_API int ZVL_init_problem(ZV_context_ptr zc, int n, int objGoal, int objType, const double *xLoBnds,
                            const double *xUpBnds, int m, const int *cType, const double *cLoBnds,
                            const double *cUpBnds, int nnzJ, const int *jacIndexVars, const int *jacIndexCons,
                            int nnzH, const int *hessIndexRows, const int *hessIndexCols, const double *xInitial,
                            const double *lambdaInitial) {
  return loadUnderLock(zc, "ZVL_init_problem",
                       continuousProblem(n, objGoal, objType, xLoBnds, xUpBnds, m, cType, cLoBnds, cUpBnds, nnzJ,
                                         jacIndexVars, jacIndexCons, nnzH, hessIndexRows, hessIndexCols, xInitial,
                                         lambdaInitial));
}

ZV_API int ZVL_mip_init_problem64(ZV_context_ptr zc, int n, int objGoal, int objType, int objFnType,
                                  const int *xType, const double *xLoBnds, const double *xUpBnds, int m,
                                  const int *cType, const int *cFnType, const double *cLoBnds,
                                  const double *cUpBnds, int64_t nnzJ, const int *jacIndexVars,
                                  const int *jacIndexCons, int64_t nnzH, const int *hessIndexRows,
                                  const int *hessIndexCols, const double *xInitial, const double *lambdaInitial) {
  // The leading 1 is provisional: loadMipProblem sets mipForm again from the variable types. The
  // trailing NULL entryName is replaced there as well.
  return loadMipProblem(zc, "ZVL_mip_init_problem64",
                        {1, n, objGoal, objType, objFnType, xType, xLoBnds, xUpBnds, m, cType, cFnType, cLoBnds,
                         cUpBnds, nnzJ, jacIndexVars, jacIndexCons, nnzH, hessIndexRows, hessIndexCols, xInitial,
                         lambdaInitial, nullptr});
}

ZV_API int ZVL_mip_init_problem(ZV_context_ptr zc, int n, int objGoal, int objType, int objFnType,
                                const int *xType, const double *xLoBnds, const double *xUpBnds, int m,
                                const int *cType, const int *cFnType, const double *cLoBnds, const double *cUpBnds,
                                int nnzJ, const int *jacIndexVars, const int *jacIndexCons, int nnzH,
                                const int *hessIndexRows, const int *hessIndexCols, const double *xInitial,
                                const double *lambdaInitial) {
  // Same positional layout as in the 64-bit entry; a change to the fields of OlderProblem must be
  // made in both lists and in continuousProblem.
  return loadMipProblem(zc, "ZVL_mip_init_problem",
                        {1, n, objGoal, objType, objFnType, xType, xLoBnds, xUpBnds, m, cType, cFnType, cLoBnds,
                         cUpBnds, nnzJ, jacIndexVars, jacIndexCons, nnzH, hessIndexRows, hessIndexCols, xInitial,
                         lambdaInitial, nullptr});
}

}  // extern "C"
