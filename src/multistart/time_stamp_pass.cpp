// The multistart's part of passing from the current time stamp to the next:
// statistics summed, optimal solutions offered, the population copied and
// extended by the random-start solves reported at the current time stamp
// (taken in solve-id order, so that the clusters do not depend on which
// solve finished first), its radius updated, the stop request kept.
#include "context/context.h"
#include "multistart/machine_global_data.h"

namespace zorvan {
namespace multistart {

void MachineGlobalData::process_time_stamp() {
  auto &cur = static_cast<TimeStampData &>(get_current_time_stamp_data());
  auto &next = static_cast<TimeStampData &>(get_next_time_stamp_data());
  next.nlp_statistics_.add(cur.nlp_statistics_);
  for (const auto &solution : cur.optimal_pool_.get_solutions()) next.optimal_pool_.insert(solution);
  next.population_ = cur.population_;
  for (const std::int64_t id : cur.finished_solves_by_id()) {
    const MultiStartSolveInfo &row = solve_infos_.at(static_cast<std::size_t>(id));
    if (!row.done_ || row.strategy_ != InitialPointStrategy::RANDOM_POINT || !row.final_solution_) continue;
    const Solution &final = *row.final_solution_;
    next.population_.add_population_record(final.objective, row.return_code_,
                                           row.start_point_.empty() ? nullptr : row.start_point_.data(),
                                           final.x.data(), row.rejected_points_);
  }
  if (context_->options.ms_initpt_cluster > 0) next.population_.update_radius();
  next.stop_ = next.stop_ || cur.stop_;
}

}  // namespace multistart
}  // namespace zorvan
