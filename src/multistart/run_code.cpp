// The return code of a multistart run that ended without error, from its
// stop requests and its pools: -504 after a stop, the status of the best
// optimal solution, else of the best solution; without any solution -411
// when the run's clock reached maxtime, else -1.
#include "minlp/driver/solution.h"
#include "multistart/machine_global_data.h"
#include "multistart/ms_time_limit.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr int kUserStop = -504;
constexpr int kNoSolution = -1;
constexpr int kInfeasibleAtLimit = -411;

}  // namespace

int MachineGlobalData::run_code(const TimeStampData &ts) const {
  if (was_interrupted() || user_stop_ || ts.stop_) return kUserStop;
  const Solution *optimal = best_of(ts.optimal_pool_);
  if (optimal != nullptr) return optimal->return_code;
  const Solution *best = best_of(*ts.solution_pool_);
  if (best != nullptr) return best->return_code;
  return msElapsed(context_) >= context_->options.maxtime ? kInfeasibleAtLimit : kNoSolution;
}

}  // namespace multistart
}  // namespace zorvan
