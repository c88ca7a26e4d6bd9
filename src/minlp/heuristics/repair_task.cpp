// The repair task: the MIP start rounded inside the host's bounds, its
// integer variables fixed and the continuous ones re-optimised. A feasible
// result is an "IRRD" solution and, when it beats the best known one, the
// improvement tasks start around it; otherwise a feasibility pump (when on)
// and local branching (lns bit 4) start from the point. Only the run's
// statistics and solutions are published.
#include "minlp/heuristics/repair_task.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/feasibility_pump_task.h"
#include "minlp/heuristics/improvement_tasks.h"
#include "minlp/heuristics/local_branching_task.h"
#include "minlp/heuristics/rounding_procedures.h"
#include "minlp/heuristics/sub_mip.h"

namespace zorvan {

namespace {

constexpr Counter kNoRound = -1;
constexpr Counter kFollowUpRound = 0;
constexpr int kOn = 1;

}  // namespace

RepairTask::RepairTask(ZorvanTask &creator, const double *point)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, nullptr, kNoRound, "", "REPAIR"),
      point_(copy_variable_vector(creator.get_machine().context_, point)) {}

std::string RepairTask::get_name() const { return "repair"; }

std::string RepairTask::get_extra(const bnblib::TaskDynamicData &data) const {
  return "{\"SOLUTION_VALUE\": \"" + best_value_text(data) + "\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"" +
         event_name_ + "\"}";
}

void RepairTask::run_task() {
  DynamicData &data = dynamic_data();
  ZV_context *main_context = get_machine().context_;
  OwnedContext sub;
  if (point_ != nullptr) {
    const int code = solve_subproblem(data, sub, [this](ZV_context *clone) {
      const std::vector<double> rounded = round_point(clone, point_.get());
      (void)fix_integer_variables(clone, rounded.data());
      relax_integrality(clone);
    });
    if (heuristic_found_point(code)) {
      auto solution = std::make_shared<Solution>(main_context, sub.context, "IRRD", 0);
      data.solutions.push_back(solution);
      const Solution *best = best_known_solution(data);
      if (best == nullptr || solution->is_better_than(*best)) {
        for (auto &task : create_improvement_tasks(*this, solution)) add_task(std::move(task));
      }
    } else {
      if (main_context->options.mip_heuristic_feaspump == kOn)
        add_task(std::make_unique<FeasibilityPumpTask>(*this, nullptr, kFollowUpRound, point_.get()));
      if (lns_bit_set(main_context, kLocalBranchingBit))
        add_task(std::make_unique<LocalBranchingTask>(*this, nullptr, kFollowUpRound, point_.get()));
    }
  }
  publish_solutions(data);
  free_context(sub.context);
}

std::unique_ptr<ZorvanTask> new_repair_task(ZorvanTask &creator, const double *point) {
  return std::make_unique<RepairTask>(creator, point);
}

}  // namespace zorvan
