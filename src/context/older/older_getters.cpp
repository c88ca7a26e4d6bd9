// Result getters of the older interface: a counter, an error measure or an
// array of the context copied to the host. They check only the context
// pointer, take no lock, print nothing and may be called at any time. The
// basis calls are the exception: they refuse a bad index or status and take
// the lock like any exported call.
#include "context/older/older_getters.h"

#include <algorithm>

#include "context/api_call.h"
#include "context/call_checks.h"
#include "solve/stored_hessian.h"
#include "zorvan.h"

namespace {

bool badContext(ZV_context *zc, const char *fn) { return checkContextPointer(zc, 0, fn) != 0; }

int counter(ZV_context *zc, const char *fn, int32_t ZV_context::*member) {
  return badContext(zc, fn) ? -516 : zc->*member;
}

// The relative errors are plain quotients: 0/0 before any solve is a NaN.
double ratio(ZV_context *zc, const char *fn, double ZV_context::*value, double ZV_context::*scale) {
  if (badContext(zc, fn)) return -516.0;
  return scale == nullptr ? zc->*value : zc->*value / zc->*scale;
}

// -517 for a NULL output; a missing source leaves the output untouched.
template <typename Count>
int copyOut(ZV_context *zc, const char *fn, double *out, double *ZV_context::*source, Count ZV_context::*count) {
  if (badContext(zc, fn)) return -516;
  if (out == nullptr) return -517;
  const double *values = zc->*source;
  if (values != nullptr && zc->*count > 0) std::copy(values, values + zc->*count, out);
  return 0;
}

constexpr int32_t kBasisStatusLast = 3;  // lpBasisStatus: 0 lower, 1 upper, 2 superbasic, 3 basic

// The checks of the exported basis calls: a valid context without a sticky
// error, the arrays (made by a solve or the older loading call) and an
// index in range.
int checkBasisCall(const ApiCall &call, Items items, int index) {
  if (int rc = call.enter()) return rc;
  const int32_t *array = items == Items::Vars ? call.zc->app_xBasisStatus : call.zc->app_cBasisStatus;
  if (array == nullptr) {
    return call.error(-515, "ERROR: %s() needs the basis of a solve; call ZV_solve first.\n", call.fn);
  }
  return call.index(items, index);
}

int readBasis(ZV_context *zc, const char *fn, Items items, int index) {
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = checkBasisCall(call, items, index)) return rc;
  return call.locked([&] { return items == Items::Vars ? varBasisStatus(zc, index) : conBasisStatus(zc, index); });
}

int writeBasis(ZV_context *zc, const char *fn, Items items, int index, int status) {
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = checkBasisCall(call, items, index)) return rc;
  if (status < 0 || status > kBasisStatusLast) {
    return call.error(-517, "ERROR: Bad basis status %d passed to %s() (0 to %d).\n", status, fn, kBasisStatusLast);
  }
  return call.locked([&] {
    items == Items::Vars ? storeVarBasisStatus(zc, index, status) : storeConBasisStatus(zc, index, status);
    return 0;
  });
}

}  // namespace

#define ZVL_COUNTER_GETTER(name, member) \
  ZV_API int name(ZV_context_ptr zc) { return counter(zc, #name, &ZV_context::member); }
#define ZVL_ERROR_GETTER(name, value, scale) \
  ZV_API double name(ZV_context_ptr zc) { return ratio(zc, #name, &ZV_context::value, scale); }

int conBasisStatus(ZV_context *zc, int index) { return zc->app_cBasisStatus[index]; }
int varBasisStatus(ZV_context *zc, int index) { return zc->app_xBasisStatus[index]; }
void storeConBasisStatus(ZV_context *zc, int index, int status) {
  if (zc->app_cBasisStatus != nullptr) zc->app_cBasisStatus[index] = status;
}
void storeVarBasisStatus(ZV_context *zc, int index, int status) {
  if (zc->app_xBasisStatus != nullptr) zc->app_xBasisStatus[index] = status;
}

extern "C" {

ZV_API int ZVL_getConStatus(ZV_context_ptr zc, int index) {
  return readBasis(zc, "ZVL_getConStatus", Items::Cons, index);
}
ZV_API int ZVL_getVarStatus(ZV_context_ptr zc, int index) {
  return readBasis(zc, "ZVL_getVarStatus", Items::Vars, index);
}
ZV_API int ZVL_setConStatus(ZV_context_ptr zc, int index, int status) {
  return writeBasis(zc, "ZVL_setConStatus", Items::Cons, index, status);
}
ZV_API int ZVL_setVarStatus(ZV_context_ptr zc, int index, int status) {
  return writeBasis(zc, "ZVL_setVarStatus", Items::Vars, index, status);
}

ZVL_COUNTER_GETTER(ZVL_get_number_FC_evals, nFCEvals)
ZVL_COUNTER_GETTER(ZVL_get_number_GA_evals, nGAEvals)
ZVL_COUNTER_GETTER(ZVL_get_number_H_evals, nHEvals)
ZVL_COUNTER_GETTER(ZVL_get_number_HV_evals, nHVEvals)
ZVL_COUNTER_GETTER(ZVL_get_number_iters, nIters)
ZVL_COUNTER_GETTER(ZVL_get_number_major_iters, nIters)
ZVL_COUNTER_GETTER(ZVL_get_number_minor_iters, nMinorIters)
ZVL_COUNTER_GETTER(ZVL_get_number_cg_iters, nCGIters)

// The multipliers of an integer model read as zeros.
ZV_API int ZVL_get_solution(ZV_context_ptr zc, int *status, double *obj, double *x, double *lambda) {
  if (badContext(zc, "ZVL_get_solution")) return -516;
  if (status == nullptr || obj == nullptr) return -517;
  *status = zc->returnCode;
  *obj = zc->app_f;
  if (zc->app_x != nullptr && x != nullptr) std::copy(zc->app_x, zc->app_x + zc->app_n, x);
  if (zc->app_l != nullptr && lambda != nullptr) {
    const int64_t count = static_cast<int64_t>(zc->app_m) + zc->app_n;
    if (zc->integerModel == 1) {
      std::fill(lambda, lambda + count, 0.0);
    } else {
      std::copy(zc->app_l, zc->app_l + count, lambda);
    }
  }
  return 0;
}

ZV_API int ZVL_get_constraint_values(ZV_context_ptr zc, double *c) {
  return copyOut(zc, "ZVL_get_constraint_values", c, &ZV_context::app_c, &ZV_context::app_m);
}
ZV_API int ZVL_get_objgrad_values(ZV_context_ptr zc, double *objGrad) {
  return copyOut(zc, "ZVL_get_objgrad_values", objGrad, &ZV_context::app_objGrad, &ZV_context::app_n);
}
ZV_API int ZVL_get_jacobian_values(ZV_context_ptr zc, double *jac) {
  return copyOut(zc, "ZVL_get_jacobian_values", jac, &ZV_context::app_jac, &ZV_context::app_nnzJ);
}
ZV_API int ZVL_lsq_get_jacobian_values(ZV_context_ptr zc, double *rsdJac) {
  return copyOut(zc, "ZVL_lsq_get_jacobian_values", rsdJac, &ZV_context::rsd_jac, &ZV_context::rsd_nnzJ);
}

// 1 when the Hessian source keeps no values; the exact and Gauss-Newton
// Hessians are read in application space, the others presolved.
ZV_API int ZVL_get_hessian_values(ZV_context_ptr zc, double *hess) {
  if (badContext(zc, "ZVL_get_hessian_values")) return -516;
  if (hess == nullptr) return -517;
  const HessianStore store = storedHessian(zc);
  if (store == HessianStore::None) return 1;
  if (zc->app_hess == nullptr) return 0;
  const double *values = store == HessianStore::Application ? zc->app_hess : zc->pre_hess;
  const int64_t count = storedHessianCount(zc);
  if (values != nullptr && count > 0) std::copy(values, values + count, hess);
  return 0;
}

ZVL_ERROR_GETTER(ZVL_get_rel_feas_error, absFeasError, &ZV_context::feasErrorScale)
ZVL_ERROR_GETTER(ZVL_get_abs_feas_error, absFeasError, nullptr)
ZVL_ERROR_GETTER(ZVL_get_rel_opt_error, absOptError, &ZV_context::optErrorScale)
ZVL_ERROR_GETTER(ZVL_get_abs_opt_error, absOptError, nullptr)

// The user pointer of the output routine stays as it is.
ZV_API int ZVL_set_puts_callback(ZV_context_ptr zc, ZV_puts *routine) {
  if (badContext(zc, "ZVL_set_puts_callback")) return -516;
  zc->putsCallback = routine;
  return 0;
}

}  // extern "C"
