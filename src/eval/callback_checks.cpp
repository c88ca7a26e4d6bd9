/*
 * Turns two argument mistakes of the callback calls, a null handle and a repeated index, into an
 * error plus an optional or fixed second log line, and hands back the code to return.
 */
#include "eval/callback_checks.h"

#include "output/message.h"

int checkCallbackHandle(const ApiCall &call, const EvalCallback *cb, const char *firstCall) {
  if (cb != nullptr) return 0;
  const int rc = call.callbackNotNull(cb);
  if (firstCall != nullptr) {
    logMessage(call.zc, "       First call %s() to define a callback structure.\n", firstCall);
  }
  return rc;
}

int duplicateIndexError(const ApiCall &call, int code, const char *noun, int index, const char *array,
                        const char *fn) {
  call.error(code, "ERROR: %s index %d is specified more than once\n", noun, index);
  logMessage(call.zc, "       in the array %s passed to %s().\n", array, fn);
  return code;
}
