// The root task's run: the initial points, the first heuristic tasks, the
// root node tasks and the seed of the targeted time stamp, in that order.
// Tasks are registered in the order repair, local search, MISQP, root nodes.
#include "minlp/driver/initial_task.h"

#include <cstdio>
#include <vector>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/driver/solution_files.h"
#include "minlp/driver/task_factories.h"
#include "minlp/nodes/node_nlpbb.h"
#include "output/message.h"

namespace zorvan {

namespace {

constexpr char kHostPointTag[] = "INIT";
constexpr Counter kFirstPassRound = -1;
constexpr Counter kFirstSolve = 0;
constexpr Counter kUnsetRound = -2;
// Room for the widest fixed-format double (DBL_MAX has 309 digits).
constexpr int kEventLineLength = 400;

bool is_set(const char *path) { return path != nullptr && path[0] != '\0'; }

constexpr char kFeasibleLine[] = "    Feasible:           yes\n";
constexpr char kInfeasibleLine[] = "    Feasible:           no\n";
constexpr char kRepairLine[] = "    Feasible:           no, Zorvan will try to repair it\n";

// Appends the solution to the run's and prints its objective, feasibility
// error and whether it is feasible (else infeasible_line).
void add_found(ZorvanTask::DynamicData &data, const std::shared_ptr<Solution> &solution,
               const char *infeasible_line) {
  ZV_context *zc = solution->context;
  data.solutions.push_back(solution);
  logMessage(zc, "    Objective value:    %e\n    Feasibility error:  %e\n", solution->objective,
             solution->absolute_feasibility_error);
  logMessage(zc, "%s", solution->feasible ? kFeasibleLine : infeasible_line);
}

// The solution at the point of an initial-point file, or none after a
// warning: the run goes on without it.
std::shared_ptr<Solution> read_initial_point(MachineGlobalData &machine, const char *path) {
  ZV_context *zc = machine.context_;
  try {
    return read_point_solution(machine, path);
  } catch (const UnopenedSolutionFile &) {
    logMessage(zc, "WARNING: Could not open initial point file %s.\n", path);
  } catch (const SolutionFileError &error) {
    logMessage(zc, "WARNING: %s\n         The point is not used.\n", error.what());
  }
  return nullptr;
}

}  // namespace

InitialTask::InitialTask(MachineGlobalData &machine)
    : bnblib::AbstractTask(machine), ZorvanTask(nullptr, kUnsetRound) {}

std::int64_t InitialTask::get_duration() const { return 1; }

std::string InitialTask::get_name() const { return "initial"; }

std::string InitialTask::get_extra(const bnblib::TaskDynamicData &data) const {
  char line[kEventLineLength];
  std::snprintf(line, sizeof line, "{\"SOLUTION_VALUE\": \"%f\", \"TYPE\": \"INITIAL\"}",
                best_solution_value(static_cast<const DynamicData &>(data)));
  return line;
}

void InitialTask::run_task() {
  require_node_tasks();
  MachineGlobalData &machine = get_machine();
  ZV_context *zc = machine.context_;
  const SolverOptions &options = zc->options;
  auto &data = static_cast<DynamicData &>(*machine.get_task_dynamic_data(this));
  logMessage(zc, "\nInitial points\n--------------\n");

  // The root node initial point: the file's; the host's start point is
  // published as well.
  std::vector<double> root_point;
  bool root_points = false;
  if (is_set(options.initptfile)) {
    logMessage(zc, "Read root node initial point from \"%s\":\n", options.initptfile);
    if (const auto solution = read_initial_point(machine, options.initptfile)) {
      add_found(data, solution, kInfeasibleLine);
      root_point = solution->x;
      root_points = true;
    }
  }
  if (zc->primalInitMissing == 0 && zc->app_x != nullptr) {
    logMessage(zc, "Read provided root node initial point:\n");
    add_found(data, machine.solution_at_main_point(zc->app_x, kHostPointTag), kInfeasibleLine);
    root_points = true;
  }
  if (!root_points) logMessage(zc, "No initial point provided for the root node relaxation.\n");

  // MIP primal points: an infeasible one is handed to a repair task.
  bool mip_points = false;
  const auto add_mip_point = [&](const std::shared_ptr<Solution> &solution) {
    add_found(data, solution, kRepairLine);
    mip_points = true;
    if (solution->feasible) return;
    if (auto repair = make_repair_task(*this, solution->x.data())) add_task(std::move(repair));
  };
  if (is_set(options.mip_initptfile)) {
    logMessage(zc, "Read MIP primal point from \"%s\":\n", options.mip_initptfile);
    if (const auto solution = read_initial_point(machine, options.mip_initptfile)) add_mip_point(solution);
  }
  if (zc->app_xMipStart != nullptr) {
    logMessage(zc, "Read provided MIP primal point:\n");
    add_mip_point(machine.solution_at_main_point(zc->app_xMipStart, kHostPointTag));
  }
  if (!mip_points) logMessage(zc, "No primal point provided for the MIP.\n");

  if (options.mip_heuristic_localsearch == 1) {
    for (auto &task : make_local_search_tasks(*this)) add_task(std::move(task));
  }
  if (options.mip_heuristic_misqp == 1) {
    if (auto misqp = make_misqp_task(*this, nullptr, 0, nullptr)) add_task(std::move(misqp));
  }

  // The root of the first search (with restarts) and of the search after a
  // restart; the task queue holds the later one back.
  const double *start_point = root_point.empty() ? nullptr : root_point.data();
  const auto add_root = [&](Counter restart_index) {
    std::unique_ptr<ZorvanTask> task =
        make_node_task(*this, machine.create_root_node(restart_index), kFirstPassRound, start_point, kFirstSolve);
    task->get_task_info().restart_index = restart_index;
    add_task(std::move(task));
  };
  const bool restarts = options.mip_restart == 1;
  if (restarts) add_root(0);
  add_root(1);

  const std::int32_t convexity = zc->pre_convexity;
  machine.update_targeted_time_stamp_data(this, [&](bnblib::AbstractTimeStampData &targeted) {
    auto &t = static_cast<TimeStampData &>(targeted);
    publish_results(data, t);
    t.convexity_status = convexity;
    t.open_nodes += 1;
    t.restart_index = restarts ? 0 : 1;
  });
}

std::unique_ptr<ZorvanTask> make_initial_task(MachineGlobalData &machine) {
  return std::make_unique<InitialTask>(machine);
}

}  // namespace zorvan
