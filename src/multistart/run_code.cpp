// The return code of a multistart run that ended without error, from its
// stop requests, its pools, its time limit and its solve table. Outcomes:
// -504, the best optimal solution's code, -401 / -411, the best solution's
// code, the lowest-numbered solve's code, or -600 when no solve ran.
#include "bnblib/interrupt.h"
#include "minlp/driver/solution.h"
#include "multistart/machine_global_data.h"
#include "multistart/ms_time_limit.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr int kUserStop = -504;
constexpr int kNoSolveRan = -600;
constexpr int kFeasibleAtLimit = -401;
constexpr int kInfeasibleAtLimit = -411;

}  // namespace

int MachineGlobalData::run_code(const TimeStampData &ts) const {
  if (bnblib::is_interrupted() || user_stop_ || ts.stop_) return kUserStop;
  const Solution *optimal = best_of(ts.optimal_pool_);
  if (optimal != nullptr) return optimal->return_code;
  const Solution *best = best_of(*ts.solution_pool_);
  if (time_limit_stop_ || msTimeReached(context_))
    return best != nullptr && best->feasible ? kFeasibleAtLimit : kInfeasibleAtLimit;
  if (best != nullptr) return best->return_code;
  for (const MultiStartSolveInfo &row : solve_infos_)
    if (row.done_) return row.return_code_;
  return kNoSolveRan;
}

}  // namespace multistart
}  // namespace zorvan
