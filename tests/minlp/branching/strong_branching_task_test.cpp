// The strong-branching tasks: their frame (durations, priorities, names,
// event lines), the strong-branching task's run on given outcomes (closed
// node, deduction, samples, machine stop) and the evaluation of real
// branches.
#include "minlp/branching/strong_branching_task.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/branching/strong_branching_evaluation.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/node_task_fixture.h"
#include "minlp/nodes/solved_node_fixture.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"

namespace {

using zorvan::StrongBranchingEvaluationTask;
using zorvan::StrongBranchingTask;

class StrongBranchingTasks : public nodetest::NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    // The restart index leads the task names, as in 1_root_-1_strong_branching, and appears as
    // RESTART_ID in the extra text.
    creator->get_task_info().restart_index = 1;
    drivertest::add_three_variables(sub.get());
    sub->app_x[0] = 2.3;
    sub->app_x[1] = 0.9;
    sub->app_x[2] = 0.5;
    root_node->relaxation_value = 10.0;
  }
  std::unique_ptr<StrongBranchingTask> branching_on(std::shared_ptr<zorvan::NodeNLPBB> node,
                                                    std::vector<std::int64_t> candidates) {
    return std::make_unique<StrongBranchingTask>(*creator, std::move(node), -1, sub.get(), std::move(candidates));
  }
  // The branching task on the root, running at position 1.
  StrongBranchingTask &running(std::vector<std::int64_t> candidates) {
    auto task = branching_on(root_node, std::move(candidates));
    // The reference is taken before the move, because the machine owns the task from start() on;
    // tests then fill results_ through it before run_task().
    StrongBranchingTask &raw = *task;
    machine->start(std::move(task), 1);
    return raw;
  }
  // Names of the waiting tasks made by a run (not the machine's root task).
  std::vector<std::string> children() const {
    std::vector<std::string> names;
    for (const auto &waiting : machine->not_yet_available_tasks_) {
      const std::string name = waiting.second->task->get_name();
      if (name != "0") names.push_back(name);
    }
    return names;
  }
  static zorvan::StrongBranchingResult evaluated(double down, double up) {
    zorvan::StrongBranchingResult r;
    r.evaluated = true;
    r.down_value = down, r.up_value = up;
    // The 10.0 has to stay equal to the root's relaxation_value from SetUp(), or gains and node
    // would disagree.
    r.down_gain = down - 10.0, r.up_gain = up - 10.0;
    return r;
  }
  zvtest::ContextFixture sub;
};

TEST_F(StrongBranchingTasks, FrameOfBothTasks) {
  auto branching = branching_on(root_node, {0, 1});
  const auto deep = child(root_node, 0, 2.3, 3.0, 20.0);
  // Evaluation tasks hold on to the branching task they were made for, so it has to outlive them.
  // Depth sets their duration: 4 at the root, 2 for a child.
  StrongBranchingEvaluationTask at_root(*creator, root_node, -1, 1, *branching);
  StrongBranchingEvaluationTask below(*creator, deep, -1, 0, *branching);
  EXPECT_EQ(at_root.get_duration(), 4);
  EXPECT_EQ(below.get_duration(), 2);
  EXPECT_EQ(branching->get_duration(), 1);
  EXPECT_EQ(at_root.get_priority(), (std::vector<double>{1.0, -0.5}));
  EXPECT_EQ(branching->get_priority(), (std::vector<double>{1.0, -3.0}));
  EXPECT_EQ(branching->get_name(), "1_root_-1_strong_branching");
  EXPECT_EQ(at_root.get_name(), "1_root_-1_strong_branching_1");
  EXPECT_EQ(branching->point_, (std::vector<double>{2.3, 0.9, 0.5}));
  EXPECT_EQ(branching->results_.size(), 3u);

  const zorvan::ZorvanTask::DynamicData data(at_root);
  EXPECT_EQ(at_root.get_extra(data),
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"STRONG_BRANCHING_EVALUATION\", "
            "\"VARIABLE_ID\": 1}");
  // The extra text is read from the branching task's results_, so the two values show up in the
  // evaluation's text as soon as entry 1 is evaluated.
  branching->results_[1] = evaluated(11.5, 12.25);
  EXPECT_EQ(at_root.get_extra(data),
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"STRONG_BRANCHING_EVALUATION\", "
            "\"VARIABLE_ID\": 1, \"DOWN_VALUE\": 11.500000, \"UP_VALUE\": 12.250000}");
  EXPECT_EQ(branching->get_extra(data),
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"STRONG_BRANCHING\"}");
}

TEST_F(StrongBranchingTasks, AnEvaluationStoresItsOutcomeAndCountsItself) {
  zc->feasScaleSet = 1;  // as the solve sets it
  auto branching = branching_on(root_node, {0});
  auto evaluation = std::make_unique<StrongBranchingEvaluationTask>(*creator, root_node, -1, 0, *branching);
  StrongBranchingEvaluationTask &raw = *evaluation;
  machine->start(std::move(evaluation), 1);
  // The branching task is not given to the machine here. Running the evaluation alone writes entry
  // 0 of its results_ and leaves entry 1 unevaluated.
  raw.run_task();
  EXPECT_TRUE(branching->results_[0].evaluated);
  EXPECT_FALSE(branching->results_[1].evaluated);
  EXPECT_EQ(next().strong_branching_evaluations, 1);
  EXPECT_GE(next().strong_branching_time, 0.0);
}

TEST_F(StrongBranchingTasks, BothSidesInfeasibleCloseTheNodeAndCountIt) {
  StrongBranchingTask &task = running({0, 1});
  task.results_[0] = evaluated(11.0, 12.0);
  // Two infeasible sides on variable 1 close the node even though variable 0 could be branched on.
  // The node leaves the open count and no child enters it, hence -1: the counter holds a change,
  // not a total.
  task.results_[1].evaluated = task.results_[1].down_infeasible = task.results_[1].up_infeasible = true;
  task.run_task();
  EXPECT_TRUE(children().empty());
  EXPECT_EQ(root_node->bound, std::numeric_limits<double>::infinity());
  EXPECT_EQ(next().nodes_processed, 1);
  EXPECT_EQ(next().open_nodes, -1);
}

TEST_F(StrongBranchingTasks, AnInfeasibleDownSideGivesOneChildAboveTheCeiling) {
  StrongBranchingTask &task = running({0, 1});
  // An infeasible side carries 1e20 as its value. A slope of about 1e20 / -0.3 would swamp the
  // averages, which is why variable 0 must give no sample. The remaining child has x0 >= 3, the
  // ceiling of 2.3, and replaces its parent, so open_nodes stays at 0.
  task.results_[0] = evaluated(1e20, 12.0);
  task.results_[0].down_infeasible = true;
  task.results_[1] = evaluated(11.0, 12.0);
  task.run_task();
  EXPECT_EQ(children(), (std::vector<std::string>{"1_((0,3,20))_0_0"}));
  EXPECT_EQ(next().nodes_processed, 1);
  EXPECT_EQ(next().open_nodes, 0);
  // Samples only from the candidate with two usable sides, filed under the
  // task's position.
  ASSERT_EQ(next().pseudo_cost_increments.count(1), 1u);
  const auto &samples = next().pseudo_cost_increments.at(1);
  EXPECT_EQ(samples[0].down_count + samples[0].up_count, 0);
  EXPECT_EQ(samples[1].down_count, 1);
  EXPECT_DOUBLE_EQ(samples[1].down_sum, 1.0 / -0.9);
  EXPECT_DOUBLE_EQ(samples[1].up_sum, 2.0 / 0.1);
}

TEST_F(StrongBranchingTasks, AMachineStopLeavesTheTaskWithoutEffect) {
  StrongBranchingTask &task = running({0, 1});
  task.results_[0] = evaluated(11.0, 12.0);
  // Variable 1 has no outcome yet, as after a stop during the evaluations. The task must notice
  // the stop before it uses results_, or it would branch and file samples on half the outcomes.
  machine->stop_ = true;
  task.run_task();
  EXPECT_TRUE(children().empty());
  EXPECT_EQ(next().nodes_processed, 0);
  EXPECT_TRUE(next().pseudo_cost_increments.empty());
  EXPECT_EQ(root_node->bound, -std::numeric_limits<double>::infinity());
}

// One integer variable y in [0, 10] with a row lower <= y <= upper, solved
// for goal; its node relaxation is at y = relaxed.
class StrongBranchingEvaluation : public minlptest::SolvedNodeTest {
 protected:
  void build(int goal, double lower, double upper) {
    start(
        [&](ZV_context *zc) {
          drivertest::add_typed_variables(zc, {ZVL_VARTYPE_INTEGER}, 0.0, 10.0);
          EXPECT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
          // A lower of 0.0 leaves the row without a lower bound, which changes nothing since y >=
          // 0 already. The objective is y itself, so each branch value can be read as the value of
          // y.
          if (lower > 0.0) {
            EXPECT_EQ(ZV_set_con_lobnd(zc, 0, lower), 0);
          }
          EXPECT_EQ(ZV_set_con_upbnd(zc, 0, upper), 0);
          zvtest::linearRow(zc, 0, {0}, {1.0});
          EXPECT_EQ(ZV_add_obj_linear_term(zc, 0, 1.0), 0);
          EXPECT_EQ(ZV_set_obj_goal(zc, goal), 0);
        },
        ZV_LP_ALG_DUALSIMPLEX);
  }
  static std::shared_ptr<zorvan::NodeNLPBB> node_at(double relaxed) {
    auto node = std::make_shared<zorvan::NodeNLPBB>();
    node->relaxation_value = relaxed;
    return node;
  }
  zorvan::StrongBranchingResult evaluate(int goal, double lower, double upper, double relaxed) {
    build(goal, lower, upper);
    // The record is kept in the fixture because expect_one_solution() reads the solutions that the
    // evaluation adds to it.
    data = &record(node_at(relaxed), -1);
    const double point[] = {relaxed};
    return zorvan::strong_branching_evaluation(*data, point, 0);
  }
  // The producer code and objective of the only solution found.
  void expect_one_solution(double objective) {
    // A branch that ends on an integer y solves the whole problem, so it is also filed as a
    // solution; the infeasible branch adds none.
    ASSERT_EQ(data->solutions.size(), 1u);
    const auto &found = static_cast<const zorvan::Solution &>(*data->solutions[0]);
    EXPECT_EQ(found.origin, "SB");
    EXPECT_NEAR(found.objective, objective, 1e-7);
  }
  zorvan::ZorvanTask::DynamicData *data = nullptr;
};

TEST_F(StrongBranchingEvaluation, MaximisingAt3Point7TheDownBranchStopsAt3AndTheUpBranchIsInfeasible) {
  const zorvan::StrongBranchingResult r = evaluate(1, 0.0, 3.7, 3.7);
  EXPECT_TRUE(r.evaluated);
  EXPECT_NEAR(r.down_value, 3.0, 1e-7);  // y <= 3
  EXPECT_NEAR(r.down_gain, -0.7, 1e-7);
  EXPECT_FALSE(r.down_infeasible);
  EXPECT_TRUE(r.up_infeasible);  // y >= 4 against y <= 3.7
  EXPECT_FALSE(r.up_unresolved);
  // An infeasible side takes the worst value for the goal: -1e20 when maximising, 1e20 when
  // minimising.
  EXPECT_EQ(r.up_value, -1e20);
  expect_one_solution(3.0);
}

TEST_F(StrongBranchingEvaluation, MinimisingAnInfeasibleDownBranchTakesTheObjectiveRange) {
  // Down means y <= 3 against the row's y >= 3.3, so only the up branch at 4 gives a solution.
  const zorvan::StrongBranchingResult r = evaluate(0, 3.3, 10.0, 3.3);
  EXPECT_TRUE(r.down_infeasible);
  EXPECT_EQ(r.down_value, 1e20);
  EXPECT_FALSE(r.up_infeasible);
  EXPECT_NEAR(r.up_value, 4.0, 1e-7);  // y >= 4
  expect_one_solution(4.0);
}

TEST_F(StrongBranchingEvaluation, WithSubSolveOutputEachBranchLogsItsBoundsAndValue) {
  build(1, 0.0, 3.7);
  const zvtest::ScratchDir directory;
  ASSERT_EQ(ZV_set_char_param_by_name(main.get(), "outdir", (directory.path() + "/").c_str()), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(main.get(), "mip_outsub", 1), 0);
  auto task = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
  task->node = node_at(3.7);
  task->node_lists = node_at(3.7)->list_sizes();
  task->parameters.cutting_plane_round = -1;
  // Position 7 matches the number in the log's name, zdbg_mip_7.log. The output parameters are set
  // on main before the task starts.
  bnblib::AbstractTask &raw = machine->start(std::move(task), 7);
  auto &run = static_cast<zorvan::ZorvanTask::DynamicData &>(*machine->get_task_dynamic_data(&raw));
  const double point[] = {3.7};
  EXPECT_TRUE(zorvan::strong_branching_evaluation(run, point, 0).evaluated);
  // The run is still alive with its log open, so buffered lines have to be flushed before the file
  // is read.
  run.debug_log.flush();
  const std::string log = zvtest::readAll(directory.path("zdbg_mip_7.log"));
  // Both lines show the node's own range 0 to 10, not the branch's, and print 3.7 with 17
  // significant digits.
  const size_t down =
      log.find("--- Strong branching evaluation: Down branch estimate: 0 <= x0 <= 10 (=3.7000000000000002)\n");
  const size_t up =
      log.find("--- Strong branching evaluation: Up branch estimate: 0 <= x0 <= 10 (=3.7000000000000002)\n");
  ASSERT_NE(down, std::string::npos) << log;
  ASSERT_NE(up, std::string::npos) << log;
  EXPECT_LT(down, up);
}

}  // namespace
