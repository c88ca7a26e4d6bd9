// Dichotomic rounding in machine runs from hand-made relaxation points: the
// presolve test of each direction, the bisection that decides equal
// roundings without a sub-solve, and the solutions of the two ends.
#include "minlp/heuristics/dichotomic_rounding_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "minlp/driver/solution.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "support/model_builders.h"

namespace {

constexpr int kUp = 0;
constexpr int kDown = 1;

// What the task's run record held when it ended.
struct Outcome {
  std::int64_t sub_solves = -1;
  std::vector<std::shared_ptr<zorvan::Solution>> solutions;
  std::string name;
  std::string extra;
};

class ObservedRounding : public zorvan::DichotomicRoundingTask {
 public:
  ObservedRounding(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, ZV_context *solved,
                   int direction, Outcome &outcome)
      : bnblib::AbstractTask(creator.get_machine()),
        DichotomicRoundingTask(creator, std::move(node), 0, solved, direction),
        outcome_(outcome) {}

  void run_task() override {
    DichotomicRoundingTask::run_task();
    DynamicData &data = dynamic_data();
    outcome_.sub_solves = data.nlp_statistics.nlp_solves;
    for (const auto &s : data.solutions) outcome_.solutions.push_back(std::static_pointer_cast<zorvan::Solution>(s));
    outcome_.name = get_name();
    outcome_.extra = get_extra(data);
  }

 private:
  Outcome &outcome_;
};

class DichotomicRounding : public ::testing::Test {
 protected:
  // One integer x in [0, 10] with x >= 2.5 and the objective x.
  void build_above_two_and_a_half() {
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_INTEGER}, 0.0, 10.0);
    int row = -1;
    ASSERT_EQ(ZV_add_con(zc.get(), &row), 0);
    ASSERT_EQ(ZV_set_con_lobnd(zc.get(), row, 2.5), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc.get(), row, 0, 1.0), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 1.0), 0);
    heuristictest::prepare_main_context(zc.get());
  }

  // The task of direction at the root, from the relaxation replaced by point.
  Outcome run(int direction, const std::vector<double> &point) {
    Outcome outcome;
    zvtest::OutputCapture out(zc.get());
    auto node = heuristictest::root_node(zc.get(), false);
    node->add_cut_pass({});
    heuristictest::run_pass(zc.get(), node, -1, [&](drivertest::ScriptedTask &task, auto &data) {
      zorvan::OwnedContext sub;
      heuristictest::solve_relaxation(data, sub, point);
      task.add_task(std::make_unique<ObservedRounding>(task, node, sub.context, direction, outcome));
    });
    return outcome;
  }

  zvtest::ContextFixture zc;
};

// Up from 2.3: R(0) = 3 is feasible, R(0.5) = 2 is not; every midpoint
// rounds like one of the ends, so the bisection runs to the end of double
// precision with no further sub-solve.
TEST_F(DichotomicRounding, EqualRoundingsNeedNoSubSolve) {
  build_above_two_and_a_half();
  const Outcome o = run(kUp, {2.3});
  EXPECT_EQ(o.sub_solves, 2);
  ASSERT_EQ(o.solutions.size(), 1u);
  EXPECT_EQ(o.solutions[0]->x, std::vector<double>{3.0});
  EXPECT_EQ(o.solutions[0]->origin, "DURD");
  EXPECT_EQ(o.name, "1_root_0_dichotomic_up_rounding");
  EXPECT_EQ(o.extra,
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"3.000000\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"DURD\"}");
}

// Down from 2.3: R(0) = 2 is infeasible and ends the task.
TEST_F(DichotomicRounding, AnInfeasibleFirstRoundingEndsAfterOneSubSolve) {
  build_above_two_and_a_half();
  const Outcome o = run(kDown, {2.3});
  EXPECT_EQ(o.sub_solves, 1);
  EXPECT_TRUE(o.solutions.empty());
  EXPECT_EQ(o.name, "1_root_0_dichotomic_down_rounding");
  EXPECT_NE(o.extra.find("\"SOLUTION_VALUE\": \"inf\", \"TYPE\": \"HEURISTIC\", \"NAME\": \"DDRD\"}"),
            std::string::npos);
}

// P11 down from (2.1, 1.4): R(0) and R(0.5) are both (2, 1), the optimum;
// each feasible end gives a solution.
TEST_F(DichotomicRounding, AFeasibleNearestRoundingGivesTwoSolutions) {
  zvtest::buildP11(zc.get());
  heuristictest::prepare_main_context(zc.get());
  const Outcome o = run(kDown, {});
  EXPECT_EQ(o.sub_solves, 2);
  ASSERT_EQ(o.solutions.size(), 2u);
  for (const auto &s : o.solutions) {
    EXPECT_EQ(s->origin, "DDRD");
    EXPECT_NEAR(s->objective, 0.65, 1e-9);
  }
}

// Presolve proves P11's all-up rounding (3, 2) infeasible, not the
// all-down one (2, 1).
TEST_F(DichotomicRounding, ThePresolveTestRefusesOnlyAnInfeasibleDirection) {
  zvtest::buildP11(zc.get());
  heuristictest::prepare_main_context(zc.get());
  std::vector<bool> answers;
  zvtest::OutputCapture out(zc.get());
  heuristictest::run_pass(zc.get(), heuristictest::root_node(zc.get(), false), -1,
                          [&](drivertest::ScriptedTask &, auto &data) {
                            zorvan::OwnedContext sub;
                            heuristictest::solve_relaxation(data, sub);
                            for (const int direction : {kUp, kDown})
                              answers.push_back(zorvan::DichotomicRoundingTask::test_rounding(data, sub.context,
                                                                                             direction));
                          });
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

}  // namespace
