// Result getters of the older interface: a counter, an error measure or an
// array of the context copied to the host. They check only the context
// pointer, take no lock, print nothing and may be called at any time.
#include "context/older/older_getters.h"

#include <algorithm>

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

int basisStatus(ZV_context *zc, const char *fn, int32_t *ZV_context::*array, int index) {
  return badContext(zc, fn) ? -516 : (zc->*array)[index];
}

int storeBasisStatus(ZV_context *zc, const char *fn, int32_t *ZV_context::*array, int index, int status) {
  if (badContext(zc, fn)) return -516;
  if (zc->*array != nullptr) (zc->*array)[index] = status;
  return 0;
}

}  // namespace

#define ZVL_COUNTER_GETTER(name, member) \
  ZV_API int name(ZV_context_ptr zc) { return counter(zc, #name, &ZV_context::member); }
#define ZVL_ERROR_GETTER(name, value, scale) \
  ZV_API double name(ZV_context_ptr zc) { return ratio(zc, #name, &ZV_context::value, scale); }

int ZVL_getConStatus(ZV_context *zc, int index) {
  return basisStatus(zc, "ZVL_getConStatus", &ZV_context::app_cBasisStatus, index);
}
int ZVL_getVarStatus(ZV_context *zc, int index) {
  return basisStatus(zc, "ZVL_getVarStatus", &ZV_context::app_xBasisStatus, index);
}
int ZVL_setConStatus(ZV_context *zc, int index, int status) {
  return storeBasisStatus(zc, "ZVL_setConStatus", &ZV_context::app_cBasisStatus, index, status);
}
int ZVL_setVarStatus(ZV_context *zc, int index, int status) {
  return storeBasisStatus(zc, "ZVL_setVarStatus", &ZV_context::app_xBasisStatus, index, status);
}

extern "C" {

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
