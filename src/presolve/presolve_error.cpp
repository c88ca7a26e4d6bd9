// ZV_get_presolve_error: the error record of the last presolve.
#include "context/api_call.h"
#include "presolve/presolve_data.h"
#include "zorvan.h"

// Copies the stored error fields of the presolve data to the caller and returns 1 only for a
// negative code; without presolve data it reports code 0, index -1 and returns 0.
extern "C" ZV_API int ZV_get_presolve_error(ZV_context_ptr zc, int *component, int *index, int *error,
                                            double *violation) {
  const ApiCall call{zc, "ZV_get_presolve_error", CallKind::Query};
  // An invalid context returns here with every output untouched.
  if (int rc = call.validContext()) return rc;
  const PresolveData *pd = zc->presolveData;
  const int code = pd != nullptr ? pd->errCode : 0;
  // Outputs passed as NULL are skipped.
  if (component != nullptr) *component = pd != nullptr ? pd->errComponent : 0;
  if (index != nullptr) *index = pd != nullptr ? pd->errIndex : -1;
  if (error != nullptr) *error = code;
  if (violation != nullptr) *violation = pd != nullptr ? pd->errViolation : 0.0;
  return code < 0 ? 1 : 0;
}
