// build_context: the clone of the main context on which a task solves, with
// the task's node, the lazy constraints known so far and the sub-solve
// settings. Nothing of the clone escapes a failed build.
#include "minlp/driver/subproblem_factory.h"

#include <stdexcept>

#include "context/alloc.h"
#include "context/array_copy.h"
#include "context/clone.h"
#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/subproblem_steps.h"
#include "minlp/driver/time_stamp_data.h"
#include "minlp/nodes/cut_application.h"

namespace zorvan {

namespace subproblem {

void apply_lazy_constraints(ZV_context *clone, const ZorvanTask::DynamicData &data) {
  // The cuts of the starting time stamp go in first, then those held in the run's own record.
  for (const auto &cut : static_cast<const TimeStampData &>(*data.time_stamp_data).lazy_constraints)
    apply_cut(*cut, clone);
  for (const auto &cut : data.lazy_constraints) apply_cut(*cut, clone);
}

// Gives the clone the main context's variable types in both arrays, all continuous when the main
// context has none. The saved array also acts as a mark: set_sub_solve_options withholds the root
// options when the main context of a search already has one.
void save_variable_types(ZV_context *clone, const ZV_context *main_context) {
  const std::int32_t n = main_context->app_n;
  // The loop below indexes the arrays of both contexts with the same n, so a clone of another size
  // is refused before anything is written.
  if (clone->app_n != n)
    throw std::logic_error("'build_context': the sub-problem has " + std::to_string(clone->app_n) +
                           " variables, the main context " + std::to_string(n) + ".");
  if (clone->app_xTypeSaved == nullptr) allocInts(clone, &clone->app_xTypeSaved, static_cast<std::uint64_t>(n));
  if (clone->app_xType == nullptr) allocInts(clone, &clone->app_xType, static_cast<std::uint64_t>(n));
  for (std::int32_t j = 0; j < n; ++j) {
    const std::int32_t type = main_context->app_xType != nullptr ? main_context->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
    clone->app_xType[j] = type;
    clone->app_xTypeSaved[j] = type;
  }
}

}  // namespace subproblem

namespace {

// Differs from -1, which is a valid choice: apply_cut_round then takes the last cut round of the
// father.
constexpr Counter kRoundUnset = -2;
constexpr int kOutOfMemory = -503;

// Everything after the clone exists.
void fill_clone(ZV_context *clone, ZorvanTask::DynamicData &data, const SubproblemOptions &options) {
  using namespace subproblem;
  const ZorvanTask &task = *data.task;
  ZV_context *main_context = task.get_machine().context_;
  // An explicit 0 or 1 wins; only -1 looks at whether the main context is linear.
  const int copy = options.copy_presolved != -1 ? options.copy_presolved : main_context->pre_isLinear != 0 ? 1 : 0;
  const ModelSource source = find_model_source(main_context, task);
  // The source may be the stored sub-problem of an ancestor instead of the main context. The copy
  // comes first because the later steps change the copied model.
  copyModelAndParams(source.context, clone, 1, copy, 0);
  // A dive's guided rules read the guide points of every node sub-problem.
  copyArrayList(clone, &clone->guidePoints, &clone->nGuidePoints, main_context->guidePoints,
                main_context->nGuidePoints, main_context->app_n);
  apply_node_changes(clone, task, source);
  apply_lazy_constraints(clone, data);
  const bool with_node = task_node(task) != nullptr;
  if (with_node) {
    apply_cut_round(clone, task, options.applied_cuts);
    // Runs after apply_node_changes, because a reduced-cost bound is set only where it is tighter
    // than the bound the clone has by then.
    apply_reduced_cost_bounds(clone, task);
  }
  save_variable_types(clone, main_context);
  // False both for a task without a node and for the root relaxation, which therefore get the root
  // settings in the two calls below.
  const bool node_build = with_node && !source.root_relaxation;
  set_problem_class(clone, main_context, node_build);
  // Follows set_problem_class, whose choice of algorithm it may replace and then reads to pick the
  // callbacks.
  set_sub_solve_options(clone, data, !node_build);
}

}  // namespace

void build_context(ZV_context *&out, ZorvanTask::DynamicData &data, SubproblemOptions options) {
  // Cleared before the first check, so out is null after every exception, also one thrown before
  // the clone exists.
  out = nullptr;
  const ZorvanTask &task = *data.task;
  if (task.get_node() != nullptr && task.parameters.cutting_plane_round == kRoundUnset)
    throw std::runtime_error("'build_context': 'parameters.cutting_plane_round' must be set");
  ZV_context *main_context = task.get_machine().context_;
  // The clone keeps the address of data for its output routine, and later for its work callbacks,
  // so the record must outlive their use.
  ZV_context *clone =
      cloneSolverInstance(main_context, task_output_callback, &data, options.user_pointer, CLONE_NODE_SUBPROBLEM);
  if (clone == nullptr) throw ZvFatalError{kOutOfMemory};
  try {
    fill_clone(clone, data, options);
  } catch (...) {
    (void)ZV_free(&clone);
    // Rethrows the same exception, so the caller sees the original type, whether a standard
    // exception or a ZvFatalError.
    throw;
  }
  out = clone;
}

}  // namespace zorvan
