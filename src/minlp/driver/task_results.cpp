// What a task's run record gives the time stamps: sub-solve statistics,
// solutions, lazy-constraint cuts and their time, and the measures of the
// record's solutions against the run's starting time stamp.
#include <chrono>
#include <limits>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/objective_goal.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

// The figures gather in the run record and reach a time stamp only through publish_results.
void ZorvanTask::add_nlp_statistics(DynamicData &data, ZV_context *solved) {
  data.nlp_statistics.add(ZorvanNlpStatistics(solved));
}

// The record is not emptied here, so publishing it twice to one time stamp would count its
// statistics and lazy-constraint time twice.
void ZorvanTask::publish_results(DynamicData &data, TimeStampData &t) {
  t.nlp_statistics.add(data.nlp_statistics);
  for (const std::shared_ptr<bnblib::AbstractSolution> &solution : data.solutions) t.solution_pool_->insert(solution);
  t.lazy_constraints.insert(data.lazy_constraints.begin(), data.lazy_constraints.end());
  t.lazy_constraint_time += data.lazy_constraint_time;
}

// The pool's first entry is taken as the best, so one comparison per solution is enough. With an
// empty pool, having a solution at all counts as an improvement.
bool ZorvanTask::has_improved_best_solution(const DynamicData &data) {
  if (data.solutions.empty()) return false;
  const auto &pool = data.time_stamp_data->solution_pool_->get_solutions();
  if (pool.empty()) return true;
  const bnblib::AbstractSolution &best = **pool.begin();
  for (const std::shared_ptr<bnblib::AbstractSolution> &solution : data.solutions) {
    if (solution->is_better_than(best)) return true;
  }
  return false;
}

// The steady clock is not affected by changes to the system time. Whole nanoseconds are divided
// into seconds, so 1500000000 gives 1.5.
double ZorvanTask::get_elapsed_time(const DynamicData &data) {
  const auto elapsed = std::chrono::steady_clock::now() - data.start_time;
  return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) / 1e9;
}

// Starting from the worst value means a record without solutions returns that value, which callers
// must not mistake for a found objective.
double best_solution_value(const ZorvanTask::DynamicData &data) {
  const ZV_context *main_context = data.task->get_machine().context_;
  double best = worst_value(main_context);
  for (const std::shared_ptr<bnblib::AbstractSolution> &solution : data.solutions) {
    // The cast is unchecked, so every solution put into a record must really be a Solution.
    const double objective = static_cast<const Solution &>(*solution).objective;
    if (is_better_value(main_context, objective, best)) best = objective;
  }
  return best;
}

}  // namespace zorvan
