// The feasibility pump's run: from the rounding of its start point it
// alternates fixed solves and distance solves until a fixed solve is
// feasible ("FP", "RFP" without a node), the pass limit is reached, a cycle
// cannot be broken, or the machine stops; only a feasible fixed solve gives
// a solution. Cycles are broken at the root by perturbations drawn from a
// generator seeded 0, so two runs from one point move alike.
#include "minlp/heuristics/feasibility_pump_task.h"

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "context/context.h"
#include "minlp/driver/array_copies.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/lazy_constraints.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/return_codes.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/heuristics/feasibility_pump_moves.h"
#include "minlp/heuristics/feasibility_pump_subproblems.h"
#include "minlp/heuristics/rounding_procedures.h"
#include "output/message.h"

namespace zorvan {

namespace {

constexpr Counter kMaxPasses = 100;
constexpr int kPerturbationAttempts = 100;
constexpr int kFixedTimeLimit = -411;
constexpr int kTimeLimitWithPoint = -401;
constexpr std::uint64_t kSeed = 0;
// The distance clone copies neither presolve data nor LP-engine state.
constexpr int kCopyNothingPresolved = 0;

bool same_as_any(ZV_context *host, const std::vector<std::vector<double>> &history, const std::vector<double> &x) {
  return std::any_of(history.begin(), history.end(),
                     [&](const std::vector<double> &seen) { return integer_values_equal(host, seen.data(), x.data()); });
}

// After a repeat of the rounded point x~ (a point of history): below the
// root, or without a node, the stop event; at the root, up to 100
// perturbations toward x* until x~ is new, and the stop event when none is.
const char *break_cycle(ZV_context *host, bool at_root, const std::vector<std::vector<double>> &history,
                        const std::int32_t *types, const std::vector<pump::MoveRange> &ranges,
                        std::vector<double> &rounded, const double *target, std::mt19937_64 &generator) {
  if (!at_root) return "Cycle detected, stopping";
  for (int attempt = 0; attempt < kPerturbationAttempts && same_as_any(host, history, rounded); ++attempt)
    pump::perturb(types, ranges, rounded, target, generator);
  return same_as_any(host, history, rounded) ? "Could not generate a new non-cycling integer point, stopping"
                                             : nullptr;
}

}  // namespace

FeasibilityPumpTask::DynamicData::DynamicData(ZorvanTask &task) : ZorvanTask::DynamicData(task) {}

FeasibilityPumpTask::FeasibilityPumpTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                         Counter cutting_plane_round, const double *point)
    : bnblib::AbstractTask(creator.get_machine()),
      HeuristicTask(creator, std::move(node), cutting_plane_round, "_feaspump", "FEASIBILITY_PUMP"),
      max_iterations_(kMaxPasses),
      point_(copy_variable_vector(creator.get_machine().context_, point)) {}

std::unique_ptr<bnblib::TaskDynamicData> FeasibilityPumpTask::create_dynamic_data() {
  return std::make_unique<DynamicData>(*this);
}

std::string FeasibilityPumpTask::get_extra(const bnblib::TaskDynamicData &data) const {
  std::string line = HeuristicTask::get_extra(data);
  line.pop_back();  // the closing brace
  return line + ", \"NUMBER_OF_ITERATIONS\": " +
         std::to_string(static_cast<const DynamicData &>(data).number_of_iterations) + "}";
}

void FeasibilityPumpTask::progress(ZV_context *sub, Counter pass, const char *event) const {
  if (get_machine().context_->options.mip_outsub != 1) return;
  logMessage(sub, "--- Feasibility pump iteration %lld -- %s\n", static_cast<long long>(pass), event);
}

void FeasibilityPumpTask::solve_distance(DynamicData &data, OwnedContext &distance,
                                         const std::vector<std::int32_t> &types, const std::vector<double> &rounded) {
  MachineGlobalData &machine = get_machine();
  SubproblemOptions bare;
  bare.copy_presolved = kCopyNothingPresolved;
  LazyRounds lazy;
  for (;;) {
    ZV_context *built = nullptr;
    build_context(built, data, bare);
    distance.replace(built);
    pump::make_distance_problem(distance.context, types.data(), rounded, point_.get());
    progress(distance.context, data.number_of_iterations, "Continuous solve");
    const int code = ZV_solve(distance.context);
    add_nlp_statistics(data, distance.context);
    stop_if_host_stopped(data, code);
    // A stopped or timed-out solve is not checked against the lazy constraints.
    if (sub_solve_must_stop(data) || code == kTimeLimitWithPoint || code == kFixedTimeLimit || !is_listed_code(code) ||
        lazy.point_stands(machine.context_, distance.context, code, data))
      return;
  }
}

void FeasibilityPumpTask::run_task() {
  auto &data = static_cast<DynamicData &>(dynamic_data());
  MachineGlobalData &machine = get_machine();
  ZV_context *host = machine.context_;
  const std::int32_t n = host->app_n;
  std::vector<std::int32_t> types(static_cast<std::size_t>(n), ZVL_VARTYPE_CONTINUOUS);
  if (host->app_xType != nullptr) types.assign(host->app_xType, host->app_xType + n);
  const double *start = point_.get();
  const bool with_node = get_node() != nullptr;
  const bool at_root = with_node && get_node()->father == nullptr;

  std::vector<double> rounded = round_point(host, start);
  std::vector<std::vector<double>> history{rounded};
  std::mt19937_64 generator(kSeed);
  data.number_of_iterations = 0;

  OwnedContext fixed;
  int fixed_code = 0;
  bool found = false;
  for (;;) {
    fixed_code = solve_subproblem(data, fixed, [&](ZV_context *sub) {
      pump::make_fixed_problem(sub, types.data(), rounded, start);
      progress(sub, data.number_of_iterations, "Fixed solve");
    });
    if (heuristic_found_point(fixed_code)) {
      progress(fixed.context, data.number_of_iterations, "Integer solution found");
      found = true;
      break;
    }
    if (sub_solve_must_stop(data) || fixed_code == kFixedTimeLimit) {
      progress(fixed.context, data.number_of_iterations, "Scheduling/Time limit stop");
      break;
    }

    OwnedContext distance;
    solve_distance(data, distance, types, rounded);
    const double *target = distance.context->app_x;
    rounded = round_point(host, target);
    if (data.number_of_iterations > 0) {
      const std::vector<pump::MoveRange> ranges = pump::move_ranges(distance.context, types.data(), n);
      if (integer_values_equal(host, rounded.data(), history.back().data()))
        pump::flip_one(types.data(), ranges, rounded, target);
      const char *stop = same_as_any(host, history, rounded)
                             ? break_cycle(host, at_root, history, types.data(), ranges, rounded, target, generator)
                             : nullptr;
      if (stop != nullptr) {
        progress(distance.context, data.number_of_iterations, stop);
        free_context(distance.context);
        break;
      }
    }
    free_context(distance.context);
    history.push_back(rounded);
    data.number_of_iterations += 1;
    if (data.number_of_iterations >= max_iterations_) break;
  }

  if (found) record_if_feasible(data, fixed.context, fixed_code, with_node ? "FP" : "RFP");
  publish(data, HEURISTIC_FEASIBILITY_PUMP, {"FeasibilityPump", data.number_of_iterations});
  free_context(fixed.context);
}

std::unique_ptr<ZorvanTask> new_feasibility_pump_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                                      Counter cutting_plane_round, const double *point) {
  return std::make_unique<FeasibilityPumpTask>(creator, std::move(node), cutting_plane_round, point);
}

}  // namespace zorvan
