// One Feasibility Jump run on a sub-problem: the model of its linear and
// quadratic rows with the incumbent's cutoff row, the search from the set's
// start point until a point violates no row of the model or a limit ends it,
// and the judgement of that point on the host's model. The errors of the
// model, the solver and the search leave the run.
#include "minlp/heuristics/localsearch/feasibility_jump.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/localsearch/local_search_model.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

const char *const kStepLimitReason = "Reached the maximum number of iteration.";

// The objective of the best solution known when the run started; DBL_MAX
// when there is none or the best is not feasible (then no feasible point
// is known, and a cutoff from it would exclude them all).
double incumbent_value(const ZorvanTask::DynamicData &data) {
  if (data.time_stamp_data == nullptr) return DBL_MAX;
  const auto &solutions = data.time_stamp_data->solution_pool_->get_solutions();
  if (solutions.empty()) return DBL_MAX;
  const auto &best = static_cast<const Solution &>(**solutions.begin());
  return best.feasible && !std::isnan(best.objective) ? best.objective : DBL_MAX;
}

}  // namespace

void run_feasibility_jump(LocalSearchResult &result, ZorvanTask::DynamicData &data, ZV_context *sub_context,
                          LocalSearchParameters &parameters) {
  MachineGlobalData &machine = data.task->get_machine();
  const double t0 = machine.get_elapsed_time();
  result = LocalSearchResult{};
  LocalSearchModel model;
  build_local_search_model(model, parameters, sub_context, machine.context_, incumbent_value(data));
  LocalSearchSolver solver(model, parameters);
  const std::int32_t verbosity = parameters.verbosity;
  if (verbosity > 0) {
    std::cout << "Starting solve: " << machine.get_elapsed_time() << std::endl;
    std::printf(
        "Feasibility Jump: starting solve. weightUpdateDecay = %g, relaxContinuous = %d, number of iterations = %d  "
        "\n",
        parameters.weightUpdateDecay, parameters.relaxContinuous ? 1 : 0, parameters.maxIterations);
    std::cout << std::endl;
    std::printf("starting jump value computation at time = %f \n", machine.get_elapsed_time() - t0);
  }
  solver.initialise();
  if (verbosity > 0) std::printf("starting search computation at time = %f  \n", machine.get_elapsed_time() - t0);
  result.initialNumberViolated = static_cast<std::int32_t>(solver.violated.size());
  std::int64_t step = 0;
  for (; step < parameters.maxIterations; ++step) {
    if (!solver.check_stop(step, result, machine)) break;
    const std::int64_t v = solver.choose_variable(step);
    if (verbosity > 2) {
      std::printf("Selection of Variable at step %li \n", static_cast<long>(step));
      std::printf("Number of violated constraints = %li \n", static_cast<long>(solver.violated.size()));
      std::printf("variable selected is %li at step %li with total effort %li with good var size %li\n",
                  static_cast<long>(v), static_cast<long>(step), static_cast<long>(solver.totalEffort),
                  static_cast<long>(solver.goodVariables.count));
      std::cout << std::endl;
    }
    solver.move_variable(v);
    // The step limit is the outcome until a later stop test says otherwise.
    solver.status = kStepLimitReason;
    result.terminationReason = kStepLimitReason;
    result.numberOfIterations = parameters.maxIterations;
    result.totalEffort = solver.totalEffort;
    solver.stopStep = parameters.maxIterations;
    result.finalNumberViolated = static_cast<std::int32_t>(solver.violated.size());
  }
  // The last allowed step may have reached a point of the model.
  if (step == parameters.maxIterations && step > 0) solver.record_if_solved(step, result);
  if (verbosity > 1) {
    std::printf("best step for score = %i \n", solver.stopStep);
    std::printf("bestscore = %li \n", static_cast<long>(solver.fewestViolated));
  }
  result.feasibilityError = -1.0;
  result.time = machine.get_elapsed_time() - t0;
  if (result.solution.empty()) return;
  const std::shared_ptr<Solution> judged = machine.solution_at_main_point(result.solution.data(), "LS");
  result.feasibilityError = judged->absolute_feasibility_error;
  if (judged->feasible) result.objectiveValue = judged->objective;
}

}  // namespace zorvan
