// RENS, RINS and diving below the node road: the neighbourhoods written into
// a sub-problem's bounds, the cutoff from the best known solution, and the
// tasks run under a hand-made root task on M3 and P1, each publishing one
// call and the solution of its mixed-integer sub-search.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/initial_task.h"
#include "minlp/driver/task_factories.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/expect_error.h"
#include "minlp/heuristics/diving_task.h"
#include "minlp/heuristics/lns_neighbourhoods.h"
#include "minlp/heuristics/local_branching_task.h"
#include "minlp/heuristics/mutation_task.h"
#include "minlp/heuristics/repair_task.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "minlp/heuristics/rens_task.h"
#include "minlp/heuristics/rins_task.h"
#include "minlp/heuristics/sub_mip.h"
#include "minlp/heuristics/sub_mip_models.h"
#include "bnblib/harness/toy_machine.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using drivertest::ScriptedTask;

constexpr int kInt = ZVL_VARTYPE_INTEGER;
constexpr int kCont = ZVL_VARTYPE_CONTINUOUS;

// Variables of the given types in [0, 9] (updated), at x.
void build(ZV_context *zc, const std::vector<int> &types, const std::vector<double> &x) {
  for (size_t j = 0; j < types.size(); ++j) {
    int index = -1;
    ASSERT_EQ(ZV_add_var(zc, &index), 0);
    ASSERT_EQ(ZV_set_var_type(zc, index, types[j]), 0);
    ASSERT_EQ(ZV_set_var_lobnd(zc, index, 0.0), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, index, 9.0), 0);
  }
  heuristictest::prepare_main_context(zc);
  std::copy(x.begin(), x.end(), zc->app_x);
}

std::vector<std::pair<double, double>> bounds(ZV_context *zc) {
  std::vector<std::pair<double, double>> out;
  for (int j = 0; j < zc->app_n; ++j) out.emplace_back(zc->app_xLoBnds[j], zc->app_xUpBnds[j]);
  return out;
}

using Bounds = std::vector<std::pair<double, double>>;

TEST(LnsNeighbourhoods, RensFixesValuesWithinOneHundredthOfAnInteger) {
  zvtest::ContextFixture zc;
  build(zc.get(), {kInt, kInt, kInt, kInt, kCont}, {});
  zc->app_xLoBnds[3] = 4.0;  // a bound the fixing keeps to
  const double point[] = {3.0099, 2.98, 0.995, 3.995, 5.0};
  zorvan::fix_near_integral_values(zc.get(), zc.get(), point);
  EXPECT_EQ(bounds(zc.get()), (Bounds{{3, 3}, {0, 9}, {1, 1}, {4, 4}, {0, 9}}));
}

TEST(LnsNeighbourhoods, RinsFixesNearIntegralValuesOnWhichTheIncumbentAgrees) {
  zvtest::ContextFixture zc;
  // Halves to even: 2.5 rounds to 2 and 3.5 to 4.
  build(zc.get(), {kInt, kInt, kInt, kInt, kCont}, {2.004, 3.996, 2.996, 5.3, 1.0});
  const double incumbent[] = {2.5, 3.5, 2.5, 5.0, 1.0};
  zorvan::fix_agreeing_values(zc.get(), zc.get(), incumbent);
  EXPECT_EQ(bounds(zc.get()), (Bounds{{2, 2}, {4, 4}, {0, 9}, {0, 9}, {0, 9}}));
}

class SubMipCutoff : public testing::Test {
 protected:
  void SetUp() override {
    heuristictest::load_p1(main.get());
    heuristictest::prepare_main_context(main.get());
  }
  std::shared_ptr<zorvan::Solution> at(std::vector<double> x) {
    return zorvan::make_solution_at_point(main.get(), x.data(), "TEST");
  }
  zvtest::ContextFixture main;
};

TEST_F(SubMipCutoff, OnlyAFeasibleBestSetsItAndATighterCutoffStays) {
  const auto feasible = at({1, 1, 0, 0});    // 19
  const auto infeasible = at({1, 1, 1, 0});  // 25, over the capacity
  ASSERT_TRUE(feasible->feasible);
  ASSERT_FALSE(infeasible->feasible);
  const double unset = main->options.mip_cutoff;
  struct Case {
    const char *name;
    int goal;
    double cutoff;
    const zorvan::Solution *best;
    double expected;
  } cases[] = {
      {"empty pool", 1, unset, nullptr, unset},
      {"an infeasible MIP start first", 1, unset, infeasible.get(), unset},
      {"no cutoff yet", 1, unset, feasible.get(), 19.0},
      {"maximise, a tighter user cutoff", 1, 20.0, feasible.get(), 20.0},
      {"maximise, a worse user cutoff", 1, 15.0, feasible.get(), 19.0},
      {"minimise, a tighter user cutoff", 0, 15.0, feasible.get(), 15.0},
      {"minimise, a worse user cutoff", 0, 20.0, feasible.get(), 19.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    main->objGoal = c.goal;
    main->options.mip_cutoff = c.cutoff;
    zorvan::set_sub_mip_cutoff(main.get(), c.best, "RENS");
    EXPECT_EQ(main->options.mip_cutoff, c.expected);
  }
}

TEST_F(SubMipCutoff, ASubSearchLeavesTheHostsTraceAloneAndOpensNoNeighbourhoodOfItsOwn) {
  zvtest::ContextFixture sub;
  heuristictest::load_p1(sub.get());
  ASSERT_EQ(ZV_set_int_param_by_name(sub.get(), "mip_debug", 1), 0);
  main->options.mip_node_nlpalg = 2;
  zorvan::set_sub_mip_common_options(sub.get(), main.get());
  EXPECT_EQ(sub->options.mip_debug, 0);
  EXPECT_EQ(sub->options.mip_heuristic_lns, 0);
  EXPECT_EQ(sub->options.mip_root_nlpalg, 2);
}

// What one heuristic task left in the last time stamp.
struct TaskOutcome {
  zorvan::HeuristicStatistics statistics;
  double best = 0.0;
  std::string origin;
  std::vector<double> x;
  size_t lazy_constraints = 0;
};

// A stand-in root task that starts the task made by make (with the main context at
// the relaxation point) and the outcome of the run on threads workers.
template <typename Make>
TaskOutcome run_task(ZV_context *main, const std::vector<double> &point, zorvan::HeuristicIndex row, Make make,
                     int threads = 1) {
  std::copy(point.begin(), point.end(), main->app_x);
  zvtest::OutputCapture out(main);
  const drivertest::RootTaskSlot root([main, make](ScriptedTask &task) {
    // The sub-search's own machine starts with the real root task.
    zorvan::TaskFactories factories = zorvan::installed_task_factories();
    factories.root_task = zorvan::make_initial_task;
    zorvan::install_task_factories(factories);
    task.add_task(make(task, main));
  });
  const bnbtest::OpenMpTeam team(threads);
  zorvan::MachineGlobalData machine(main, drivertest::parameters(threads, 4));
  EXPECT_EQ(machine.run(), 0);
  const auto &last = static_cast<const zorvan::TimeStampData &>(machine.get_current_time_stamp_data());
  TaskOutcome o;
  o.statistics = last.heuristic_statistics[row];
  if (const zorvan::Solution *best = zorvan::best_of(*last.solution_pool_)) {
    o.best = best->objective;
    o.origin = best->origin;
    o.x = best->x;
  }
  o.lazy_constraints = last.lazy_constraints.size();
  return o;
}

class SubMipTasks : public testing::Test {
 protected:
  void prepare(void (*load)(ZV_context *)) {
    load(main.get());
    heuristictest::prepare_main_context(main.get());
  }
  zvtest::ContextFixture main;
};

TEST_F(SubMipTasks, RensFixesEveryBinaryOfM3AndFindsItsOptimum) {
  prepare(heuristictest::load_m3);
  const TaskOutcome o =
      run_task(main.get(), {1, 1, 0.995, 0}, zorvan::HEURISTIC_RENS,
               [](ScriptedTask &t, ZV_context *zc) { return std::make_unique<zorvan::RensTask>(t, nullptr, -1, zc); });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_NEAR(o.best, 24.96, 1e-6);
  EXPECT_EQ(o.origin, "RENS");
}

TEST_F(SubMipTasks, RinsFixesWhereTheIncumbentAgreesAndBranchesOnTheRest) {
  prepare(heuristictest::load_m3);
  const double incumbent[] = {1, 1, 0, 0};
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const TaskOutcome o = run_task(
        main.get(), {1, 1, 0.995, 0}, zorvan::HEURISTIC_RINS,
        [&incumbent](ScriptedTask &t, ZV_context *zc) {
          return std::make_unique<zorvan::RinsTask>(t, nullptr, -1, zc, incumbent);
        },
        threads);
    EXPECT_EQ(o.statistics.calls, 1);
    EXPECT_NEAR(o.best, 24.96, 1e-6);
    EXPECT_EQ(o.origin, "RINS");
  }
}

TEST_F(SubMipTasks, AFractionalDiveStopsAtItsRootsRoundedPoint) {
  prepare(heuristictest::load_p1);
  const TaskOutcome o = run_task(main.get(), {1, 1, 0.5, 0}, zorvan::HEURISTIC_FRACTIONAL_DIVING,
                                 [](ScriptedTask &t, ZV_context *zc) {
                                   return std::make_unique<zorvan::DivingTask>(t, nullptr, -1, zc, 4, nullptr);
                                 });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_NEAR(o.best, 19.0, 1e-9);
  EXPECT_EQ(o.origin, "FDIV");
}

// With the user's cutoff at the rounded point's 19, a dive must improve on
// it: the guided dive, its sub-search carrying the guide point, reaches
// the optimum 21.
TEST_F(SubMipTasks, AGuidedDiveImprovesOnTheUsersCutoff) {
  prepare(heuristictest::load_p1);
  ASSERT_EQ(ZV_set_double_param_by_name(main.get(), "mip_cutoff", 19.0), 0);
  const double guide[] = {0, 1, 1, 1};
  const TaskOutcome o = run_task(main.get(), {1, 1, 0.5, 0}, zorvan::HEURISTIC_GUIDED_DIVING,
                                 [&guide](ScriptedTask &t, ZV_context *zc) {
                                   return std::make_unique<zorvan::DivingTask>(t, nullptr, -1, zc, 7, guide);
                                 });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_EQ(o.statistics.successes, 1);
  EXPECT_NEAR(o.best, 21.0, 1e-9);
  EXPECT_EQ(o.origin, "GDIV");
}

// x1 + x2 <= 1, appended when the point breaks it.
int at_most_one_of_x1_x2(ZV_context *sub, const double *x, const double *, void *calls) {
  ++*static_cast<int *>(calls);
  if (x[0] + x[1] <= 1.0 + 1e-6) return 0;
  int row = -1;
  EXPECT_EQ(ZV_add_con(sub, &row), 0);
  EXPECT_EQ(ZV_set_con_upbnd(sub, row, 1.0), 0);
  zvtest::linearRow(sub, row, {0, 1}, {1.0, 1.0});
  return 0;
}

// The dive's rounded point (1, 1, 0, 0) breaks the host's lazy constraint:
// the whole sub-search runs again with the cut and ends at a point that
// keeps it.
TEST_F(SubMipTasks, ALazyRejectionOfTheDivesPointRunsTheSubSearchAgain) {
  prepare(heuristictest::load_p1);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(main.get(), at_most_one_of_x1_x2, &calls), 0);
  const TaskOutcome o = run_task(main.get(), {1, 1, 0.5, 0}, zorvan::HEURISTIC_FRACTIONAL_DIVING,
                                 [](ScriptedTask &t, ZV_context *zc) {
                                   return std::make_unique<zorvan::DivingTask>(t, nullptr, -1, zc, 4, nullptr);
                                 });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_EQ(o.origin, "FDIV");
  EXPECT_LE(o.x[0] + o.x[1], 1.0 + 1e-6);
  EXPECT_GE(o.lazy_constraints, 1u);
  EXPECT_GE(calls, 2);
}

// Always finds the point violated: appends the row x0 <= 1.
int always_violated(ZV_context *sub, const double *, const double *, void *calls) {
  ++*static_cast<int *>(calls);
  int row = -1;
  EXPECT_EQ(ZV_add_con(sub, &row), 0);
  EXPECT_EQ(ZV_set_con_upbnd(sub, row, 1.0), 0);
  zvtest::linearRow(sub, row, {0}, {1.0});
  return 0;
}

// A sub-search without an incumbent holds no solution to check: the task
// ends after one sub-solve instead of appending rows without end.
TEST_F(SubMipTasks, ASubSearchWithoutIncumbentSkipsTheLazyCheck) {
  prepare(heuristictest::load_p1);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(main.get(), always_violated, &calls), 0);
  // Every binary fixed at 1: over the capacity.
  const TaskOutcome o = run_task(main.get(), {1, 1, 1, 1}, zorvan::HEURISTIC_RENS, [](ScriptedTask &t, ZV_context *zc) {
    return std::make_unique<zorvan::RensTask>(t, nullptr, -1, zc);
  });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_EQ(o.statistics.successes, 0);
  EXPECT_EQ(o.origin, "");
  EXPECT_EQ(calls, 0);
}

// x2 + x3 <= 1, appended when the point breaks it.
int at_most_one_of_x2_x3(ZV_context *sub, const double *x, const double *, void *calls) {
  ++*static_cast<int *>(calls);
  if (x[1] + x[2] <= 1.0 + 1e-6) return 0;
  int row = -1;
  EXPECT_EQ(ZV_add_con(sub, &row), 0);
  EXPECT_EQ(ZV_set_con_upbnd(sub, row, 1.0), 0);
  zvtest::linearRow(sub, row, {1, 2}, {1.0, 1.0});
  return 0;
}

// Local branching around (1, 0, 1, 1) (18) first reaches P1's optimum
// (0, 1, 1, 1), which the host's lazy constraint rejects; the pass built
// anew with the cut and the distance row ends at (1, 1, 0, 0), 19.
TEST_F(SubMipTasks, LocalBranchingRebuildsItsRowWhenALazyConstraintRejectsItsPoint) {
  prepare(heuristictest::load_p1);
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(main.get(), at_most_one_of_x2_x3, &calls), 0);
  const double around[] = {1, 0, 1, 1};
  const TaskOutcome o = run_task(main.get(), {1, 0, 1, 1}, zorvan::HEURISTIC_LOCAL_BRANCHING,
                                 [&around](ScriptedTask &t, ZV_context *) {
                                   return std::make_unique<zorvan::LocalBranchingTask>(t, nullptr, 0, around);
                                 });
  EXPECT_EQ(o.statistics.calls, 1);
  EXPECT_EQ(o.origin, "LB");
  EXPECT_NEAR(o.best, 19.0, 1e-9);
  EXPECT_EQ(o.x, (std::vector<double>{1, 1, 0, 0}));
  EXPECT_GE(o.lazy_constraints, 1u);
}

// Mutation of M3's optimum: whatever half is fixed, the free rest reaches
// 24.96 again, on four workers too.
TEST_F(SubMipTasks, MutationSolvesTheFreeHalfAroundASolution) {
  prepare(heuristictest::load_m3);
  const double optimum[] = {1, 1, 1, 0.02};
  const auto solution = zorvan::make_solution_at_point(main.get(), optimum, "TEST");
  ASSERT_TRUE(solution->feasible);
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const TaskOutcome o = run_task(
        main.get(), {1, 1, 1, 0.02}, zorvan::HEURISTIC_MUTATION,
        [&solution](ScriptedTask &t, ZV_context *) { return std::make_unique<zorvan::MutationTask>(t, solution); },
        threads);
    EXPECT_EQ(o.statistics.calls, 1);
    EXPECT_EQ(o.origin, "MUT");
    EXPECT_NEAR(o.best, 24.96, 1e-6);
  }
}

// max y + b,  y <= 2.5,  y integer in [0, 4], b binary.
void load_integer_beside_binary(ZV_context *zc) { heuristictest::load_integer_beside_binary(zc, {1, 0}, 2.5, 4.0); }

// Around (2, 0), y strictly inside its bounds gets two move variables in
// the sub-problem; the solution found, b flipped, holds the host's two
// values only.
TEST_F(SubMipTasks, ALocalBranchingSolutionLeavesTheMoveVariablesBehind) {
  prepare(load_integer_beside_binary);
  const double around[] = {2, 0};
  const TaskOutcome o = run_task(main.get(), {2, 0}, zorvan::HEURISTIC_LOCAL_BRANCHING,
                                 [&around](ScriptedTask &t, ZV_context *) {
                                   return std::make_unique<zorvan::LocalBranchingTask>(t, nullptr, 0, around);
                                 });
  EXPECT_EQ(o.origin, "LB");
  EXPECT_NEAR(o.best, 3.0, 1e-9);
  EXPECT_EQ(o.x, (std::vector<double>{2, 1}));
}

// M3's fractional start (0.9, 1, 0), z = 0 repaired to (1, 1, 0), 19, with
// lns 12: with an empty pool the repaired point starts local branching and
// mutation; with the optimum 24.96 already in the pool it starts none.
TEST_F(SubMipTasks, ARepairedPointStartsTheImprovementSearchesOnlyWhenItIsBetter) {
  prepare(heuristictest::load_m3);
  main->options.mip_heuristic_lns = 12;
  const double start[] = {0.9, 1, 0, 0};
  const double optimum[] = {1, 1, 1, 0.02};
  for (const bool known : {false, true}) {
    SCOPED_TRACE(known);
    const TaskOutcome o = run_task(main.get(), {0.9, 1, 0, 0}, zorvan::HEURISTIC_LOCAL_BRANCHING,
                                   [&](ScriptedTask &t, ZV_context *zc) {
                                     if (known) {
                                       const auto best = zorvan::make_solution_at_point(zc, optimum, "TEST");
                                       t.get_machine().update_targeted_time_stamp_data(
                                           &t, [&best](bnblib::AbstractTimeStampData &d) {
                                             static_cast<zorvan::TimeStampData &>(d).solution_pool_->insert(best);
                                           });
                                     }
                                     return std::make_unique<zorvan::RepairTask>(t, start);
                                   });
    EXPECT_EQ(o.statistics.calls, known ? 0 : 1);
    if (known) {
      EXPECT_EQ(o.origin, "TEST");
    }
  }
}

}  // namespace
