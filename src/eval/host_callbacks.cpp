// The host callbacks of a context besides the evaluation callbacks (output,
// new point, linear solver, branch and bound, multistart): each setter
// stores a routine with its user pointer (a NULL routine removes it).
#include "context/api_call.h"
#include "zorvan.h"

namespace {

template <typename Routine>
int setHostCallback(ZV_context *zc, const char *fn, Routine ZV_context::*slot, void *ZV_context::*user,
                    Routine routine, void *userParams) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  return call.locked([&] {
    zc->*slot = routine;
    zc->*user = userParams;
    return 0;
  });
}

}  // namespace

#define ZV_HOST_SETTER(name, Routine, slot, userSlot)                                              \
  ZV_API int name(ZV_context_ptr zc, Routine routine, void *userParams) {                        \
    return setHostCallback(zc, #name, &ZV_context::slot, &ZV_context::userSlot, routine, userParams); \
  }

extern "C" {

ZV_HOST_SETTER(ZV_set_puts_callback, ZV_puts *, putsCallback, putsUserParams)
ZV_HOST_SETTER(ZV_set_newpt_callback, ZV_point_routine, newptCallback, newptUserParams)
ZV_HOST_SETTER(ZV_set_linsolver_callback, ZV_linsolver_routine, linsolverCallback, linsolverUserParams)
ZV_HOST_SETTER(ZV_set_mip_node_callback, ZV_point_routine, mipNodeCallback, mipNodeUserParams)
ZV_HOST_SETTER(ZV_set_mip_usercuts_callback, ZV_point_routine, mipUserCutsCallback, mipUserCutsUserParams)
ZV_HOST_SETTER(ZV_set_mip_lazyconstraints_callback, ZV_point_routine, mipLazyConsCallback, mipLazyConsUserParams)
ZV_HOST_SETTER(ZV_set_ms_process_callback, ZV_point_routine, msProcessCallback, msProcessUserParams)
ZV_HOST_SETTER(ZV_set_ms_callback, ZV_point_routine, msCallback, msUserParams)
ZV_HOST_SETTER(ZV_set_ms_initpt_callback, ZV_ms_initpt_routine, msInitptCallback, msInitptUserParams)

}  // extern "C"
