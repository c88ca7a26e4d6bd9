// Result getters of a solve besides the per-item values: counters, times,
// the solution, the best feasible iterate, the objective, the derivative
// patterns and values, the mixed-integer results, the error measures and the
// release text. They take no lock; argument errors are not sticky.
#include <algorithm>
#include <cstdint>

#include "context/api_call.h"
#include "context/model_instance.h"
#include "solve/stored_hessian.h"
#include "zorvan.h"

namespace {

// Context check (and the sticky error when `sticky`) of a getter.
int enterQuery(ZV_context *zc, const char *fn, bool sticky) {
  // The pointer check comes first because stickyError is read through zc. Any nonzero result means
  // the getter has to return it at once.
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  return sticky && zc->stickyError == 1 ? -515 : 0;
}

// An older getter's int result: a negative one is the code, else written out.
int fromOlderInt(ZV_context *zc, const char *fn, int result, int *out) {
  // The code is tested before the output pointer, so an error of the older getter wins over a null
  // out. Nothing is written on either failure.
  if (result < 0) return result;
  if (int rc = ApiCall{zc, fn, CallKind::Query}.notNull(out, "value")) return rc;
  *out = result;
  return 0;
}

int fromOlderDouble(ZV_context *zc, const char *fn, double result, double *out) {
  // Error codes arrive as doubles, so -516.0 is returned as -516. Values above -1, such as 0.25,
  // are results, and so is a NaN, because the comparison is false for it.
  if (result <= -1.0) return static_cast<int>(result);
  if (int rc = ApiCall{zc, fn, CallKind::Query}.notNull(out, "value")) return rc;
  *out = result;
  return 0;
}

// read() runs only once the context passed its check.
template <typename T, typename Read>
int writeMember(ZV_context *zc, const char *fn, bool sticky, Read read, T *out) {
  // The context is checked before the output pointer, so a call with both wrong reports the
  // context. The cast brings the member to the type the caller asked for.
  if (int rc = enterQuery(zc, fn, sticky)) return rc;
  if (int rc = ApiCall{zc, fn, CallKind::Query}.notNull(out, "value")) return rc;
  *out = static_cast<T>(read());
  return 0;
}

// The context and sticky checks of a getter of coordinate triples, then
// its three outputs in order.
int enterTripleGetter(ZV_context *zc, const char *fn, const void *a, const char *aName, const void *b,
                      const char *bName, const void *c, const char *cName) {
  // The outputs are tested one by one, so with several null pointers the error names the first of
  // them in argument order.
  if (int rc = enterQuery(zc, fn, true)) return rc;
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = call.notNull(a, aName)) return rc;
  if (int rc = call.notNull(b, bName)) return rc;
  return call.notNull(c, cName);
}

template <typename T>
void copyIfBoth(const T *from, T *to, int64_t count) {
  // A missing source or target is skipped silently and leaves the target as it was. The target
  // must have room for count entries, which is not checked.
  if (from != nullptr && to != nullptr && count > 0) std::copy(from, from + count, to);
}

}  // namespace

extern "C" {

ZV_API int ZV_get_release(const int length, char *release) {
  if (length <= 0) {
    if (release != nullptr) release[0] = '\0';
    return -521;
  }
  return ZVL_get_release(length, release);
}

// The older getter runs first and has to report a bad context through a negative result, since
// fromOlderInt makes no context check of its own. The stringised name makes an error about a null
// value name the newer function.
#define ZV_COUNTER_GETTER(name, older)                        \
  ZV_API int name(ZV_context_ptr zc, int *value) {            \
    return fromOlderInt(zc, #name, older(zc), value);         \
  }
ZV_COUNTER_GETTER(ZV_get_number_FC_evals, ZVL_get_number_FC_evals)
ZV_COUNTER_GETTER(ZV_get_number_GA_evals, ZVL_get_number_GA_evals)
ZV_COUNTER_GETTER(ZV_get_number_H_evals, ZVL_get_number_H_evals)
ZV_COUNTER_GETTER(ZV_get_number_HV_evals, ZVL_get_number_HV_evals)
ZV_COUNTER_GETTER(ZV_get_number_iters, ZVL_get_number_iters)
ZV_COUNTER_GETTER(ZV_get_number_cg_iters, ZVL_get_number_cg_iters)
ZV_COUNTER_GETTER(ZV_get_mip_number_nodes, ZVL_get_mip_num_nodes)
ZV_COUNTER_GETTER(ZV_get_mip_number_solves, ZVL_get_mip_num_solves)
#undef ZV_COUNTER_GETTER

#define ZV_ERROR_GETTER(name, older)                          \
  ZV_API int name(ZV_context_ptr zc, double *value) {         \
    return fromOlderDouble(zc, #name, older(zc), value);      \
  }
ZV_ERROR_GETTER(ZV_get_abs_feas_error, ZVL_get_abs_feas_error)
ZV_ERROR_GETTER(ZV_get_rel_feas_error, ZVL_get_rel_feas_error)
ZV_ERROR_GETTER(ZV_get_abs_opt_error, ZVL_get_abs_opt_error)
ZV_ERROR_GETTER(ZV_get_rel_opt_error, ZVL_get_rel_opt_error)
#undef ZV_ERROR_GETTER

// The gaps are signed (objective minus bound) and may be infinite: every
// value is a result, none an error code.
ZV_API int ZV_get_mip_abs_gap(ZV_context_ptr zc, double *value) {
  // Reads the member directly: through fromOlderDouble a gap of -3.0 would come back as return
  // code -3 and never reach value.
  return writeMember(zc, "ZV_get_mip_abs_gap", false, [&] { return zc->mipAbsGap; }, value);
}
ZV_API int ZV_get_mip_rel_gap(ZV_context_ptr zc, double *value) {
  return writeMember(zc, "ZV_get_mip_rel_gap", false, [&] { return zc->mipRelGap; }, value);
}

// The older mixed-integer getters: -516 (as a double for the doubles) for a
// bad context, else the member.
#define ZVL_MIP_GETTER(type, name, member)                                                      \
  ZV_API type name(ZV_context_ptr zc) {                                                         \
    return checkContextPointer(zc, 0, #name) != 0 ? static_cast<type>(-516) : zc->member;       \
  }
ZVL_MIP_GETTER(int, ZVL_get_mip_num_nodes, mipNumNodes)
ZVL_MIP_GETTER(int, ZVL_get_mip_num_solves, mipNumSolves)
ZVL_MIP_GETTER(double, ZVL_get_mip_abs_gap, mipAbsGap)
ZVL_MIP_GETTER(double, ZVL_get_mip_rel_gap, mipRelGap)
ZVL_MIP_GETTER(double, ZVL_get_mip_incumbent_obj, mipIncumbentObj)
ZVL_MIP_GETTER(double, ZVL_get_mip_relaxation_bnd, mipRelaxBound)
ZVL_MIP_GETTER(double, ZVL_get_mip_lastnode_obj, mipLastNodeObj)
#undef ZVL_MIP_GETTER

ZV_API int ZVL_get_mip_incumbent_x(ZV_context_ptr zc, double *x) {
  if (checkContextPointer(zc, 0, "ZVL_get_mip_incumbent_x") != 0) return -516;
  if (x == nullptr) return -517;
  // Without an incumbent the result is 0 and x is left alone. After a copy it is 1, and x must
  // have room for app_n entries; negative results are errors.
  if (zc->mipIncumbentFound == 0 || zc->app_xMipIncumbent == nullptr) return 0;
  std::copy(zc->app_xMipIncumbent, zc->app_xMipIncumbent + zc->app_n, x);
  return 1;
}

// The mixed-integer timer slots for a model with integer variables.
ZV_API int ZV_get_solve_time_cpu(ZV_context_ptr zc, double *value) {
  // The lambda runs after the context check, so it may read zc. A context without timers gives a
  // time of 0 and still succeeds.
  return writeMember(
      zc, "ZV_get_solve_time_cpu", false,
      [&] { return zc->timers == nullptr ? 0.0f : zc->timers->cpuTotal[zc->integerModel != 0 ? 2 : 0]; }, value);
}
ZV_API int ZV_get_solve_time_real(ZV_context_ptr zc, double *value) {
  // The wall-clock array uses another slot than the CPU array for integer models, 23 instead of 2;
  // both use slot 0 otherwise.
  return writeMember(
      zc, "ZV_get_solve_time_real", false,
      [&] { return zc->timers == nullptr ? 0.0f : zc->timers->wallTotal[zc->integerModel != 0 ? 23 : 0]; }, value);
}

ZV_API int ZV_get_solution(ZV_context_ptr zc, int *status, double *obj, double *x, double *lambda) {
  if (checkContextPointer(zc, 0, "ZV_get_solution") != 0) return -516;
  const int rc = ZVL_get_solution(zc, status, obj, x, lambda);
  // A positive result of the older getter is folded into 0, so callers see either 0 or a negative
  // code.
  return rc > 0 ? 0 : rc;
}

ZV_API int ZV_get_best_feasible_iterate(ZV_context_ptr zc, double *feasError, double *obj, double *x,
                                        double *lambda, double *c) {
  if (int rc = enterQuery(zc, "ZV_get_best_feasible_iterate", false)) return rc;
  // Each output is optional; a null pointer just skips that item. The lambda array needs app_m +
  // app_n entries, constraints first, and the sum is formed in 64 bits.
  if (feasError != nullptr) *feasError = zc->bestFeasFeasError;
  if (obj != nullptr) *obj = zc->bestFeasObj;
  copyIfBoth(zc->bestFeasX, x, zc->app_n);
  copyIfBoth(zc->bestFeasLambda, lambda, static_cast<int64_t>(zc->app_m) + zc->app_n);
  copyIfBoth(zc->bestFeasC, c, zc->app_m);
  // The outputs are filled even when no feasible iterate was found, so callers must look at the
  // result: 1 means the values do not describe one.
  return zc->bestFeasFound == 0 ? 1 : 0;
}

ZV_API int ZV_get_obj_value(ZV_context_ptr zc, double *obj) {
  return writeMember(zc, "ZV_get_obj_value", true, [&] { return zc->app_f; }, obj);
}
ZV_API int ZV_get_obj_type(ZV_context_ptr zc, int *objType) {
  if (int rc = enterQuery(zc, "ZV_get_obj_type", false)) return rc;
  return writeMember(zc, "ZV_get_obj_type", false, [&] { return zc->objType; }, objType);
}

ZV_API int ZV_get_objgrad_nnz(ZV_context_ptr zc, int *nnz) {
  if (int rc = enterQuery(zc, "ZV_get_objgrad_nnz", true)) return rc;
  // The lambda below reads through the model, so the model has to be tested first, and that test
  // in turn needs a checked context.
  if (zc->model == nullptr) return -515;
  return writeMember(zc, "ZV_get_objgrad_nnz", true, [&] { return zc->model->objGradNnz; }, nnz);
}

ZV_API int ZV_get_objgrad_values(ZV_context_ptr zc, int *indexVars, double *objGrad) {
  static const char *const fn = "ZV_get_objgrad_values";
  if (int rc = enterQuery(zc, fn, true)) return rc;
  const ModelInstance *m = zc->model;
  if (m == nullptr) return -515;
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  if (int rc = call.notNull(objGrad, "objGrad")) return rc;
  // With no gradient to give, the call succeeds and leaves both arrays untouched.
  if (m->objGradNnz <= 0 || zc->app_objGrad == nullptr || m->naObjTypes == nullptr) return 0;
  int k = 0;
  // Packs the dense gradient: types 0, 1, 0, 2 give indexVars 1, 3 and the two matching values.
  // One pair is written per nonzero type, so objGradNnz must equal that number for arrays sized
  // with ZV_get_objgrad_nnz to fit.
  for (int j = 0; j < zc->app_n; ++j) {
    if (m->naObjTypes[j] == 0) continue;
    indexVars[k] = j;
    objGrad[k++] = zc->app_objGrad[j];
  }
  return 0;
}

ZV_API int ZV_get_objgrad_values_all(ZV_context_ptr zc, double *objGrad) {
  static const char *const fn = "ZV_get_objgrad_values_all";
  if (int rc = enterQuery(zc, fn, true)) return rc;
  if (int rc = ApiCall{zc, fn, CallKind::Query}.notNull(objGrad, "objGrad")) return rc;
  // Gives the dense form, one entry per variable, zeros of the pattern included. When no gradient
  // is stored the result is still 0 and objGrad keeps its contents.
  copyIfBoth<double>(zc->app_objGrad, objGrad, zc->app_n);
  return 0;
}

ZV_API int ZV_get_jacobian_nnz(ZV_context_ptr zc, int64_t *nnz) {
  return writeMember(zc, "ZV_get_jacobian_nnz", true, [&] { return zc->app_nnzJ; }, nnz);
}

ZV_API int ZV_get_jacobian_values(ZV_context_ptr zc, int *indexCons, int *indexVars, double *jac) {
  if (int rc = enterTripleGetter(zc, "ZV_get_jacobian_values", indexCons, "indexCons", indexVars, "indexVars", jac,
                                 "jac")) {
    return rc;
  }
  // Without stored values the pattern is not copied either, so a result of 0 alone does not prove
  // that the arrays were filled.
  if (zc->app_jac == nullptr) return 0;
  copyIfBoth<int32_t>(zc->app_jacIndexCons, indexCons, zc->app_nnzJ);
  copyIfBoth<int32_t>(zc->app_jacIndexVars, indexVars, zc->app_nnzJ);
  copyIfBoth<double>(zc->app_jac, jac, zc->app_nnzJ);
  return 0;
}

ZV_API int ZV_get_jacobian_nnz_one(ZV_context_ptr zc, const int indexCon, int *nnz) {
  static const char *const fn = "ZV_get_jacobian_nnz_one";
  if (int rc = enterQuery(zc, fn, true)) return rc;
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = call.needModel(NEED_CONS)) return rc;
  // Has to come before the index check, which writes a zero count through nnz when the index is
  // out of range.
  if (int rc = call.notNull(nnz, "nnz")) return rc;
  if (int rc = call.index(Items::Cons, indexCon)) {
    *nnz = 0;
    return rc;
  }
  // Row starts hold one entry more than there are rows. With starts 0, 3, 5, constraint 1 has 5 -
  // 3 = 2 entries.
  const int64_t *starts = zc->app_jacRowStarts;
  *nnz = starts == nullptr ? 0 : static_cast<int>(starts[indexCon + 1] - starts[indexCon]);
  return 0;
}

ZV_API int ZV_get_jacobian_values_one(ZV_context_ptr zc, const int indexCon, int *indexVars, double *jac) {
  static const char *const fn = "ZV_get_jacobian_values_one";
  if (int rc = enterQuery(zc, fn, true)) return rc;
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = call.index(Items::Cons, indexCon)) return rc;
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  if (int rc = call.notNull(jac, "jac")) return rc;
  const int64_t *starts = zc->app_jacRowStarts;
  if (starts == nullptr || zc->app_jac == nullptr) return 0;
  int k = 0;
  // Here e walks the positions in the whole Jacobian and k those in the caller's arrays. With
  // starts 0, 3, 5, constraint 1 copies entries 3 and 4 into places 0 and 1. Both arrays need the
  // room that ZV_get_jacobian_nnz_one reports.
  for (int64_t e = starts[indexCon]; e < starts[indexCon + 1]; ++e, ++k) {
    indexVars[k] = zc->app_jacIndexVars[e];
    jac[k] = zc->app_jac[e];
  }
  return 0;
}

ZV_API int ZV_get_rsd_jacobian_nnz(ZV_context_ptr zc, int64_t *nnz) {
  return writeMember(zc, "ZV_get_rsd_jacobian_nnz", true, [&] { return zc->rsd_nnzJ; }, nnz);
}

ZV_API int ZV_get_rsd_jacobian_values(ZV_context_ptr zc, int *indexRsds, int *indexVars, double *rsdJac) {
  if (int rc = enterTripleGetter(zc, "ZV_get_rsd_jacobian_values", indexRsds, "indexRsds", indexVars, "indexVars",
                                 rsdJac, "rsdJac")) {
    return rc;
  }
  if (zc->rsd_jac == nullptr) return 0;
  // A loop instead of copyIfBoth, which takes one type for both sides, because the indices are
  // cast to int and so must fit in one. Only rsd_jac was tested, so the two index arrays must
  // exist whenever it does.
  for (int64_t e = 0; e < zc->rsd_nnzJ; ++e) {
    indexRsds[e] = static_cast<int>(zc->rsd_jacIndexRsds[e]);
    indexVars[e] = static_cast<int>(zc->rsd_jacIndexVars[e]);
    rsdJac[e] = zc->rsd_jac[e];
  }
  return 0;
}

ZV_API int ZV_get_hessian_nnz(ZV_context_ptr zc, int64_t *nnz) {
  // The count is worked out inside the lambda, so storedHessianCount sees only a checked context.
  return writeMember(zc, "ZV_get_hessian_nnz", true, [&] { return storedHessianCount(zc); }, nnz);
}

ZV_API int ZV_get_hessian_values(ZV_context_ptr zc, int *indexVars1, int *indexVars2, double *hess) {
  if (int rc = enterTripleGetter(zc, "ZV_get_hessian_values", indexVars1, "indexVars1", indexVars2, "indexVars2",
                                 hess, "hess")) {
    return rc;
  }
  const HessianStore store = storedHessian(zc);
  // A positive result, not an error code: no Hessian is stored and the three arrays are left
  // untouched.
  if (store == HessianStore::None) return 1;
  if (zc->app_hess == nullptr) return 0;
  // Indices and values are taken from the same side. For a store other than the application's, the
  // indices count presolved variables, which need not match the caller's numbering.
  const bool app = store == HessianStore::Application;
  const int64_t count = storedHessianCount(zc);
  copyIfBoth<int32_t>(app ? zc->app_hessIndexVars1 : zc->pre_hessIndexVars1, indexVars1, count);
  copyIfBoth<int32_t>(app ? zc->app_hessIndexVars2 : zc->pre_hessIndexVars2, indexVars2, count);
  copyIfBoth<double>(app ? zc->app_hess : zc->pre_hess, hess, count);
  return 0;
}

ZV_API int ZV_get_mip_incumbent_obj(ZV_context_ptr zc, double *obj) {
  // The value is written even when there is no incumbent; the result of 1 below is what tells the
  // caller not to use it.
  if (int rc = writeMember(zc, "ZV_get_mip_incumbent_obj", false, [&] { return zc->mipIncumbentObj; }, obj)) {
    return rc;
  }
  return zc->mipIncumbentFound != 0 ? 0 : 1;
}
ZV_API int ZV_get_mip_relaxation_bnd(ZV_context_ptr zc, double *bound) {
  // A bound may well be negative, so it is read directly and not passed through fromOlderDouble,
  // which would take -20.0 for an error code.
  return writeMember(zc, "ZV_get_mip_relaxation_bnd", false, [&] { return zc->mipRelaxBound; }, bound);
}
ZV_API int ZV_get_mip_lastnode_obj(ZV_context_ptr zc, double *obj) {
  return writeMember(zc, "ZV_get_mip_lastnode_obj", false, [&] { return zc->mipLastNodeObj; }, obj);
}
ZV_API int ZV_get_mip_incumbent_x(ZV_context_ptr zc, double *x) {
  if (int rc = enterQuery(zc, "ZV_get_mip_incumbent_x", false)) return rc;
  const int found = ZVL_get_mip_incumbent_x(zc, x);
  // Turns the older convention around: 1 for a copied incumbent becomes 0, and 0 for none becomes
  // 1. Negative codes must be passed on before the subtraction, or -517 would come out as 518.
  return found < 0 ? found : 1 - found;
}

}  // extern "C"
