// Registration of the host's output routine.
#include "context/api_call.h"

extern "C" {

ZV_API int ZV_set_puts_callback(ZV_context *zc, ZV_puts *routine, void *userParams) {
  const ApiCall call{zc, "ZV_set_puts_callback"};
  if (int rc = call.enter()) return rc;
  return call.locked([&] {
    zc->putsCallback = routine;
    zc->putsUserParams = userParams;
    return 0;
  });
}

}  // extern "C"
