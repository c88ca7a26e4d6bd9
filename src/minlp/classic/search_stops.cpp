// Gap and time stop tests of the classic methods (see search_stops.h).
#include "minlp/classic/search_stops.h"

#include <algorithm>
#include <cmath>

#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"

namespace {

// Decides when a search may stop and with which code, working from the incumbent, the gap and the
// elapsed time without keeping state of its own.
constexpr int32_t kTimeLimitWithIncumbent = -401;
constexpr int32_t kTimeLimitNoIncumbent = -411;

}  // namespace

bool MINLPgapIsClosed(const MINLPsolver *solver) {
  if (MINLPhasIncumbent(solver) == 0) return false;
  const SolverOptions &o = solver->pCtx->options;
  const double gap = MINLPgetAbsGap(solver);
  // A gap of 1 at incumbent 200 counts as 0.005; at incumbent 0.1 the divisor is 1, which avoids
  // dividing by values near zero.
  return gap <= o.mip_opt_gap_abs || gap / std::max(1.0, std::fabs(solver->dIncumbentObj)) <= o.mip_opt_gap_rel;
}

bool MINLPtimeIsUp(const MINLPsolver *solver) {
  const SolverOptions &o = solver->pCtx->options;
  return zorvan::mip_solve_seconds(solver->pCtx) >= std::min(o.maxtime, o.mip_maxtime_real);
}

int32_t MINLPtimeLimitCode(const MINLPsolver *solver) {
  return MINLPhasIncumbent(solver) != 0 ? kTimeLimitWithIncumbent : kTimeLimitNoIncumbent;
}
