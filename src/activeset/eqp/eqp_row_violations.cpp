// The linearised rows outside the working set at the normal-plus-EQP step:
// which are violated, by how much at most, and what share of the EQP
// direction the violated inequalities leave from the Cauchy point.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_loop_helpers.h"
#include "activeset/penalty_merit.h"
#include "linalg/work_array.h"

int32_t eqpRowViolations(ZV_context *zc, const double *direction, const double *normalPlusEqp,
                         const double *rowsAtCauchy) {
  ActiveSetState &as = *zc->activeSetState;
  const OneSidedRowForm &rows = as.rows;
  const WorkArray<double> value(zc, rows.nRows), dirRows(zc, rows.nRows);
  oneSidedJacobianTimes(zc, rows, normalPlusEqp, value.data());
  oneSidedJacobianTimes(zc, rows, direction, dirRows.data());
  double worst = 0.0, fraction = 1.0;
  int32_t count = 0;
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) {
    as.eqpRowViolated[i] = 0;
    if (as.wsRow[i] != 0 || as.rowViolationSign[i] != 0) continue;
    const double v = as.rowValues[i] + value[i];
    const bool equality = i < rows.nEq;
    const bool violated = equality ? std::fabs(v) > as.activeTol : v < -as.activeTol;
    if (!violated) continue;
    as.eqpRowViolated[i] = 1;
    ++count;
    worst = std::max(worst, equality ? std::fabs(v) : -v);
    if (!equality && dirRows[i] < 0.0) {
      fraction = rowsAtCauchy[i] <= 0.0 ? 0.0 : std::min(fraction, -rowsAtCauchy[i] / dirRows[i]);
    }
  }
  as.eqpRowViolationMax = worst;
  as.eqpRowStepFraction = std::max(0.0, fraction);
  return count;
}
