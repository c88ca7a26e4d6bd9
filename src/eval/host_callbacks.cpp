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

extern "C" {

ZV_API int ZV_set_puts_callback(ZV_context *zc, ZV_puts *routine, void *userParams) {
  return setHostCallback(zc, "ZV_set_puts_callback", &ZV_context::putsCallback, &ZV_context::putsUserParams, routine,
                         userParams);
}

ZV_API int ZV_set_newpt_callback(ZV_context_ptr zc, ZV_point_routine fnNewPt, void *userParams) {
  return setHostCallback(zc, "ZV_set_newpt_callback", &ZV_context::newptCallback, &ZV_context::newptUserParams,
                         fnNewPt, userParams);
}

ZV_API int ZV_set_linsolver_callback(ZV_context_ptr zc, ZV_linsolver_routine fnLinsolver, void *userParams) {
  return setHostCallback(zc, "ZV_set_linsolver_callback", &ZV_context::linsolverCallback,
                         &ZV_context::linsolverUserParams, fnLinsolver, userParams);
}

ZV_API int ZV_set_mip_node_callback(ZV_context_ptr zc, ZV_point_routine fnNode, void *userParams) {
  return setHostCallback(zc, "ZV_set_mip_node_callback", &ZV_context::mipNodeCallback,
                         &ZV_context::mipNodeUserParams, fnNode, userParams);
}

ZV_API int ZV_set_mip_usercuts_callback(ZV_context_ptr zc, ZV_point_routine fnUserCuts, void *userParams) {
  return setHostCallback(zc, "ZV_set_mip_usercuts_callback", &ZV_context::mipUserCutsCallback,
                         &ZV_context::mipUserCutsUserParams, fnUserCuts, userParams);
}

ZV_API int ZV_set_mip_lazyconstraints_callback(ZV_context_ptr zc, ZV_point_routine fnLazyCons, void *userParams) {
  return setHostCallback(zc, "ZV_set_mip_lazyconstraints_callback", &ZV_context::mipLazyConsCallback,
                         &ZV_context::mipLazyConsUserParams, fnLazyCons, userParams);
}

ZV_API int ZV_set_ms_process_callback(ZV_context_ptr zc, ZV_point_routine fnMsProcess, void *userParams) {
  return setHostCallback(zc, "ZV_set_ms_process_callback", &ZV_context::msProcessCallback,
                         &ZV_context::msProcessUserParams, fnMsProcess, userParams);
}

ZV_API int ZV_set_ms_callback(ZV_context_ptr zc, ZV_point_routine fnMs, void *userParams) {
  return setHostCallback(zc, "ZV_set_ms_callback", &ZV_context::msCallback, &ZV_context::msUserParams, fnMs,
                         userParams);
}

ZV_API int ZV_set_ms_initpt_callback(ZV_context_ptr zc, ZV_ms_initpt_routine fnMsInitpt, void *userParams) {
  return setHostCallback(zc, "ZV_set_ms_initpt_callback", &ZV_context::msInitptCallback,
                         &ZV_context::msInitptUserParams, fnMsInitpt, userParams);
}

}  // extern "C"
