// The problem class, options, time limit and callbacks of a sub-problem
// clone. The option setters' results are not looked at.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/sub_solve_work.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/driver/subproblem_steps.h"
#include "minlp/driver/variable_type.h"
#include "options/param_access.h"

namespace zorvan {
namespace subproblem {

namespace {

constexpr int kNodeSubproblemMode = 2;
constexpr int kCrossoverIterations = 1;
constexpr int kLinearCrossoverIterations = 5;
constexpr double kSubSolveFtol = 1e-8;
constexpr double kRootFtol = 1e-15;
constexpr int kCgIterations = 10;

void set_int(ZV_context *clone, int id, int value) { (void)ZV_set_int_param(clone, id, value); }
void set_double(ZV_context *clone, int id, double value) { (void)ZV_set_double_param(clone, id, value); }

bool is_linear(const ZV_context *main_context) { return main_context->pre_isLinear == 1; }

int thread_count(std::int64_t threads) {
  // A negative count becomes 0 and one beyond the int range becomes the largest int, so the
  // narrowing cannot wrap.
  return static_cast<int>(std::clamp<std::int64_t>(threads, 0, std::numeric_limits<int>::max()));
}

// The root relaxation of a search that is not itself a sub-problem.
void set_root_options(ZV_context *clone, const ZV_context *main_context) {
  // Replaces the kSubSolveFtol that set_sub_solve_options has set just before; in the other order
  // the looser value would win.
  set_double(clone, ZV_PARAM_FTOL, kRootFtol);
  if (is_linear(main_context)) {
    set_int(clone, ZV_PARAM_LP_ALGORITHM, main_context->options.mip_root_lpalg);
  } else {
    // set_problem_class gives every nonlinear clone mip_node_nlpalg, and this call alone switches
    // it to the root algorithm. Without the root options a nonlinear root relaxation keeps the
    // node algorithm.
    set_int(clone, ZV_PARAM_NLP_ALGORITHM, main_context->options.mip_root_nlpalg);
  }
  // set_problem_class clears this flag, so it must have run before.
  clone->isMipRootSubproblem = 1;
}

// Every clone takes over the scale of the main context, so that feasibility errors of different
// sub-solves can be compared. The main context must have its scale before the first build, else
// this throws.
void set_feasibility_scale(ZV_context *clone, const ZV_context *main_context) {
  if (main_context->feasScaleSet == 0)
    throw std::logic_error("build_context: zorvan_context_orig->bHaveSetFeasScale is FALSE.");
  clone->feasErrorScale = main_context->feasErrorScale;
  clone->feasScaleSet = 1;
}

// A simplex-solved linear clone reports its work through Clp events, any
// other through its new points.
void set_callbacks(ZV_context *clone, const ZV_context *main_context, ZorvanTask::DynamicData &data) {
  // Read from the clone, not the main context: the algorithm depends on whether this is a root or
  // a node build and has been set by now.
  const int lp_algorithm = clone->options.lp_algorithm;
  const bool simplex = lp_algorithm == ZV_LP_ALG_PRIMALSIMPLEX || lp_algorithm == ZV_LP_ALG_DUALSIMPLEX;
  if (is_linear(main_context) && simplex) {
    clone->lpEngineHook = task_lp_engine_hook;
    clone->lpEngineHookUserParams = &data;
    // One route excludes the other, so the work of a sub-solve is not counted both by events and
    // by new points.
    clone->newptCallback = nullptr;
    clone->newptUserParams = nullptr;
    return;
  }
  (void)ZV_set_newpt_callback(clone, task_newpoint_callback, &data);
  clone->lpEngineHook = nullptr;
  clone->lpEngineHookUserParams = nullptr;
}

}  // namespace

// The seconds left to a sub-solve: the tighter of the two overall limits less the time already
// used, capped by mip_sub_maxtime when that is positive. With limits of 100 and 60 and 45 seconds
// used, 15 remain, and a mip_sub_maxtime of 10 makes it 10. After 70 seconds the difference is -10
// and the result is kMinSubSolveSeconds.
double sub_solve_time_limit(const ZV_context *main_context) {
  const SolverOptions &o = main_context->options;
  double seconds = std::min(o.maxtime, o.mip_maxtime_real) - mip_solve_seconds(main_context);
  if (o.mip_sub_maxtime > 0.0) seconds = std::min(seconds, o.mip_sub_maxtime);
  return std::max(seconds, kMinSubSolveSeconds);
}

void set_problem_class(ZV_context *clone, const ZV_context *main_context, bool node_build) {
  const SolverOptions &o = main_context->options;
  clone->isMipRootSubproblem = 0;
  clone->isNodeSubproblem = 1;
  if (is_linear(main_context)) {
    clone->lpSubproblem = 1;
    clone->linearMipNode = 1;
    // Set for node builds only; the root relaxation and tasks without a node keep the mode the
    // clone already has.
    if (node_build) clone->subproblemMode = kNodeSubproblemMode;
    set_int(clone, ZV_PARAM_LP_ALGORITHM, node_build ? o.mip_node_lpalg : o.mip_root_lpalg);
    return;
  }
  // Integer variables get mip_integer_tol as their own feasibility tolerance, the others keep
  // theirs. Without a type array the loop does not run.
  for (std::int32_t j = 0; j < main_context->app_n && main_context->app_xType != nullptr; ++j) {
    if (is_integer_type(main_context->app_xType[j])) (void)ZV_set_var_feastol(clone, j, o.mip_integer_tol);
  }
  clone->lpSubproblem = 0;
  set_int(clone, ZV_PARAM_NLP_ALGORITHM, o.mip_node_nlpalg);
}

// Applies the settings shared by all sub-solves, with the root options in between. The order
// matters: a later call replaces an earlier one, and set_callbacks needs the final LP algorithm.
void set_sub_solve_options(ZV_context *clone, ZorvanTask::DynamicData &data, bool root_build) {
  const MachineGlobalData &machine = data.task->get_machine();
  const ZV_context *main_context = machine.context_;
  set_int(clone, ZV_PARAM_MULTISTART, ZV_MULTISTART_NO);
  set_int(clone, ZV_PARAM_BAR_REFINEMENT, ZV_BAR_REFINEMENT_YES);
  set_int(clone, ZV_PARAM_BAR_MAXCROSSIT, kCrossoverIterations);
  // Overrides the value set one line above, so a linear model ends with 5 and any other with 1.
  if (is_linear(main_context)) set_int(clone, ZV_PARAM_BAR_MAXCROSSIT, kLinearCrossoverIterations);
  set_double(clone, ZV_PARAM_FTOL, kSubSolveFtol);
  // Saved types on the main context mean that it is itself a sub-problem clone, or was prepared
  // like one; its root is then solved with the ordinary sub-solve settings.
  if (main_context->app_xTypeSaved == nullptr && root_build) set_root_options(clone, main_context);
  set_int(clone, ZV_PARAM_CG_MAXIT, kCgIterations);
  set_int(clone, ZV_PARAM_OUT_JSONINFO, ZV_OUT_JSONINFO_NO);
  set_int(clone, ZV_PARAM_OUT_CSVINFO, ZV_OUT_CSVINFO_NO);
  set_int(clone, ZV_PARAM_NEWPOINT, ZV_NEWPOINT_NONE);
  storeStringOption(clone, &clone->options.initptfile, nullptr);
  set_int(clone, ZV_PARAM_MIP_NUMTHREADS, 1);
  set_int(clone, ZV_PARAM_MS_NUMTHREADS, thread_count(machine.parameters_.sub_solve_ms_threads));
  set_feasibility_scale(clone, main_context);
  // The limit is what remains at the time of the build; time that passes before the solve starts
  // is not taken off.
  set_double(clone, ZV_PARAM_MAXTIME, sub_solve_time_limit(main_context));
  if (main_context->options.mip_outsub == ZV_MIP_OUTSUB_YES) {
    set_int(clone, ZV_PARAM_OUTLEV, ZV_OUTLEV_ALL);
    // task_output_callback writes the clone's output into this log, so it is opened here, before
    // any solve.
    ZorvanTask::open_debug_log(data);
  }
  set_callbacks(clone, main_context, data);
  set_int(clone, ZV_PARAM_PRESOLVEOP_SUBSTITUTION, ZV_PRESOLVEOP_SUBSTITUTION_NONE);
  // The clone presolves from the presolve data it was copied with, when it
  // has some (a linear main context); otherwise its presolve runs cold.
  clone->presolveWarmStart = 1;
  set_int(clone, ZV_PARAM_DEBUG, ZV_DEBUG_NONE);
  // Turns the option off in the clone only. task_output_callback asks the main context, so the
  // debug log still receives the text.
  set_int(clone, ZV_PARAM_MIP_OUTSUB, ZV_MIP_OUTSUB_NONE);
}

}  // namespace subproblem
}  // namespace zorvan
