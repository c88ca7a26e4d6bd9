// The residuals of the working set at a point, in the order of the
// working-set Jacobian: rows by their working position, then the bounds of
// the working set in variable order.
#include <cstdlib>

#include "activeset/eqp/eqp_step.h"

void fillWorkingSetResiduals(const ZV_context *zc, const ActiveSetState &as, const double *rows, const double *x,
                             double *out) {
  int32_t k = 0;
  for (int32_t r = 0; r < as.rows.nRows; ++r) {
    if (as.wsRow[r] == 0) continue;
    out[as.wsRow[r] - 1] = -rows[r];
    ++k;
  }
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (as.wsVar[j] == 0) continue;
    out[k++] = as.wsVar[j] < 0 ? zc->pre_xLoBnds[j] - x[j] : x[j] - zc->pre_xUpBnds[j];
  }
}
