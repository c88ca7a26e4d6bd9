/*
 * Builds the inputs that a sub-problem build reads in the tests. SetUp fills the main context
 * before it constructs the machine over it, and record depends on both: it registers a task with
 * that machine and points the task's run record at the machine's current time stamp. Nodes from
 * child are handed to record, which keeps the task and its record in the fixture. The bound
 * readers then query a finished clone, sizing each result by the clone's own counts.
 */
#include "minlp/driver/subproblem_factory_fixture.h"

#include <cfloat>
#include <utility>

#include "context/clone.h"
#include "linalg/timers.h"
#include "minlp/branching/branching_decision_variable.h"

namespace factorytest {

// The ASSERT macros need a void function, and a failure returns from this function only, so the
// caller carries on with a partly filled context.
void build_main_context(ZV_context *zc, bool linear) {
  drivertest::add_three_variables(zc);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, -30.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 30.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, std::vector<int>{0, 2}.data(), std::vector<double>{1, 1}.data()),
            0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(), std::vector<double>{1, 1, 2}.data()),
            0);
  if (!linear) {
    ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 2, 2, 1.0), 0);
  }
  zc->pre_isLinear = linear ? 1 : 0;
  zc->feasScaleSet = 1;
  zc->feasErrorScale = 4.0;
  zc->timers->wallStart[TIMER_SLOT_MIP_SOLVE] = wallClockNow();
}

ZV_context *stored_copy(ZV_context *main_context) {
  ZV_context *stored = cloneSolverInstance(main_context, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  EXPECT_NE(stored, nullptr);
  copyModelAndParams(main_context, stored, 1, 0, 0);
  return stored;
}

std::shared_ptr<const zorvan::Cut> cut(double upper, zorvan::CutType type) {
  // The row is x0 + 2 x2 <= upper, with -DBL_MAX standing for no lower bound; cut(5) gives x0 + 2
  // x2 <= 5.
  return std::make_shared<const zorvan::Cut>(type, std::vector<std::int32_t>{0, 2}, std::vector<double>{1.0, 2.0},
                                             -DBL_MAX, upper);
}

std::shared_ptr<zorvan::NodeNLPBB> child(const std::shared_ptr<zorvan::NodeNLPBB> &father, double lower,
                                         double upper) {
  auto node = std::make_shared<zorvan::NodeNLPBB>();
  // A root keeps its default depth and gets no decision, so lower and upper are ignored for it.
  if (father) {
    node->father = father;
    node->depth = father->depth + 1;
    node->branching_decision = std::make_unique<zorvan::BranchingDecisionVariable>(0, 0.5, lower, upper, 1.0);
  }
  return node;
}

void FactoryTest::SetUp() {
  build_main_context(main.get(), true);
  machine = std::make_unique<drivertest::StateMachine>(main.get(), drivertest::parameters());
  machine->set_time_stamp(0);
}

zorvan::ZorvanTask::DynamicData &FactoryTest::record(std::shared_ptr<zorvan::NodeNLPBB> node,
                                                     zorvan::Counter round) {
  auto task = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
  // The sizes must be read before the next statement moves node away and leaves it empty.
  if (node) task->node_lists = node->list_sizes();
  task->node = std::move(node);
  task->parameters.cutting_plane_round = round;
  auto *raw = task.get();
  tasks.push_back(machine->registered(std::move(task)));
  // Each record sits behind its own pointer, so references returned earlier stay valid when the
  // vector grows.
  records.push_back(std::make_unique<zorvan::ZorvanTask::DynamicData>(*raw));
  records.back()->time_stamp_data = &starting();
  return *records.back();
}

namespace {

std::vector<double> values_of(ZV_context *zc, int count, int (*getter)(ZV_context *, double *)) {
  std::vector<double> values(static_cast<std::size_t>(count));
  EXPECT_EQ(getter(zc, values.data()), 0);
  return values;
}

}  // namespace

std::vector<double> FactoryTest::lower_bounds(ZV_context *zc) {
  return values_of(zc, zc->app_n, ZV_get_var_lobnds_all);
}
std::vector<double> FactoryTest::upper_bounds(ZV_context *zc) {
  return values_of(zc, zc->app_n, ZV_get_var_upbnds_all);
}
std::vector<double> FactoryTest::row_upper_bounds(ZV_context *zc) {
  return values_of(zc, zc->app_m, ZV_get_con_upbnds_all);
}

}  // namespace factorytest
