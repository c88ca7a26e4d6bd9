/*
 * Builds branch-and-bound nodes by hand and runs a script on one of them inside a real machine
 * run. run_pass installs a body for the root task; that body adds a pass task on the node, which
 * calls the script with the task's dynamic data and then publishes the results to the time stamp.
 * A script can call solve_relaxation, which needs that dynamic data. The returned PassRun owns the
 * machine, so last can read the final time stamp after the run.
 */
#include "minlp/heuristics/node_pass_fixture.h"

#include <algorithm>
#include <utility>

#include "bnblib/harness/toy_machine.h"
#include "context/clone.h"
#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/subproblem_factory.h"

namespace heuristictest {

void prepare_main_context(ZV_context *zc) {
  testing::internal::CaptureStdout();  // the update's warnings
  EXPECT_EQ(ZV_update(zc), 0);
  testing::internal::GetCapturedStdout();
  zc->feasErrorScale = 1.0;
  zc->feasScaleSet = 1;
}

std::shared_ptr<zorvan::NodeNLPBB> root_node(ZV_context *main_context, bool stored) {
  auto node = std::make_shared<zorvan::NodeNLPBB>();
  if (stored) {
    node->stored_context = cloneSolverInstance(main_context, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    EXPECT_NE(node->stored_context, nullptr);
    copyModelAndParams(main_context, node->stored_context, 1, 0, 0);
  }
  return node;
}

std::shared_ptr<zorvan::NodeNLPBB> child_node(const std::shared_ptr<zorvan::NodeNLPBB> &father, double lower,
                                              double upper) {
  auto node = std::make_shared<zorvan::NodeNLPBB>();
  node->father = father;
  node->depth = father->depth + 1;
  node->branching_decision = std::make_unique<zorvan::BranchingDecisionVariable>(0, 0.5, lower, upper, 1.0);
  return node;
}

void solve_relaxation(zorvan::ZorvanTask::DynamicData &data, zorvan::OwnedContext &sub,
                      const std::vector<double> &point) {
  ZV_context *built = nullptr;
  zorvan::build_context(built, data, {});
  sub.replace(built);
  // Relaxing has to come before the solve and restoring after it, so that the caller gets a
  // continuous solution on a context that has its integer types back.
  zorvan::relax_integrality(sub.context);
  ASSERT_EQ(ZV_set_int_param_by_name(sub.context, "outlev", 0), 0);
  ASSERT_EQ(ZV_solve(sub.context), 0);
  zorvan::restore_variable_types(sub.context);
  // Only the primal values are replaced; the other results remain those of the solve. The point
  // must not be longer than the clone's variable array.
  if (!point.empty()) std::copy(point.begin(), point.end(), sub.context->app_x);
}

const zorvan::TimeStampData &PassRun::last() const {
  return static_cast<const zorvan::TimeStampData &>(machine->get_current_time_stamp_data());
}

PassRun run_pass(ZV_context *main_context, std::shared_ptr<zorvan::NodeNLPBB> node, zorvan::Counter round,
                 PassScript script, int threads, zorvan::Counter restart) {
  // A named local, so the slot lasts until run_pass returns, past the machine's run. The body
  // holds its own copies of node, round, script and restart.
  const drivertest::RootTaskSlot slot([node, round, script, restart](drivertest::ScriptedTask &root) {
    auto pass = std::make_unique<drivertest::ScriptedTask>(
        root,
        [script](drivertest::ScriptedTask &task) {
          auto &data = static_cast<zorvan::ZorvanTask::DynamicData &>(*task.get_machine().get_task_dynamic_data(&task));
          script(task, data);
          // Publishing follows the script, so solutions the script appended to data are included.
          task.get_machine().update_targeted_time_stamp_data(&task, [&data](bnblib::AbstractTimeStampData &t) {
            zorvan::ZorvanTask::publish_results(data, static_cast<zorvan::TimeStampData &>(t));
          });
        },
        node, round);
    pass->get_task_info().restart_index = restart;
    pass->node_lists = node->list_sizes();
    root.add_task(std::move(pass));
    root.get_machine().update_targeted_time_stamp_data(&root, [restart](bnblib::AbstractTimeStampData &t) {
      static_cast<zorvan::TimeStampData &>(t).restart_index = restart;
    });
  });
  const bnbtest::OpenMpTeam team(threads);
  PassRun run;
  run.machine = std::make_unique<zorvan::MachineGlobalData>(main_context, drivertest::parameters(threads, 4));
  EXPECT_EQ(run.machine->run(), 0);
  return run;
}

}  // namespace heuristictest
