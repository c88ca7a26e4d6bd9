// The node cutting-plane pass: the generators it plans, the families it
// takes from the own separators, the selection of candidates, the pass's
// outcomes on a node (a next pass, no cut, the root's global candidates),
// and the cut activity read from a solved sub-problem.
#include "minlp/nodes/node_cutting_plane_pass.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <coin/CoinPackedMatrix.hpp>
#include <coin/OsiClpSolverInterface.hpp>
#include <coin/OsiRowCut.hpp>

#include "context/clone.h"
#include "context/alloc.h"
#include "context/context.h"
#include "cuts/cut_drivers.h"
#include "cuts/pool.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/subproblem_factory_fixture.h"
#include "minlp/driver/solution.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/cgl_generators.h"
#include "minlp/nodes/context_rows.h"
#include "minlp/nodes/node_task_fixture.h"
#include "minlp/nodes/solved_node_fixture.h"
#include "minlp/nodes/sub_solve_checks.h"
#include "support/model_builders.h"

namespace {

using minlptest::expect_error;
using zorvan::CglGenerator;
using minlptest::at_most;
using zorvan::Cut;
using zorvan::CutList;
using zorvan::NodeTask;

// Families 2 to 7 each have a cut type. The numbers just outside both ends of that range must
// throw instead of falling back to some type.
TEST(CuttingPlanePass, OwnSeparatorFamilies) {
  const std::map<std::int32_t, zorvan::CutType> families = {
      {2, zorvan::CUT_KNAPSACK}, {3, zorvan::CUT_ZERO_HALF}, {4, zorvan::CUT_GOMORY},
      {5, zorvan::CUT_CLIQUE},   {6, zorvan::CUT_MIXED_INTEGER_ROUNDING}, {7, zorvan::CUT_LIFT_AND_PROJECT}};
  for (const auto &[family, type] : families) EXPECT_EQ(zorvan::cut_type_of_family(family), type) << family;
  for (std::int32_t family : {0, 1, 8, 9})
    expect_error<std::runtime_error>([&] { zorvan::cut_type_of_family(family); },
                                     "Unknown cut family: '" + std::to_string(family) + "'");
}

// The plan is compared as a vector, so the order of the generators counts as well as which ones
// are in it.
TEST(CuttingPlanePass, PlannedCglGenerators) {
  const std::vector<CglGenerator> every = {CglGenerator::Clique,   CglGenerator::KnapsackCover,
                                           CglGenerator::MixedIntegerRounding2, CglGenerator::Twomir,
                                           CglGenerator::ZeroHalf, CglGenerator::FlowCover, CglGenerator::Probing};
  // Index 3 is Twomir, the one generator expected to be missing when the LP was built and does not
  // wrap the Clp model of the sub-solve.
  std::vector<CglGenerator> but_twomir = every;
  but_twomir.erase(but_twomir.begin() + 3);
  struct Case {
    const char *name;
    std::int32_t value;
    bool root, wrapped;
    std::vector<CglGenerator> plan;
  };
  const std::vector<Case> cases = {
      {"root only, at a node", 1, false, true, {}},
      {"root only, at the root", 1, true, true, every},
      {"root only, at the root of a built LP", 1, true, false, but_twomir},
      {"tree, at a node", 2, false, true, every},
      {"tree, at a node of a built LP", 2, false, false, but_twomir},
      {"off", 0, true, true, {}},
      {"automatic", -1, true, true, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    SolverOptions o{};
    // All six options take the value of the case, so a case tests what that value means (1 at the
    // root only, 2 in the tree, 0 and -1 nothing) and not how single options combine.
    o.mip_clique = o.mip_knapsack = o.mip_mir = o.mip_zerohalf = o.mip_cut_flowcover = o.mip_cut_probing = c.value;
    EXPECT_EQ(zorvan::planned_cgl_generators(o, c.root, c.wrapped), c.plan);
  }
}

// The signal is a row cut whose lower bound DBL_MAX lies above its upper bound 0, which no point
// can satisfy. Osi reports it as a ranged row with range 0 - DBL_MAX. An ordinary ranged cut, -1
// to 0 with range 1, must not be taken for it, or the pass would close a node that still has
// solutions.
TEST(CuttingPlanePass, ProbingInfeasibilitySignal) {
  OsiRowCut signal;
  signal.setLb(DBL_MAX);
  signal.setUb(0.0);
  EXPECT_EQ(signal.sense(), 'R');
  EXPECT_EQ(signal.range(), -1.7976931348623157e308);
  EXPECT_TRUE(zorvan::is_probing_infeasibility(signal));
  OsiRowCut ranged;
  ranged.setLb(-1.0);
  ranged.setUb(0.0);
  EXPECT_FALSE(zorvan::is_probing_infeasibility(ranged));
}

TEST(CutSelection, NonzeroLimitAndParallelism) {
  {
    SCOPED_TRACE("6-entry candidates, limit 10: 0 and 6 are not above it, 12 is");
    CutList sorted;
    // The three supports are disjoint, so no two candidates are parallel and only the nonzero
    // limit can turn one away.
    for (int k = 0; k < 3; ++k) sorted.push_back(at_most({6 * k, 6 * k + 1, 6 * k + 2, 6 * k + 3, 6 * k + 4, 6 * k + 5},
                                                         std::vector<double>(6, 1.0), 0.0));
    CutList cuts;
    // The limit is compared with the entries taken so far, before a candidate's own are added: 0
    // and 6 pass, 12 stops the third. The chosen cuts can therefore hold more entries than the
    // limit, here 12 against 10.
    EXPECT_EQ(zorvan::select_cuts(sorted, cuts, 10), (CutList{sorted[0], sorted[1]}));
    EXPECT_EQ(cuts, (CutList{sorted[0], sorted[1]}));
  }
  // Makes (0.95, 0.312...) a vector of length 1, so its product with (1, 0) is exactly the cosine
  // wanted.
  const double other = std::sqrt(1.0 - 0.95 * 0.95);
  struct Case {
    const char *name;
    double cosine;
    std::size_t selected;
  };
  // Parallelism keeps its sign. At 0.95 the second cut is dropped as nearly the same as the first;
  // at -0.95 it points the other way, bounds the opposite side, and both are kept.
  for (const Case &c : {Case{"parallelism 0.95", 0.95, 1}, Case{"parallelism -0.95", -0.95, 2}}) {
    SCOPED_TRACE(c.name);
    const auto first = at_most({0, 1}, {1.0, 0.0}, 0.0);
    const auto second = at_most({0, 1}, {c.cosine, other}, 0.0);
    EXPECT_NEAR(first->parallelism(*second), c.cosine, 1e-12);
    CutList cuts;
    EXPECT_EQ(zorvan::select_cuts({first, second}, cuts, 100).size(), c.selected);
    // Of two parallel candidates the one earlier in the list wins, so the order the caller sorts
    // them into decides which survives.
    EXPECT_EQ(cuts.front(), first);
  }
  {
    SCOPED_TRACE("parallel to a cut carried from an earlier pass");
    // The candidate 2 x0 + 2 x1 <= 1 is tighter than the carried x0 + x1 <= 1, but its cosine with
    // it is 1, so it is refused. Right-hand sides play no part in the comparison.
    const auto carried = at_most({0, 1}, {1.0, 1.0}, 1.0);
    CutList cuts{carried};
    EXPECT_TRUE(zorvan::select_cuts({at_most({0, 1}, {2.0, 2.0}, 1.0)}, cuts, 100).empty());
    EXPECT_EQ(cuts, CutList{carried});
  }
}

// A pass on a node of the fixture's main context, every generator and
// separator off, with a sub-context cloned from the main one at x.
class CuttingPlanePassTest : public nodetest::NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    SolverOptions &o = zc->options;
    // Switched off before the clone is made. A test that wants a generator turns it on again in
    // the main context, so cuts come only from the sources it names.
    o.mip_clique = o.mip_knapsack = o.mip_mir = o.mip_zerohalf = o.mip_cut_flowcover = o.mip_cut_probing = 0;
    o.mip_gomory = o.mip_liftproject = 0;
    zc->app_nnzJ = 10;
    // The clone is filled in steps: the context itself, then model and parameters copied from the
    // main one, then the update. Only after that is the point written to app_x, at which
    // candidates are measured for violation.
    sub = cloneSolverInstance(zc.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(copyModelAndParams(zc.get(), sub, 1, 0, 0), 0);
    ASSERT_EQ(ZV_update(sub), 0);
    const double x[] = {1.0, 1.0, 0.5};
    std::copy(x, x + 3, sub->app_x);
  }
  void TearDown() override { ZV_free(&sub); }
  // lp is empty unless a test loads a problem into it. The literal true tells the pass to treat it
  // as the wrapped model of the sub-solve.
  bool pass(NodeTask &task, CutList &cuts) {
    return task.cutting_plane_pass(record_of(task), sub, lp, true, cuts, nullptr);
  }
  // Follows the machine's own order, which is not sorted here, so tests should use it only for the
  // count or for a single waiting task.
  std::vector<NodeTask *> waiting_node_tasks() {
    std::vector<NodeTask *> tasks;
    for (auto &entry : machine->not_yet_available_tasks_)
      if (auto *task = dynamic_cast<NodeTask *>(entry.second->task.get())) tasks.push_back(task);
    return tasks;
  }
  ZV_context *sub = nullptr;
  OsiClpSolverInterface lp;
};

TEST_F(CuttingPlanePassTest, SelectingPassQueuesTheNextPass) {
  const auto node = child(root_node, 1, 0.5, 0.0, 0.0);
  NodeTask &task = started(task_on(node, 0), 3);
  // Violated by 1, while the clique cut x2 <= 1 holds at x2 = 0.5. Only the violated one may be
  // selected from the global cuts.
  const auto violated = at_most({0}, {1.0}, 0.0, zorvan::CUT_KNAPSACK);  // x0 <= 0 at x0 = 1
  const auto satisfied = at_most({2}, {1.0}, 1.0, zorvan::CUT_CLIQUE);
  cur().cuts.insert(violated);
  cur().cuts.insert(satisfied);
  // x1 - x2 is 0.5 at the point, far below 5. A carried cut stays in the list although it is not
  // violated, since the violation test is for new candidates.
  const auto carried = at_most({1, 2}, {1.0, -1.0}, 5.0);
  CutList cuts{carried};
  EXPECT_TRUE(pass(task, cuts));
  zorvan::NodeTaskDynamicData &data = record_of(task);
  // Carried cuts come first and new ones are appended. The node stores this whole list for the
  // pass, not only the additions.
  EXPECT_EQ(cuts, (CutList{carried, violated}));
  ASSERT_EQ(node->cuts_per_pass.size(), 1u);
  EXPECT_EQ(node->cuts_per_pass[0], cuts);
  // The node goes on in the task of its next pass, so this task must not count it, or one node
  // would be counted twice.
  EXPECT_FALSE(data.counts_as_node);
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_KNAPSACK].TreeAdded, 1);
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_KNAPSACK].RootAdded, 0);
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_KNAPSACK].TreeGenerated, 0);  // global cuts are not made here
  EXPECT_TRUE(data.new_global_cuts.empty());
  EXPECT_EQ(data.root_cut_passes, 0);
  const std::vector<NodeTask *> next = waiting_node_tasks();
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]->get_node_shared(), node);
  // The task ran as round 0, so its successor is round 1 on the same node and starts from the
  // sub-problem's point (1, 1, 0.5).
  EXPECT_EQ(next[0]->parameters.cutting_plane_round, 1);
  EXPECT_EQ(next[0]->multi_start_solve_id_, 0);
  ASSERT_NE(next[0]->initial_point_, nullptr);
  EXPECT_EQ(std::vector<double>(next[0]->initial_point_.get(), next[0]->initial_point_.get() + 3),
            (std::vector<double>{1.0, 1.0, 0.5}));
}

TEST_F(CuttingPlanePassTest, PassWithoutSurvivorChangesNothing) {
  const auto node = child(root_node, 1, 0.5, 0.0, 0.0);
  NodeTask &task = started(task_on(node, 0), 3);
  cur().cuts.insert(at_most({2}, {1.0}, 1.0));
  CutList cuts;
  EXPECT_FALSE(pass(task, cuts));
  EXPECT_TRUE(cuts.empty());
  EXPECT_TRUE(node->cuts_per_pass.empty());
  // With no cut selected the node stays with this task, which still counts it; nothing is queued
  // and nothing is recorded for the pass.
  EXPECT_TRUE(record_of(task).counts_as_node);
  EXPECT_TRUE(waiting_node_tasks().empty());
}

// CglProbing on 2 y0 + 2 y1 = 3 over binaries finds no integer point: the
// pass closes the node with the infinity that loses for the goal.
TEST_F(CuttingPlanePassTest, ProbingInfeasibilityClosesTheNode) {
  // A row-ordered matrix, given its two columns before the first row is appended.
  CoinPackedMatrix rows(false, 0, 0);
  rows.setDimensions(0, 2);
  CoinPackedVector row;
  row.insert(0, 2.0);
  row.insert(1, 2.0);
  rows.appendRow(row);
  // Dividing by 2 gives y0 + y1 = 1.5. The LP has solutions, such as (1, 0.5), but no binary pair
  // does, so the infeasibility can only be found through integrality.
  const double lower[] = {0.0, 0.0}, upper[] = {1.0, 1.0}, objective[] = {1.0, 1.0}, side[] = {3.0};
  lp.loadProblem(rows, lower, upper, objective, side, side);
  lp.setInteger(0);
  lp.setInteger(1);
  lp.messageHandler()->setLogLevel(0);
  // The LP is solved first because the cut generator works from its current solution.
  lp.initialSolve();
  zc->options.mip_cut_probing = 2;
  for (const int goal : {0, 1}) {
    SCOPED_TRACE(goal);
    zc->objGoal = goal;
    const auto node = child(root_node, 1, 0.5, 0.0, 0.0);
    NodeTask &task = started(task_on(node, 0), 3 + goal);
    // Selection would take this cut, so the empty list further down shows that the pass returned
    // before getting that far.
    cur().cuts.insert(at_most({0}, {1.0}, 0.0));  // violated, but the pass ends first
    CutList cuts;
    EXPECT_TRUE(pass(task, cuts));
    // When minimising, a bound of plus infinity is worse than any solution; when maximising, minus
    // infinity is.
    EXPECT_EQ(node->bound, goal == 0 ? HUGE_VAL : -HUGE_VAL);
    EXPECT_TRUE(cuts.empty());
    EXPECT_TRUE(node->cuts_per_pass.empty());
    // The signal is a message and not a cut, so it leaves the probing statistics at zero. The pass
    // still returns true with no task queued: true alone does not mean that another pass follows.
    EXPECT_EQ(record_of(task).cut_statistics[zorvan::CUT_PROBING].TreeGenerated, 0);
  }
  EXPECT_TRUE(waiting_node_tasks().empty());
}

// The host's user cuts: x0 + x1 <= 5 and x2 <= 1, both satisfied at x.
int satisfied_user_cuts(ZV_context *sub, const double *, const double *, void *calls) {
  // The user data is the test's counter, which lets it check that one pass calls the callback
  // once.
  ++*static_cast<int *>(calls);
  // Each cut is added to the sub-problem as a new row, with an upper bound and unit coefficients.
  // The pass has to read these rows back as cuts.
  for (const auto &[vars, up] : std::vector<std::pair<std::vector<int>, double>>{{{0, 1}, 5.0}, {{2}, 1.0}}) {
    int row = -1;
    EXPECT_EQ(ZV_add_cons(sub, 1, &row), 0);
    EXPECT_EQ(ZV_set_con_upbnd(sub, row, up), 0);
    for (int v : vars) EXPECT_EQ(ZV_add_con_linear_term(sub, row, v, 1.0), 0);
  }
  return 0;
}

// At x the user cuts give 2 <= 5 and 0.5 <= 1. Neither is violated, so none joins the node and the
// pass returns false, yet both are handed on as new global cuts. At the root, being made is
// enough; being selected is not needed.
TEST_F(CuttingPlanePassTest, AtTheRootEveryCandidateMadeIsAGlobalCut) {
  int calls = 0;
  ASSERT_EQ(ZV_set_mip_usercuts_callback(zc.get(), satisfied_user_cuts, &calls), 0);
  NodeTask &task = started(root_node, 0);
  cur().cuts.insert(at_most({2}, {1.0}, 1.0));  // already global: not made again
  CutList cuts;
  EXPECT_FALSE(pass(task, cuts));
  EXPECT_EQ(calls, 1);
  const zorvan::NodeTaskDynamicData &data = record_of(task);
  // The user's x2 <= 1 has the same terms and bound as the global cut inserted above and is still
  // listed, so this list is not cleared of such repeats.
  ASSERT_EQ(data.new_global_cuts.size(), 2u);
  for (const auto &cut : data.new_global_cuts) EXPECT_EQ(cut->cut_type, zorvan::CUT_USER);
  EXPECT_EQ(data.new_global_cuts[0]->variable_indices, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_USER].RootGenerated, 2);
  // The tree counters include the root: a cut made there raises both RootGenerated and
  // TreeGenerated.
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_USER].TreeGenerated, 2);
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_USER].TreeAdded, 0);
  // A root pass is counted even when it adds no cut.
  EXPECT_EQ(data.root_cut_passes, 1);
  EXPECT_TRUE(root_node->cuts_per_pass.empty());
}

// The multipliers of a solved LP's two rows, overwritten by the test, and
// the node's cuts standing for the last rows.
class CutActivityTest : public nodetest::NodeTaskTest {
 protected:
  void SetUp() override {
    NodeTaskTest::SetUp();
    // The solve is needed only to give the context a complete solution. set_multipliers then
    // replaces the two row multipliers, so the tests do not depend on the real duals.
    zvtest::buildSmallLp(solved.get());
    ASSERT_EQ(drivertest::solve_quietly(solved.get()), 0);
  }
  void set_multipliers(double first, double second) {
    solved->app_l[0] = first;
    solved->app_l[1] = second;
  }
  zvtest::ContextFixture solved;
};

TEST_F(CutActivityTest, DropsCutsWhoseMultiplierIsNotAboveOneHundredth) {
  struct Case {
    const char *name;
    double first, second;
    std::size_t kept;
  };
  // The size must be strictly above 0.01, whatever the sign: 0.01 itself is dropped and -0.5 is
  // kept. A NaN compares false with everything, so its cut goes too.
  const std::vector<Case> cases = {
      {"0.01 exactly and -0.5", 0.01, -0.5, 1},
      {"a NaN and 0.011", std::nan(""), 0.011, 1},
      {"both active", -0.02, 2.0, 2},
      {"neither", 0.0, -0.01, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_multipliers(c.first, c.second);
    const auto a = at_most({0}, {1.0}, 4.0);
    const auto b = at_most({1}, {1.0}, 6.0, zorvan::CUT_GOMORY);
    // Two cuts on two rows: a belongs to the first multiplier and b to the second.
    CutList cuts{a, b};
    const std::unique_ptr<NodeTask> task = task_on(root_node);
    task->drop_inactive_cuts(solved.get(), cuts);
    EXPECT_EQ(cuts.size(), c.kept);
    if (c.kept == 1) {
      // Checks which cut is left and not only how many, since reading the multipliers in the wrong
      // order would give the same count.
      EXPECT_EQ(cuts[0], std::fabs(c.second) > 0.01 ? b : a);
    }
  }
  // One cut stands for the last row only.
  set_multipliers(5.0, 0.0);
  // A single cut belongs to row 1, whose multiplier is 0, and is dropped. Counting rows from the
  // front would read the 5.0 of row 0 and wrongly keep it.
  CutList one{at_most({0}, {1.0}, 4.0)};
  task_on(root_node)->drop_inactive_cuts(solved.get(), one);
  EXPECT_TRUE(one.empty());
}

TEST_F(CutActivityTest, StatisticsCountCarriedAndActiveCutsAtTheRootAndBelow) {
  // With the strict limit the first cut is not active and the second is, so two carried cuts give
  // one active.
  set_multipliers(0.01, 0.4);
  const CutList cuts{at_most({0}, {1.0}, 4.0, zorvan::CUT_ZERO_HALF), at_most({1}, {1.0}, 6.0, zorvan::CUT_ZERO_HALF)};
  NodeTask &root = started(root_node, 0);
  NodeTask &below = started(child(root_node, 1, 0.5, 0.0, 0.0), 1);
  // The same solution and cuts are recorded for both tasks, so any difference in the counters
  // comes from the node being the root or not.
  for (NodeTask *task : {&root, &below}) task->record_cut_statistics(record_of(*task), solved.get(), cuts);
  const zorvan::CutStatistics &at_root = record_of(root).cut_statistics[zorvan::CUT_ZERO_HALF];
  const zorvan::CutStatistics &at_node = record_of(below).cut_statistics[zorvan::CUT_ZERO_HALF];
  // The root task fills the root and the tree counters alike, while the task below fills only the
  // tree ones. Adding the two kinds together would count root cuts twice; the relaxation counters
  // follow the same pattern.
  EXPECT_EQ(at_root.RootCarried, 2);
  EXPECT_EQ(at_root.TreeCarried, 2);
  EXPECT_EQ(at_root.RootActive, 1);
  EXPECT_EQ(at_root.TreeActive, 1);
  EXPECT_EQ(at_node.RootCarried, 0);
  EXPECT_EQ(at_node.TreeCarried, 2);
  EXPECT_EQ(at_node.RootActive, 0);
  EXPECT_EQ(at_node.TreeActive, 1);
  EXPECT_EQ(record_of(root).relaxations_at_root, 1);
  EXPECT_EQ(record_of(root).relaxations, 1);
  EXPECT_EQ(record_of(below).relaxations_at_root, 0);
  EXPECT_EQ(record_of(below).relaxations, 1);
}

}  // namespace

namespace {

using CutReferenceCheck = nodetest::NodeTaskTest;

// The reference (4, 1, 0): a cut it violates by more than 1e-6 is a fault
// shown with the cut; within 1e-6, or without a reference, nothing happens.
TEST_F(CutReferenceCheck, CutsMustKeepTheReferenceSolution) {
  NodeTask &task = started(root_node, 0);
  // The reference gives 4 + 1 = 5, which is 0.5 above the limit of 4.5. The first check passes
  // only because the machine has no reference solution yet.
  const auto cut = at_most({0, 1}, {1.0, 1.0}, 4.5);
  EXPECT_NO_THROW(zorvan::check_cut_against_reference(task, *cut));
  const double x[] = {4.0, 1.0, 0.0};
  machine->reference_solution_ =
      std::make_shared<zorvan::Solution>(zc.get(), x, nullptr, nullptr, nullptr, 1.0, 0.0, 0.0, 1.0, "DBG", 0);
  // This cut is violated by 1e-7, which the tolerance of 1e-6 lets through, so rounding in a
  // separator is not reported as a wrong cut.
  EXPECT_NO_THROW(zorvan::check_cut_against_reference(task, *at_most({0, 1}, {1.0, 1.0}, 5.0 - 1e-7)));
  std::ostringstream text;
  // The expected message uses the cut's own printed form, so a change to how cuts are printed does
  // not break this test.
  text << *cut << "\nViolation: 0.5\n";
  expect_error<std::logic_error>([&] { zorvan::check_cut_against_reference(task, *cut); }, text.str());
}

}  // namespace

namespace {

class SolvedRootPass : public minlptest::SolvedNodeTest {
 protected:
  // The root of the model built by build solved into b, every cut option 0,
  // and a node task on it.
  NodeTask &solved_root(const std::function<void(ZV_context *)> &build, factorytest::Built &b) {
    start(build, ZV_LP_ALG_DUALSIMPLEX);
    root = factorytest::child(nullptr, 0, 1);
    EXPECT_EQ(solve_node(b, root), 0);
    // The cut options are cleared after the root solve, so a test must turn its generator on
    // between this helper and the pass.
    SolverOptions &o = main->options;
    o.mip_clique = o.mip_mir = o.mip_zerohalf = o.mip_cut_flowcover = o.mip_cut_probing = o.mip_knapsack = 0;
    o.mip_gomory = o.mip_liftproject = 0;
    creator = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
    auto owned = std::make_unique<NodeTask>(*creator, root, -1, nullptr, 0);
    // The reference is taken before ownership moves to the machine, and is valid only while the
    // machine holds the task.
    NodeTask &task = *owned;
    machine->start(std::move(owned), 0);
    return task;
  }
  // The record belongs to the machine's entry for the task, so ask for it only after solved_root
  // has started the task.
  zorvan::NodeTaskDynamicData &data_of(NodeTask &task) {
    return static_cast<zorvan::NodeTaskDynamicData &>(*machine->get_task_dynamic_data(&task));
  }
  std::shared_ptr<zorvan::NodeNLPBB> root;
  std::unique_ptr<drivertest::ScriptedTask> creator;
};

// The root of max 8 x0 + 11 x1 + 6 x2 + 4 x3, 5 x0 + 7 x1 + 4 x2 + 3 x3 <= 14
// solved by the dual simplex at (1, 1, 0.5, 0): CglKnapsackCover's covers on
// the wrapped model cut that point off and keep the optimum (0, 1, 1, 1).
TEST_F(SolvedRootPass, CoversOfTheWrappedModelJoinTheNode) {
  factorytest::Built b;
  NodeTask &task = solved_root(minlptest::build_knapsack, b);
  // The value 1 means root only, which is enough here because the node is the root.
  main->options.mip_knapsack = 1;
  zorvan::NodeTaskDynamicData &data = data_of(task);
  zorvan::NodeLpRelaxation lp = task.make_lp_relaxation(b.zc);
  // The covers are to be found on the LP of the sub-solve itself, so the test stops if the
  // relaxation was built anew instead.
  ASSERT_TRUE(lp.is_sub_solve_lp_);
  // Copied before the pass, so the violations below are measured at the point that was to be cut
  // off.
  const std::vector<double> relaxed(b.zc->app_x, b.zc->app_x + 4);
  CutList cuts;
  EXPECT_TRUE(task.cutting_plane_pass(data, b.zc, *lp.solver_, lp.is_sub_solve_lp_, cuts, nullptr));
  const zorvan::CutStatistics &covers = data.cut_statistics[zorvan::CUT_KNAPSACK];
  EXPECT_GE(covers.RootGenerated, 1);
  // At the root every generated cover counts in both statistics and also becomes a new global cut.
  EXPECT_EQ(covers.TreeGenerated, covers.RootGenerated);
  EXPECT_EQ(static_cast<std::int64_t>(data.new_global_cuts.size()), covers.RootGenerated);
  ASSERT_FALSE(cuts.empty());
  // The selection may leave out generated covers, so RootAdded is compared with the length of the
  // list and not with RootGenerated.
  EXPECT_EQ(covers.RootAdded, static_cast<std::int64_t>(cuts.size()));
  const std::vector<double> optimum{0.0, 1.0, 1.0, 1.0};
  for (const auto &cut : cuts) {
    EXPECT_EQ(cut->cut_type, zorvan::CUT_KNAPSACK);
    // For example, x0, x1 and x2 together weigh 5 + 7 + 4 = 16 > 14, which gives the cover x0 + x1
    // + x2 <= 2. The relaxed point has 2.5 there and is cut off; the optimum has 2 and stays.
    EXPECT_GT(cut->violation(relaxed.data()), 1e-5) << *cut;
    EXPECT_EQ(cut->violation(optimum.data()), 0.0) << *cut;
  }
  EXPECT_EQ(root->cuts_per_pass.size(), 1u);
  EXPECT_EQ(data.root_cut_passes, 1);
}

// The own zero-half separator finds cuts at the cycle cover's root (0.5
// everywhere), but zero-half cuts come from CglZeroHalf only, which finds
// none there: the pass drops the own separator's cuts and adds nothing.
TEST_F(SolvedRootPass, OwnZeroHalfCutsAreDropped) {
  factorytest::Built b;
  NodeTask &task = solved_root([](ZV_context *zc) { zvtest::buildCycleCover5(zc); }, b);
  main->options.mip_zerohalf = 2;
  // The own separator is first run directly into a pool of its own. Without this proof that it
  // does find cuts here, the empty result of the pass would show nothing.
  CUTSpool *own = poolCreate(b.zc, nullptr, CUTS_POOL_OWN, 16);
  EXPECT_EQ(CUTSgenerateAtNode(main.get(), b.zc, 1, own, b.zc->app_x, b.zc->app_l, nullptr, 1), 0);
  // The families are copied out because the pool's arrays go with poolFree; the pool structure
  // itself is released separately after that.
  std::vector<std::int32_t> families(poolGetCutFamilies(own), poolGetCutFamilies(own) + poolGetNumCuts(own));
  poolFree(own);
  freeBytes(reinterpret_cast<void **>(&own));
  ASSERT_FALSE(families.empty());
  for (std::int32_t family : families) EXPECT_EQ(family, CUTS_FAMILY_ZERO_HALF);
  zorvan::NodeTaskDynamicData &data = data_of(task);
  zorvan::NodeLpRelaxation lp = task.make_lp_relaxation(b.zc);
  CutList cuts;
  EXPECT_FALSE(task.cutting_plane_pass(data, b.zc, *lp.solver_, lp.is_sub_solve_lp_, cuts, nullptr));
  // The dropped cuts must not reach the statistics either: they count as never generated, though
  // the pass itself still counts as a root pass.
  EXPECT_EQ(data.cut_statistics[zorvan::CUT_ZERO_HALF].TreeGenerated, 0);
  EXPECT_TRUE(cuts.empty());
  EXPECT_EQ(data.root_cut_passes, 1);
}

}  // namespace
