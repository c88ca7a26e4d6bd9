// The pieces of the improvement heuristics below their tasks: which tasks a
// new best solution starts, the local-branching row around a point (its
// bounds, move variables and the distance it measures, solved on small
// integer models) and the random half that mutation fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/heuristics/improvement_tasks.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/local_branching_row.h"
#include "minlp/heuristics/local_branching_task.h"
#include "minlp/heuristics/mutation_task.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "minlp/heuristics/sub_mip_models.h"
#include "minlp/search/search_models.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using drivertest::ScriptedTask;

constexpr int kInt = ZVL_VARTYPE_INTEGER;
constexpr int kBin = ZVL_VARTYPE_BINARY;
constexpr int kCont = ZVL_VARTYPE_CONTINUOUS;
constexpr zorvan::Counter kNeighbourhood = 10;

// The kinds and names of the tasks create_improvement_tasks makes under a
// stand-in root task of a machine on P1 with that mip_heuristic_lns.
std::vector<std::string> improvement_tasks(int lns) {
  zvtest::ContextFixture main;
  heuristictest::load_p1(main.get());
  heuristictest::prepare_main_context(main.get());
  main->options.mip_heuristic_lns = lns;
  const double point[] = {0, 1, 1, 1};
  const auto solution = zorvan::make_solution_at_point(main.get(), point, "TEST");
  std::vector<std::string> made;
  zvtest::OutputCapture out(main.get());
  const drivertest::RootTaskSlot root([&](ScriptedTask &task) {
    for (const auto &t : zorvan::create_improvement_tasks(task, solution)) {
      const auto *heuristic = dynamic_cast<const zorvan::HeuristicTask *>(t.get());
      ASSERT_NE(heuristic, nullptr);
      const bool local = dynamic_cast<const zorvan::LocalBranchingTask *>(t.get()) != nullptr;
      const auto *mutation = dynamic_cast<const zorvan::MutationTask *>(t.get());
      EXPECT_EQ(heuristic->get_node(), nullptr);
      EXPECT_EQ(heuristic->parameters.cutting_plane_round, local ? 0 : -1);
      if (mutation != nullptr) {
        EXPECT_EQ(mutation->solution_, solution);
      }
      made.push_back(std::string(local ? "LB " : "MUT ") + heuristic->get_name().substr(task.get_name().size()));
    }
  });
  zorvan::MachineGlobalData machine(main.get(), drivertest::parameters(1, 1));
  EXPECT_EQ(machine.run(), 0);
  return made;
}

TEST(ImprovementTasks, TheLnsBitsChooseLocalBranchingThenMutation) {
  const struct {
    int lns;
    std::vector<std::string> tasks;
  } cases[] = {
      {12, {"LB _localbranching", "MUT _mutation"}},
      {4, {"LB _localbranching"}},
      {8, {"MUT _mutation"}},
      {3, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.lns);
    EXPECT_EQ(improvement_tasks(c.lns), c.tasks);
  }
}

// Variables of the given types and bounds, the objective c . x for the
// goal, prepared as a solve leaves the model.
void build(ZV_context *zc, const std::vector<int> &types, const std::vector<double> &lower,
           const std::vector<double> &upper, const std::vector<double> &objective = {}, int goal = 0) {
  zvtest::variables(zc, lower, upper, {});
  ASSERT_EQ(ZV_set_var_types_all(zc, types.data()), 0);
  for (size_t j = 0; j < objective.size(); ++j)
    ASSERT_EQ(ZV_add_obj_linear_term(zc, static_cast<int>(j), objective[j]), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, goal), 0);
  heuristictest::prepare_main_context(zc);
}

struct RowShape {
  int variables, rows;
  double lower, upper;
};

// The row added around point to a copy of P1.
RowShape p1_row(std::vector<double> point) {
  zvtest::ContextFixture main, sub;
  heuristictest::load_p1(main.get());
  heuristictest::prepare_main_context(main.get());
  heuristictest::load_p1(sub.get());
  heuristictest::prepare_main_context(sub.get());
  const int row = zorvan::add_local_branching_row(main.get(), sub.get(), point, kNeighbourhood, true);
  EXPECT_EQ(point.size(), 4u);
  return {sub->app_n, sub->app_m, sub->app_cLoBnds[row], sub->app_cUpBnds[row]};
}

// Binaries at their bounds: one row, no variable; each binary at 1 lowers
// both bounds by one, so all four there give [1 - 4, 10 - 4].
TEST(LocalBranchingRow, BinariesAtTheirBoundsAddOneRowAndNoVariable) {
  const RowShape two = p1_row({1, 1, 0, 0});
  EXPECT_EQ(two.variables, 4);
  EXPECT_EQ(two.rows, 2);
  EXPECT_EQ(two.lower, -1.0);
  EXPECT_EQ(two.upper, 8.0);
  const RowShape all = p1_row({1, 1, 1, 1});
  EXPECT_EQ(all.lower, -3.0);
  EXPECT_EQ(all.upper, 6.0);
}

// y in [0, 9] at 4.5: moves u in [0, 4.5] up and v in [0, 4.5] down, the
// row y - u + v = 4.5, and two zeros after the point; the continuous
// variable stays out.
TEST(LocalBranchingRow, AnInteriorIntegerAddsTwoMoveVariablesAndOneEqualityRow) {
  zvtest::ContextFixture main, sub;
  build(main.get(), {kInt, kCont, kBin}, {0, 0, 0}, {9, 9, 1});
  build(sub.get(), {kInt, kCont, kBin}, {0, 0, 0}, {9, 9, 1});
  std::vector<double> point = {4.5, 3.0, 1.0};
  const int row = zorvan::add_local_branching_row(main.get(), sub.get(), point, kNeighbourhood, true);
  EXPECT_EQ(point, (std::vector<double>{4.5, 3.0, 1.0, 0.0, 0.0}));
  ASSERT_EQ(sub->app_n, 5);
  ASSERT_EQ(sub->app_m, 2);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(sub->app_cLoBnds[0], 0.0);  // the binary at 1
  EXPECT_EQ(sub->app_cUpBnds[0], 9.0);
  EXPECT_EQ(sub->app_cLoBnds[1], 4.5);
  EXPECT_EQ(sub->app_cUpBnds[1], 4.5);
  for (const int move : {3, 4}) {
    EXPECT_EQ(sub->app_xLoBnds[move], 0.0);
    EXPECT_EQ(sub->app_xUpBnds[move], 4.5);
  }
  // Without general integers only the binary counts.
  zvtest::ContextFixture binaries_only;
  build(binaries_only.get(), {kInt, kCont, kBin}, {0, 0, 0}, {9, 9, 1});
  std::vector<double> again = {4.5, 3.0, 1.0};
  zorvan::add_local_branching_row(main.get(), binaries_only.get(), again, kNeighbourhood, false);
  EXPECT_EQ(binaries_only->app_n, 3);
  EXPECT_EQ(binaries_only->app_m, 1);
}

// The sub-problem with the row around point, solved by the branch and
// bound; its objective (NaN when it ends without a point).
double best_in_neighbourhood(const std::vector<int> &types, const std::vector<double> &lower,
                             const std::vector<double> &upper, const std::vector<double> &objective, int goal,
                             std::vector<double> point) {
  zvtest::ContextFixture main, sub;
  build(main.get(), types, lower, upper, objective, goal);
  build(sub.get(), types, lower, upper, objective, goal);
  zorvan::add_local_branching_row(main.get(), sub.get(), point, kNeighbourhood, true);
  searchtest::switch_search_helpers_off(sub.get());
  const searchtest::SearchResult r = searchtest::solve(sub.get());
  return r.rc == 0 ? r.objective : std::nan("");
}

// The row measures the distance of a general integer from the point, also
// when its lower bound is not 0: y in [2, 6] weighs 1/4, so one unit of
// distance is the whole range: from 2 the nearest point is 6, from 6 it is 2
// (measured from 0 instead, 2 would reach 4 and 6 nothing). An integer fixed in the sub-problem stays
// out of the row, so the binary beside it must move.
TEST(LocalBranchingRow, ItMeasuresTheDistanceFromThePointAndLeavesFixedIntegersOut) {
  EXPECT_NEAR(best_in_neighbourhood({kInt}, {2}, {6}, {1}, 0, {2}), 6.0, 1e-9);
  EXPECT_NEAR(best_in_neighbourhood({kInt}, {2}, {6}, {1}, 1, {6}), 2.0, 1e-9);
  EXPECT_NEAR(best_in_neighbourhood({kInt, kBin}, {3, 0}, {3, 1}, {1, -1}, 1, {3, 1}), 3.0, 1e-9);
}

// Forty integers in [0, 9] at 2.5 or 3.5 (halves to even: 2 and 4) and one
// continuous variable; the fixed ones after a draw seeded with seed.
std::vector<int> mutated(std::uint64_t seed) {
  zvtest::ContextFixture zc;
  std::vector<int> types(40, kInt);
  types.push_back(kCont);
  std::vector<double> point;
  for (int j = 0; j < 40; ++j) point.push_back(j % 2 == 0 ? 2.5 : 3.5);
  point.push_back(1.5);
  build(zc.get(), types, std::vector<double>(41, 0.0), std::vector<double>(41, 9.0));
  zorvan::fix_random_half(zc.get(), zc.get(), point.data(), seed);
  std::vector<int> fixed;
  for (int j = 0; j < 41; ++j) {
    if (zc->app_xLoBnds[j] == 0.0 && zc->app_xUpBnds[j] == 9.0) continue;
    EXPECT_LT(j, 40) << "the continuous variable stays free";
    EXPECT_EQ(zc->app_xLoBnds[j], zc->app_xUpBnds[j]);
    EXPECT_EQ(zc->app_xLoBnds[j], j % 2 == 0 ? 2.0 : 4.0);
    fixed.push_back(j);
  }
  return fixed;
}

TEST(MutationNeighbourhood, ThePositionSeedsTheFixedHalf) {
  const std::vector<int> first = mutated(7);
  EXPECT_EQ(mutated(7), first);
  EXPECT_NE(mutated(8), first);
  EXPECT_GE(first.size(), 8u);
  EXPECT_LE(first.size(), 32u);
}

}  // namespace
