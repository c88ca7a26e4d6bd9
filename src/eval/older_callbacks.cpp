// Routine setters of the older interface. The routines are stored and only
// tested for presence; evaluations always run through the evaluation
// callbacks. No lock and no call-order check.
#include "context/call_checks.h"
#include "zorvan.h"

namespace {

// What a null routine does to the slot: Store clears it, Keep leaves the routine set earlier in
// place.
enum class OnNull { Store, Keep };

// The pointer to member lets one body serve every setter. A failed context check returns -516
// before the slot is touched.
int setOlderRoutine(ZV_context *zc, const char *fn, ZvGenericRoutine ZV_context::*slot, ZVL_routine routine,
                    OnNull onNull) {
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  // A null under Keep is ignored without an error: the caller still gets 0, so the return value
  // does not tell whether the slot changed.
  if (routine != nullptr || onNull == OnNull::Store) zc->*slot = routine;
  return 0;
}

}  // namespace

// The setter's name is also turned into the string given to the context check, so renaming a
// setter changes the name passed there too.
#define ZV_OLDER_SETTER(name, slot, onNull)                                   \
  ZV_API int name(ZV_context_ptr zc, ZVL_routine routine) {                   \
    return setOlderRoutine(zc, #name, &ZV_context::slot, routine, onNull);    \
  }

extern "C" {

// The table fixes the null rule per routine: the func, grad, hess and lsq setters can be cleared
// with null, the newpt, newpoint, ms and mip ones cannot. Each setter has a slot of its own, so
// setting a plain variant leaves its 64 variant as it was.
ZV_OLDER_SETTER(ZVL_set_func_callback, oldFuncCallback, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_func_callback64, oldFuncCallback64, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_grad_callback, oldGradCallback, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_grad_callback64, oldGradCallback64, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_hess_callback, oldHessCallback, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_hess_callback64, oldHessCallback64, OnNull::Store)
ZV_OLDER_SETTER(ZVL_set_newpt_callback, oldNewptCallback, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_newpt_callback64, oldNewptCallback64, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_newpoint_callback, oldNewpointCallback, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_ms_process_callback, oldMsProcessCallback, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_ms_process_callback64, oldMsProcessCallback64, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_mip_node_callback, oldMipNodeCallback, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_mip_node_callback64, oldMipNodeCallback64, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_set_ms_initpt_callback, oldMsInitptCallback, OnNull::Keep)
ZV_OLDER_SETTER(ZVL_lsq_set_res_callback, oldLsqResCallback, OnNull::Store)
ZV_OLDER_SETTER(ZVL_lsq_set_res_callback64, oldLsqResCallback64, OnNull::Store)
ZV_OLDER_SETTER(ZVL_lsq_set_res_callback_nvec, oldLsqResCallbackNvec, OnNull::Store)
ZV_OLDER_SETTER(ZVL_lsq_set_jac_callback, oldLsqJacCallback, OnNull::Store)
ZV_OLDER_SETTER(ZVL_lsq_set_jac_callback64, oldLsqJacCallback64, OnNull::Store)
ZV_OLDER_SETTER(ZVL_lsq_set_jac_callback_nvec, oldLsqJacCallbackNvec, OnNull::Store)

}  // extern "C"
