// Whole-array setters of the older interface. Each replaces the context's
// array of its item (a NULL array removes it) and sets its flag, also when
// every array is NULL. The guards before the lock store no code and leave
// the sticky error alone.
#include "context/older/older_setters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/item_arrays.h"
#include "context/older/bound_checks.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr double kFixedBoundLimit = 1e20;

int enterOlderSetter(ZV_context *zc, const char *fn) {
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  if (zc->stickyError == 1) return -515;
  if (zc->problemLoaded == 0) {
    logMessage(zc, "ERROR: Cannot call %s before ZVL_init_problem/ZVL_mip_init_problem.\n", fn);
    return -515;
  }
  if (zc->inSolve == 1) {
    logMessage(zc, "ERROR: Cannot call %s while solving.\n", fn);
    return -515;
  }
  return 0;
}

template <typename Work>
int olderSetter(ZV_context *zc, const char *fn, int32_t ZV_context::*flag, Work work) {
  if (int rc = enterOlderSetter(zc, fn)) return rc;
  const ApiCall call{zc, fn};
  return call.locked([&] {
    if (flag != nullptr) zc->*flag = 1;
    return work(call);
  });
}

// The copy of src through `value` (NULL src: the member is released).
template <typename T, typename Value>
void replaceArray(ZV_context *zc, T **member, const T *src, int64_t n, Value value) {
  if (src == nullptr) {
    std::free(*member);
    *member = nullptr;
    return;
  }
  void *block = *member;
  allocBytes(zc, &block, sizeof(T) * static_cast<uint64_t>(n));
  *member = static_cast<T *>(block);
  for (int64_t k = 0; k < n; ++k) (*member)[k] = value(k, src[k]);
}

template <typename T>
void replaceArray(ZV_context *zc, T **member, const T *src, int64_t n) {
  replaceArray(zc, member, src, n, [](int64_t, T v) { return v; });
}

// Scale factors that are not positive finite numbers give the neutral 1.0,
// centres that are not finite the neutral 0.0.
void replaceScaleFactors(ZV_context *zc, double **member, const double *src, int64_t n) {
  replaceArray(zc, member, src, n, [](int64_t, double f) { return std::isfinite(f) && f > 0.0 ? f : 1.0; });
}
void replaceScaleCenters(ZV_context *zc, double **member, const double *src, int64_t n) {
  replaceArray(zc, member, src, n, [](int64_t, double c) { return std::isfinite(c) ? c : 0.0; });
}

// A name list may be NULL as a whole, not entry by entry.
int checkNameList(const ApiCall &call, const char *const *names, int n, const char *param) {
  for (int k = 0; names != nullptr && k < n; ++k) {
    if (names[k] == nullptr) {
      return call.error(-517, "ERROR: Parameter %s[%d] passed to %s() is NULL.\n", param, k, call.fn);
    }
  }
  return 0;
}

// The copies of one list share the longest length.
void replaceNames(ZV_context *zc, char ***member, const char *const *names, int n) {
  freeNameList(member, n);
  if (names == nullptr) return;
  size_t longest = 0;
  for (int k = 0; k < n; ++k) longest = std::max(longest, std::strlen(names[k]));
  growArray(zc, member, 0, n);
  for (int k = 0; k < n; ++k) {
    allocChars(zc, &(*member)[k], longest + 1);
    std::memcpy((*member)[k], names[k], std::strlen(names[k]) + 1);
  }
}

void replaceObjName(ZV_context *zc, const char *objName) {
  freeChars(&zc->objName);
  if (objName == nullptr) return;
  const size_t length = std::strlen(objName);
  allocChars(zc, &zc->objName, length + 1);
  std::memcpy(zc->objName, objName, length + 1);
}

// A value outside [lo, hi] is reported with the two lines and stored as 0.
void replaceCheckedInts(ZV_context *zc, int32_t **member, const int *src, int lo, int hi, const char *what,
                        const char *marking, bool keepValues) {
  replaceArray(zc, member, src, zc->app_n, [&](int64_t j, int v) {
    if (v >= lo && v <= hi) return keepValues ? v : 0;
    logMessage(zc, "ERROR: A bad %s value was specified for variable %d.\n", what, static_cast<int>(j));
    logMessage(zc, "       This variable will be marked as %s.\n", marking);
    return 0;
  });
}

// What ZVL_restart does to the solve progress, without a new start point.
void prepareNextSolve(ZV_context *zc) {
  zc->inSolve = 0;
  zc->presolveStage = 0;
  zc->presolveDone = 0;
  zc->solveState = SOLVE_STATE_READY;
  zc->transformState = 0;
  zc->subproblemMode = 1;
  if (zc->integerModel == 1 && zc->app_l != nullptr) {
    std::fill(zc->app_l, zc->app_l + zc->app_m + zc->app_n, 0.0);
  }
}

// Strength of an honour-bounds value: auto < no < initpt < always; -1 for
// a value outside -1..2.
int honorStrength(int value) {
  switch (value) {
    case -1: return 0;
    case 0: return 1;
    case 2: return 2;
    case 1: return 3;
    default: return -1;
  }
}

}  // namespace

void resolveHonorBnds(ZV_context *zc) {
  int resolved = zc->options.honorbnds;
  if (honorStrength(resolved) < 0) resolved = 0;
  if (zc->varHonorBndsSet == 0) {
    allocInts(zc, &zc->app_xHonorBnds, static_cast<uint64_t>(zc->app_n));
    std::fill(zc->app_xHonorBnds, zc->app_xHonorBnds + zc->app_n, resolved);
  } else if (zc->app_xHonorBnds != nullptr) {
    for (int j = 0; j < zc->app_n && resolved != 1; ++j) {
      const int value = zc->app_xHonorBnds[j];
      if (honorStrength(value) > honorStrength(resolved)) resolved = value;
    }
  }
  zc->resolvedHonorbnds = resolved;
}

extern "C" {

ZV_API int ZVL_set_feastols(ZV_context_ptr zc, const double *cFeasTols, const double *xFeasTols,
                            const double *ccFeasTols) {
  return olderSetter(zc, "ZVL_set_feastols", &ZV_context::feasTolsSet, [&](const ApiCall &) {
    replaceArray(zc, &zc->app_cFeasTols, cFeasTols, zc->app_m);
    replaceArray(zc, &zc->app_xFeasTols, xFeasTols, zc->app_n);
    replaceArray(zc, &zc->app_ccFeasTols, ccFeasTols, zc->app_ncc);
    return 0;
  });
}

// With Hessian-vector products from the host the variables are never scaled.
ZV_API int ZVL_set_var_scalings(ZV_context_ptr zc, const double *xScaleFactors, const double *xScaleCenters) {
  return olderSetter(zc, "ZVL_set_var_scalings", &ZV_context::varScalingsSet, [&](const ApiCall &) {
    replaceScaleFactors(zc, &zc->app_xScaleFactors, zc->resolvedHessopt == 5 ? nullptr : xScaleFactors, zc->app_n);
    replaceScaleCenters(zc, &zc->app_xScaleCenters, xScaleCenters, zc->app_n);
    return 0;
  });
}

ZV_API int ZVL_set_con_scalings(ZV_context_ptr zc, const double *cScaleFactors, const double *ccScaleFactors) {
  return olderSetter(zc, "ZVL_set_con_scalings", &ZV_context::conScalingsSet, [&](const ApiCall &) {
    replaceScaleFactors(zc, &zc->app_cScaleFactors, cScaleFactors, zc->app_m);
    replaceScaleFactors(zc, &zc->app_ccScaleFactors, ccScaleFactors, zc->app_ncc);
    return 0;
  });
}

ZV_API int ZVL_set_obj_scaling(ZV_context_ptr zc, const double objScaleFactor) {
  return olderSetter(zc, "ZVL_set_obj_scaling", nullptr, [&](const ApiCall &call) {
    if (!std::isfinite(objScaleFactor)) return call.error(-529, "ERROR: objScaleFactor is undefined.\n");
    zc->objScalingSet = 1;
    zc->objScaleFactor = objScaleFactor > 0.0 ? objScaleFactor : 1.0;
    return 0;
  });
}

ZV_API int ZVL_set_names(ZV_context_ptr zc, const char *objName, const char *const *xNames,
                         const char *const *cNames) {
  return olderSetter(zc, "ZVL_set_names", &ZV_context::namesSet, [&](const ApiCall &call) {
    if (int rc = checkNameList(call, xNames, zc->app_n, "xNames")) return rc;
    if (int rc = checkNameList(call, cNames, zc->app_m, "cNames")) return rc;
    replaceObjName(zc, objName);
    replaceNames(zc, &zc->app_xNames, xNames, zc->app_n);
    replaceNames(zc, &zc->app_cNames, cNames, zc->app_m);
    return 0;
  });
}

// A least-squares model marks no variable as linear.
ZV_API int ZVL_set_linearvars(ZV_context_ptr zc, const int *linearVars) {
  return olderSetter(zc, "ZVL_set_linearvars", &ZV_context::linearVarsSet, [&](const ApiCall &) {
    replaceCheckedInts(zc, &zc->app_xLinear, linearVars, 0, 1, "variable type", "ZVL_LINEARVAR_NO",
                       zc->leastSquares == 0);
    return 0;
  });
}

ZV_API int ZVL_set_honorbnds(ZV_context_ptr zc, const int *honorBnds) {
  return olderSetter(zc, "ZVL_set_honorbnds", &ZV_context::varHonorBndsSet, [&](const ApiCall &) {
    replaceCheckedInts(zc, &zc->app_xHonorBnds, honorBnds, -1, 2, "honorbnds", "ZVL_HONORBNDS_NO", true);
    return 0;
  });
}

// Bound kinds against the fixed limits +-1e20; crossed bounds are reported
// and kept, and the context is ready for a new solve in every case.
ZV_API int ZVL_chgvarbnds(ZV_context_ptr zc, const double *xLoBnds, const double *xUpBnds) {
  if (checkContextPointer(zc, 0, "ZVL_chgvarbnds") != 0) return -516;
  if (zc->stickyError == 1 || zc->problemLoaded == 0) return -515;
  const ApiCall call{zc, "ZVL_chgvarbnds"};
  return call.locked([&] {
    if (zc->logFile == nullptr) openLogFile(zc);
    if (zc->options.debug == 2) logMessage(zc, "--- Debug: entered ZVL_chgvarbnds, status=%d\n", zc->solveState);
    const int n = zc->app_n;
    allocDoubles(zc, &zc->app_xLoBnds, static_cast<uint64_t>(n));
    allocDoubles(zc, &zc->app_xUpBnds, static_cast<uint64_t>(n));
    allocInts(zc, &zc->app_xBoundKind, static_cast<uint64_t>(n));
    for (int j = 0; j < n; ++j) {
      zc->app_xLoBnds[j] = xLoBnds != nullptr ? xLoBnds[j] : -kFixedBoundLimit;
      zc->app_xUpBnds[j] = xUpBnds != nullptr ? xUpBnds[j] : kFixedBoundLimit;
      zc->app_xBoundKind[j] = boundKindOf(zc->app_xLoBnds[j], zc->app_xUpBnds[j], kFixedBoundLimit);
    }
    const int rc = checkInfeasibleVarBounds(zc);
    prepareNextSolve(zc);
    return rc;
  });
}

}  // extern "C"
