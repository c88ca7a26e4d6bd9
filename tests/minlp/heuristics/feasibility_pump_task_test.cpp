// The feasibility pump in machine runs on hand-made nodes: M1 needs two
// passes and a flip, M2 is feasible at its first fixed solve; models
// without integer points cycle (stopped below the root and without a node,
// perturbed in vain at the root) or, with many variables to perturb, run
// to the pass limit.
#include "minlp/heuristics/feasibility_pump_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minlp/heuristics/node_pass_fixture.h"
#include "minlp/heuristics/pump_run.h"
#include "support/model_builders.h"

namespace {

using heuristictest::PumpOutcome;
using heuristictest::run_pump;

// count integer variables in [0, 10], each with its own row x_j = 0.4 (no
// integer point) and the objective sum x.
void rows_at_four_tenths(ZV_context *zc, int count) {
  drivertest::add_typed_variables(zc, std::vector<int>(static_cast<std::size_t>(count), ZVL_VARTYPE_INTEGER), 0.0,
                                  10.0);
  for (int j = 0; j < count; ++j) {
    int row = -1;
    ASSERT_EQ(ZV_add_con(zc, &row), 0);
    ASSERT_EQ(ZV_set_con_lobnd(zc, row, 0.4), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, row, 0.4), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc, row, j, 1.0), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, 1.0), 0);
  }
  heuristictest::prepare_main_context(zc);
}

// The progress lines of the log, in order.
std::vector<std::string> progress_lines(const std::string &log) {
  std::vector<std::string> lines;
  for (std::string::size_type at = log.find("--- Feasibility pump"); at != std::string::npos;
       at = log.find("--- Feasibility pump", at + 1))
    lines.push_back(log.substr(at, log.find('\n', at) - at));
  return lines;
}

std::string line(int pass, const char *event) {
  return "--- Feasibility pump iteration " + std::to_string(pass) + " -- " + event;
}

class FeasibilityPump : public ::testing::Test {
 protected:
  PumpOutcome pump(std::shared_ptr<zorvan::NodeNLPBB> node, const std::vector<double> &point) {
    zvtest::OutputCapture out(zc.get());
    return run_pump(zc.get(), std::move(node), point);
  }
  std::shared_ptr<zorvan::NodeNLPBB> root() { return heuristictest::root_node(zc.get(), false); }

  zvtest::ContextFixture zc;
};

// From the relaxation (0.26, 0.98) both distance points (0.25, 1) round to
// (0, 1); the second pass flips x0 and the third fixed solve gives (1, 1).
TEST_F(FeasibilityPump, M1NeedsTwoPassesAndAFlip) {
  zvtest::buildBinaryNearestAboveLine(zc.get(), 1.5);
  heuristictest::prepare_main_context(zc.get());
  const PumpOutcome o = pump(root(), {0.26, 0.98});
  EXPECT_EQ(o.iterations, 2);
  ASSERT_EQ(o.solutions.size(), 1u);
  EXPECT_EQ(o.solutions[0]->origin, "FP");
  EXPECT_NEAR(o.solutions[0]->objective, 0.82, 1e-9);
  EXPECT_NEAR(o.solutions[0]->x[0], 1.0, 1e-9);
  EXPECT_NEAR(o.solutions[0]->x[1], 1.0, 1e-9);
  EXPECT_EQ(o.extra,
            "{\"RESTART_ID\": 1, \"SOLUTION_VALUE\": \"0.820000\", \"TYPE\": \"HEURISTIC\", \"NAME\": "
            "\"FEASIBILITY_PUMP\", \"NUMBER_OF_ITERATIONS\": 2}");
  EXPECT_EQ(o.name.substr(o.name.size() - 9), "_feaspump");
  EXPECT_EQ(progress_lines(o.log),
            (std::vector<std::string>{line(0, "Fixed solve"), line(0, "Continuous solve"), line(1, "Fixed solve"),
                                      line(1, "Continuous solve"), line(2, "Fixed solve"),
                                      line(2, "Integer solution found")}));
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_EQ(o.statistics.successes, 1);
}

// M2's relaxation (0.75, 1) rounds to (1, 1): feasible at once.
TEST_F(FeasibilityPump, AFeasibleRoundingEndsInTheFirstFixedSolve) {
  zvtest::buildBinaryNearestAboveLine(zc.get(), 2.5);
  heuristictest::prepare_main_context(zc.get());
  const PumpOutcome o = pump(root(), {0.75, 1.0});
  EXPECT_EQ(o.iterations, 0);
  ASSERT_EQ(o.solutions.size(), 1u);
  EXPECT_NEAR(o.solutions[0]->objective, 0.82, 1e-9);
  EXPECT_NE(o.extra.find("\"SOLUTION_VALUE\": \"0.820000\""), std::string::npos) << o.extra;
  EXPECT_EQ(o.extra.substr(o.extra.size() - 26), "\"NUMBER_OF_ITERATIONS\": 0}");
  EXPECT_EQ(progress_lines(o.log), (std::vector<std::string>{line(0, "Fixed solve"), line(0, "Integer solution found")}));
}

// x = 0.4 has no integer point: the distance point 0.4 rounds to 0, the
// second pass flips to 1, the third rounds back to 0, a repeat. Below the
// root and without a node the pump stops there; at the root the
// perturbations only swap 0 and 1, and after 100 attempts it gives up.
TEST_F(FeasibilityPump, ARepeatedPointStopsOrIsPerturbedAtTheRoot) {
  rows_at_four_tenths(zc.get(), 1);
  struct Case {
    const char *where;
    std::shared_ptr<zorvan::NodeNLPBB> node;
    const char *event;
  };
  const auto top = heuristictest::root_node(zc.get(), true);
  const Case cases[] = {
      {"root", root(), "Could not generate a new non-cycling integer point, stopping"},
      {"child", heuristictest::child_node(top, 0, 5), "Cycle detected, stopping"},
      {"no node", nullptr, "Cycle detected, stopping"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    const PumpOutcome o = pump(c.node, {0.4});
    EXPECT_EQ(o.iterations, 2);
    EXPECT_TRUE(o.solutions.empty());
    const std::vector<std::string> lines = progress_lines(o.log);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.back(), line(2, c.event));
    EXPECT_NE(o.extra.find("\"SOLUTION_VALUE\": \"inf\""), std::string::npos);
    EXPECT_EQ(o.statistics.calls, 1);
    EXPECT_EQ(o.statistics.successes, 0);
  }
}

// Twenty such variables give the perturbations enough new points: the pump
// runs its 100 passes and finds nothing, the same way in two runs.
TEST_F(FeasibilityPump, APumpWithoutFeasibleFixingStopsAfterOneHundredPasses) {
  rows_at_four_tenths(zc.get(), 20);
  const std::vector<double> start(20, 0.4);
  const PumpOutcome first = pump(root(), start);
  EXPECT_EQ(first.iterations, 100);
  EXPECT_TRUE(first.solutions.empty());
  const std::vector<std::string> lines = progress_lines(first.log);
  ASSERT_EQ(lines.size(), 200u);
  EXPECT_EQ(lines.back(), line(99, "Continuous solve"));
  EXPECT_EQ(progress_lines(pump(root(), start).log), lines);
}

// Without a node (as the repair task makes it) the solution is "RFP".
TEST_F(FeasibilityPump, APumpWithoutNodeTagsItsSolutionRfp) {
  zvtest::buildBinaryNearestAboveLine(zc.get(), 1.5);
  heuristictest::prepare_main_context(zc.get());
  const PumpOutcome o = pump(nullptr, {0.26, 0.98});
  EXPECT_EQ(o.iterations, 2);
  ASSERT_EQ(o.solutions.size(), 1u);
  EXPECT_EQ(o.solutions[0]->origin, "RFP");
}

}  // namespace
