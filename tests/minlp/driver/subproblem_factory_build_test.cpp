// build_context on a hand-made tree: the model source, the decisions and
// bound changes down the path, the lazy constraints, the cut round, the
// reduced-cost bounds, the saved types, the problem class, the fixed
// options, the time limit and the callbacks, read back from the clone; and
// every failure frees the clone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "linalg/timers.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/driver/subproblem_factory.h"
#include "minlp/driver/subproblem_factory_fixture.h"
#include "minlp/expect_error.h"

namespace {

using factorytest::Built;
using factorytest::child;
using factorytest::cut;
using zorvan::BoundChange;
using zorvan::CutList;
using zorvan::NodeNLPBB;

int int_param(ZV_context *zc, int id) {
  int value = -99;
  EXPECT_EQ(ZV_get_int_param(zc, id, &value), 0) << id;
  return value;
}

double double_param(ZV_context *zc, int id) {
  double value = -99.0;
  EXPECT_EQ(ZV_get_double_param(zc, id, &value), 0) << id;
  return value;
}

// The upper bounds of a list of cuts.
std::vector<double> uppers(const CutList &cuts) {
  std::vector<double> values;
  for (const auto &c : cuts) values.push_back(c->upper_bound);
  return values;
}

// The main context's solve began `seconds` ago.
void solve_started_ago(ZV_context *zc, double seconds) {
  const TimeValue now = wallClockNow();
  const auto whole = static_cast<int64_t>(seconds);
  auto micro = static_cast<int32_t>((seconds - static_cast<double>(whole)) * 1e6);
  TimeValue start{now.sec - whole, now.usec - micro};
  if (start.usec < 0) {
    start.usec += 1000000;
    start.sec -= 1;
  }
  zc->timers->wallStart[TIMER_SLOT_MIP_SOLVE] = start;
}

int host_newpoint(ZV_context *, const double *, const double *, void *) { return 0; }

// A root that stores its sub-problem (told apart from the main context by
// its row bound 25), a child and a grandchild, each with decisions, bound
// changes, cut passes and reduced-cost bounds.
class FactoryBuild : public factorytest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    ZV_context *m = main.get();
    for (const auto &[id, value] : std::vector<std::pair<int, int>>{{ZV_PARAM_MIP_NODE_LPALG, ZV_LP_ALG_DUALSIMPLEX},
                                                                    {ZV_PARAM_MIP_ROOT_LPALG, ZV_LP_ALG_PRIMALSIMPLEX},
                                                                    {ZV_PARAM_MIP_NODE_NLPALG, ZV_ALG_ACT_CG},
                                                                    {ZV_PARAM_MIP_ROOT_NLPALG, ZV_ALG_BAR_CG},
                                                                    {ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM},
                                                                    {ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10},
                                                                    {ZV_PARAM_CG_MAXIT, 77}}) {
      ASSERT_EQ(ZV_set_int_param(m, id, value), 0) << id;
    }
    ASSERT_EQ(ZV_set_double_param(m, ZV_PARAM_MAXTIME, 100.0), 0);
    ASSERT_EQ(ZV_set_double_param(m, ZV_PARAM_MIP_INTEGERTOL, 1e-5), 0);
    ASSERT_EQ(ZV_set_char_param(m, ZV_PARAM_INITPTFILE, "start.txt"), 0);
    ASSERT_EQ(ZV_set_newpt_callback(m, host_newpoint, nullptr), 0);
    machine->parameters_.sub_solve_ms_threads = 3;

    root = child(nullptr, 0, 0);
    root->stored_context = factorytest::stored_copy(m);
    ASSERT_EQ(ZV_set_con_upbnd(root->stored_context, 0, 25.0), 0);
    root->add_rc_bounds({}, {{2, 6.0}});
    root->add_cut_pass({cut(101)});
    root->add_cut_pass({cut(102)});

    son = child(root, -20, 5);
    son->add_bound_changes({{2, -3.0}}, {{0, 4.0}});
    son->add_rc_bounds({{0, -8.0}}, {});
    son->add_cut_pass({cut(111)});

    grandson = child(son, 2, 4);
    grandson->add_bound_changes({}, {{2, 8.0}});
    grandson->add_cut_pass({cut(121)});
    grandson->add_cut_pass({cut(122)});
    grandson->add_rc_bounds({{0, 2.0}, {0, 1.0}}, {{2, 7.0}});

    starting().lazy_constraints.insert(cut(91, zorvan::CUT_LAZY_CONSTRAINT));
  }

  zorvan::ZorvanTask::DynamicData &lazy_record(std::shared_ptr<NodeNLPBB> node, zorvan::Counter round) {
    zorvan::ZorvanTask::DynamicData &d = record(std::move(node), round);
    d.lazy_constraints.push_back(cut(92, zorvan::CUT_LAZY_CONSTRAINT));
    return d;
  }

  std::shared_ptr<NodeNLPBB> root, son, grandson;
};

TEST_F(FactoryBuild, GrandchildGetsTheChainedNodeAndTheSubSolveSettings) {
  zorvan::ZorvanTask::DynamicData &d = lazy_record(grandson, 1);
  // Appends made after the task was created are not its to read.
  grandson->add_bound_changes({{2, 5.0}}, {{2, 5.0}});
  grandson->add_cut_pass({cut(123)});
  CutList applied{cut(1)};
  Built b;
  zorvan::build_context(b.zc, d, {nullptr, &applied, -1});
  ASSERT_NE(b.zc, nullptr);
  ZV_context *m = main.get();
  // Decisions and bound changes of son, then of grandson; reduced-cost
  // bounds of grandson, son and root where they tighten.
  EXPECT_EQ(lower_bounds(b.zc), (std::vector<double>{2.0, m->app_xLoBnds[1], -3.0}));
  EXPECT_EQ(upper_bounds(b.zc), (std::vector<double>{4.0, m->app_xUpBnds[1], 6.0}));
  // The stored row, the lazy constraints of the time stamp and of the run,
  // then the task's round.
  EXPECT_EQ(row_upper_bounds(b.zc), (std::vector<double>{25.0, 91.0, 92.0, 122.0}));
  EXPECT_EQ(uppers(applied), (std::vector<double>{1.0, 122.0}));
  ASSERT_NE(b.zc->app_xTypeSaved, nullptr);
  EXPECT_EQ(std::vector<int>(b.zc->app_xTypeSaved, b.zc->app_xTypeSaved + 3), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(std::vector<int>(b.zc->app_xType, b.zc->app_xType + 3), (std::vector<int>{1, 2, 0}));
  // Problem class of a linear node.
  EXPECT_EQ(b.zc->cloneKind, CLONE_NODE_SUBPROBLEM);
  EXPECT_EQ(b.zc->isNodeSubproblem, 1);
  EXPECT_EQ(b.zc->isMipRootSubproblem, 0);
  EXPECT_EQ(b.zc->lpSubproblem, 1);
  EXPECT_EQ(b.zc->linearMipNode, 1);
  EXPECT_EQ(b.zc->subproblemMode, 2);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_LP_ALGORITHM), ZV_LP_ALG_DUALSIMPLEX);
  // The fixed options.
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_MULTISTART), ZV_MULTISTART_NO);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_BAR_REFINEMENT), ZV_BAR_REFINEMENT_YES);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_BAR_MAXCROSSIT), 5);
  EXPECT_EQ(double_param(b.zc, ZV_PARAM_FTOL), 1e-8);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_CG_MAXIT), 10);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_OUT_JSONINFO), ZV_OUT_JSONINFO_NO);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_OUT_CSVINFO), ZV_OUT_CSVINFO_NO);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_NEWPOINT), ZV_NEWPOINT_NONE);
  EXPECT_EQ(b.zc->options.initptfile, nullptr);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_MIP_NUMTHREADS), 1);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_MS_NUMTHREADS), 3);
  EXPECT_EQ(b.zc->feasScaleSet, 1);
  EXPECT_EQ(b.zc->feasErrorScale, 4.0);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_OUTLEV), ZV_OUTLEV_ITER_10);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_PRESOLVEOP_SUBSTITUTION), ZV_PRESOLVEOP_SUBSTITUTION_NONE);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_DEBUG), ZV_DEBUG_NONE);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_MIP_OUTSUB), ZV_MIP_OUTSUB_NONE);
  // A simplex-solved linear clone reports through Clp events only.
  EXPECT_EQ(b.zc->lpEngineHook, zorvan::task_lp_engine_hook);
  EXPECT_EQ(b.zc->lpEngineHookUserParams, &d);
  EXPECT_EQ(b.zc->newptCallback, nullptr);
  EXPECT_EQ(b.zc->newptUserParams, nullptr);
  EXPECT_EQ(b.zc->putsCallback, zorvan::task_output_callback);
  EXPECT_EQ(b.zc->putsUserParams, &d);
}

TEST_F(FactoryBuild, RoundMinusOneTakesTheFathersLastRound) {
  {
    SCOPED_TRACE("a root has no father: no round");
    Built b;
    zorvan::build_context(b.zc, lazy_record(root, -1), {});
    EXPECT_EQ(row_upper_bounds(b.zc), (std::vector<double>{25.0, 91.0, 92.0}));
    EXPECT_EQ(upper_bounds(b.zc)[2], 6.0);  // the root's own reduced-cost bound
  }
  {
    SCOPED_TRACE("a child: the father's last round");
    Built b;
    CutList applied;
    zorvan::build_context(b.zc, lazy_record(son, -1), {nullptr, &applied, -1});
    EXPECT_EQ(row_upper_bounds(b.zc), (std::vector<double>{25.0, 91.0, 92.0, 102.0}));
    EXPECT_EQ(uppers(applied), (std::vector<double>{102.0}));
  }
}

// The root keeps the sub-problem of its first pass; the bounds its later
// passes deduce live in its lists and must reach its own next passes and
// every descendant.
TEST_F(FactoryBuild, BoundChangesOfTheNodeKeepingTheStoredSubProblemApply) {
  root->add_bound_changes({{2, -5.0}}, {{1, 0.0}});
  for (const auto &[node, round] :
       std::vector<std::pair<std::shared_ptr<NodeNLPBB>, zorvan::Counter>>{{root, 1}, {son, -1}, {grandson, 0}}) {
    SCOPED_TRACE(node->get_string_id());
    Built b;
    zorvan::build_context(b.zc, lazy_record(node, round), {});
    ASSERT_NE(b.zc, nullptr);
    EXPECT_EQ(upper_bounds(b.zc)[1], 0.0);
  }
  Built b;
  zorvan::build_context(b.zc, lazy_record(root, 1), {});
  EXPECT_EQ(lower_bounds(b.zc)[2], -5.0);
}

TEST_F(FactoryBuild, WithoutANodeEveryLazyCutAndTheRootSettings) {
  Built b;
  zorvan::build_context(b.zc, lazy_record(nullptr, -2), {});
  // The main context's model, its bounds untouched by any node.
  EXPECT_EQ(row_upper_bounds(b.zc), (std::vector<double>{30.0, 91.0, 92.0}));
  EXPECT_EQ(upper_bounds(b.zc), (std::vector<double>{20.0, main->app_xUpBnds[1], 20.0}));
  EXPECT_EQ(b.zc->isMipRootSubproblem, 1);
  EXPECT_EQ(b.zc->subproblemMode, 0);
  EXPECT_EQ(double_param(b.zc, ZV_PARAM_FTOL), 1e-15);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_LP_ALGORITHM), ZV_LP_ALG_PRIMALSIMPLEX);
  EXPECT_EQ(b.zc->lpEngineHook, zorvan::task_lp_engine_hook);
  EXPECT_EQ(b.zc->newptCallback, nullptr);
  // A main context that is itself a sub-problem gets no root settings.
  ASSERT_EQ(ZV_set_var_types_all(main.get(), std::vector<int>{1, 2, 0}.data()), 0);
  allocInts(main.get(), &main->app_xTypeSaved, 3);
  Built nested;
  zorvan::build_context(nested.zc, lazy_record(nullptr, -2), {});
  EXPECT_EQ(nested.zc->isMipRootSubproblem, 0);
  EXPECT_EQ(double_param(nested.zc, ZV_PARAM_FTOL), 1e-8);
  EXPECT_EQ(int_param(nested.zc, ZV_PARAM_LP_ALGORITHM), ZV_LP_ALG_PRIMALSIMPLEX);
}

TEST_F(FactoryBuild, RootRelaxationComesFromTheMainContext) {
  auto fresh = child(nullptr, 0, 0);
  Built b;
  zorvan::build_context(b.zc, record(fresh, -1), {});
  EXPECT_EQ(row_upper_bounds(b.zc), (std::vector<double>{30.0, 91.0}));
  EXPECT_EQ(b.zc->isMipRootSubproblem, 1);
  EXPECT_EQ(b.zc->subproblemMode, 0);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_LP_ALGORITHM), ZV_LP_ALG_PRIMALSIMPLEX);
}

// A reduced-cost bound that does not tighten makes no setter call. The
// stored sub-problem keeps tight bounds inside its bounds, as a presolve
// leaves them; a setter call would overwrite them.
TEST_F(FactoryBuild, ReducedCostBoundsChangeTheCloneOnlyWhenTheyTighten) {
  struct Case {
    const char *name;
    BoundChange lower, upper;
    bool set_lower, set_upper;
  };
  for (const Case &c : std::vector<Case>{{"equal bounds", {2, -20.0}, {0, 20.0}, false, false},
                                         {"looser bounds", {2, -30.0}, {0, 25.0}, false, false},
                                         {"a tighter lower bound", {2, -19.0}, {0, 20.0}, true, false},
                                         {"a tighter upper bound", {2, -20.0}, {0, 19.5}, false, true}}) {
    SCOPED_TRACE(c.name);
    // A root without cut passes and reduced-cost bounds, and a child without
    // a decision: only the child's reduced-cost bounds may change the copy.
    auto bare = child(nullptr, 0, 0);
    bare->stored_context = factorytest::stored_copy(main.get());
    bare->stored_context->app_xLoTight[2] = -10.0;
    bare->stored_context->app_xUpTight[0] = 10.0;
    auto plain = child(bare, 0, 0);
    plain->branching_decision.reset();
    plain->add_rc_bounds({c.lower}, {c.upper});
    starting().lazy_constraints.clear();
    Built b;
    zorvan::build_context(b.zc, record(plain, -1), {});
    EXPECT_EQ(lower_bounds(b.zc)[2], std::max(-20.0, c.lower.second));
    EXPECT_EQ(upper_bounds(b.zc)[0], std::min(20.0, c.upper.second));
    EXPECT_EQ(b.zc->app_xLoTight[2], c.set_lower ? c.lower.second : -10.0);
    EXPECT_EQ(b.zc->app_xUpTight[0], c.set_upper ? c.upper.second : 10.0);
  }
}

TEST_F(FactoryBuild, NonlinearNodeGetsTheNodeAlgorithmIntegerTolerancesAndTheNewPointRoutine) {
  main->pre_isLinear = 0;
  zorvan::ZorvanTask::DynamicData &d = record(grandson, 0);
  Built b;
  zorvan::build_context(b.zc, d, {});
  EXPECT_EQ(b.zc->lpSubproblem, 0);
  EXPECT_EQ(b.zc->linearMipNode, 0);
  EXPECT_EQ(b.zc->subproblemMode, 0);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_NLP_ALGORITHM), ZV_ALG_ACT_CG);
  EXPECT_EQ(int_param(b.zc, ZV_PARAM_BAR_MAXCROSSIT), 1);
  ASSERT_NE(b.zc->app_xFeasTols, nullptr);
  EXPECT_EQ(b.zc->app_xFeasTols[0], 1e-5);
  EXPECT_EQ(b.zc->app_xFeasTols[1], 1e-5);
  EXPECT_NE(b.zc->app_xFeasTols[2], 1e-5);
  EXPECT_EQ(b.zc->newptCallback, zorvan::task_newpoint_callback);
  EXPECT_EQ(b.zc->newptUserParams, &d);
  EXPECT_EQ(b.zc->lpEngineHook, nullptr);
  // Without a node the root algorithm.
  Built top;
  zorvan::build_context(top.zc, record(nullptr, -2), {});
  EXPECT_EQ(int_param(top.zc, ZV_PARAM_NLP_ALGORITHM), ZV_ALG_BAR_CG);
}

TEST_F(FactoryBuild, LinearNodeSolvedByBarrierGetsTheNewPointRoutine) {
  ASSERT_EQ(ZV_set_int_param(main.get(), ZV_PARAM_MIP_NODE_LPALG, ZV_LP_ALG_BARRIER), 0);
  zorvan::ZorvanTask::DynamicData &d = record(grandson, 0);
  Built b;
  zorvan::build_context(b.zc, d, {});
  EXPECT_EQ(b.zc->newptCallback, zorvan::task_newpoint_callback);
  EXPECT_EQ(b.zc->lpEngineHook, nullptr);
}

TEST_F(FactoryBuild, TimeLimitIsWhatIsLeftOfTheSolveCappedByTheSubSolveLimit) {
  struct Case {
    double maxtime, mip_maxtime, sub_maxtime, elapsed, expected;
  };
  for (const Case &c : std::vector<Case>{{100, 1e8, 30, 90, 10},
                                         {100, 1e8, 30, 10, 30},
                                         {100, 1e8, 0, 90, 10},  // 0: no sub-solve limit
                                         {100, 1e8, 30, 100.5, 0.001},
                                         {1e8, 20, 1e8, 15, 5},  // the MIP limit counts too
                                         {1e8, 1e8, 1e8, 0, 1e8}}) {
    SCOPED_TRACE(testing::Message() << c.maxtime << " " << c.mip_maxtime << " " << c.sub_maxtime << " " << c.elapsed);
    ZV_context *m = main.get();
    ASSERT_EQ(ZV_set_double_param(m, ZV_PARAM_MAXTIME, c.maxtime), 0);
    ASSERT_EQ(ZV_set_double_param(m, ZV_PARAM_MIP_MAXTIMEREAL, c.mip_maxtime), 0);
    ASSERT_EQ(ZV_set_double_param(m, ZV_PARAM_MIP_SUB_MAXTIME, c.sub_maxtime), 0);
    // The clone's limit shrinks by the wall time this takes (seconds under a
    // sanitizer on a loaded machine), so that time widens the lower end.
    const auto before = std::chrono::steady_clock::now();
    solve_started_ago(m, c.elapsed);
    Built b;
    zorvan::build_context(b.zc, record(nullptr, -2), {});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    const double limit = double_param(b.zc, ZV_PARAM_MAXTIME);
    EXPECT_LE(limit, c.expected + 1e-9);
    EXPECT_GE(limit, std::max(0.001, c.expected - took - 0.05));
  }
}

// Every failure leaves no clone behind (the sanitizer build finds a leak).
TEST_F(FactoryBuild, FailuresFreeTheCloneAndNullTheResult) {
  auto five = child(root, 0, 0);
  five->branching_decision.reset();
  for (int k = 0; k < 5; ++k) five->add_cut_pass({cut(200 + k)});
  zorvan::ZorvanTask::DynamicData &round_five = record(five, 5);
  auto orphan = child(child(nullptr, 0, 0), -20, 5);  // no ancestor stores a sub-problem
  auto misplaced = child(root, 0, 0);  // a decision on a variable the model lacks
  misplaced->branching_decision = std::make_unique<zorvan::BranchingDecisionVariable>(7, 0.5, 0, 1, 1.0);
  auto bad_index = child(root, -20, 5);
  bad_index->add_rc_bounds({{7, 1.0}}, {});
  auto run = [](zorvan::ZorvanTask::DynamicData &d) {
    return [&d] {
      ZV_context *out = reinterpret_cast<ZV_context *>(&d);  // any non-null value
      try {
        zorvan::build_context(out, d, {});
      } catch (...) {
        EXPECT_EQ(out, nullptr);
        throw;
      }
    };
  };
  minlptest::expect_error<std::logic_error>(
      run(round_five), round_five.task->get_name() + ": cutting_plane_round 5 >= (Counter)node->cuts.size() 5.");
  minlptest::expect_error<std::runtime_error>(run(record(grandson, -2)),
                                              "'build_context': 'parameters.cutting_plane_round' must be set");
  minlptest::expect_error<std::logic_error>(run(record(orphan, 0)),
                                            "'build_context': no ancestor of node '(0,-20,5)' holds a stored "
                                            "sub-problem.");
  minlptest::expect_error<std::out_of_range>(run(record(misplaced, -1)), "Variable index '7' out of range [03].");
  minlptest::expect_error<std::runtime_error>(run(record(bad_index, -1)),
                                              "Failed to apply reduced cost fixing (ZV_set_var_lobnd)");
  main->feasScaleSet = 0;
  minlptest::expect_error<std::logic_error>(run(record(grandson, 1)),
                                            "build_context: zorvan_context_orig->bHaveSetFeasScale is FALSE.");
}

// Out of memory anywhere in the build: the clone is freed and the result
// null; with enough memory the same build succeeds.
TEST_F(FactoryBuild, OutOfMemoryAnywhereFreesTheClone) {
  zorvan::ZorvanTask::DynamicData &d = lazy_record(grandson, 1);
  bool built = false;
  for (long allowed = 0; allowed < 5000 && !built; ++allowed) {
    ZV_context *out = reinterpret_cast<ZV_context *>(&d);
    try {
      const zvtest::ForcedAllocationFailure failure(allowed);
      zorvan::build_context(out, d, {});
      built = true;
    } catch (const ZvFatalError &error) {
      EXPECT_EQ(error.code, -503);
    } catch (const std::exception &) {
      // A builder that ran out of memory reports its call.
    }
    if (built) {
      ZV_free(&out);
    } else {
      EXPECT_EQ(out, nullptr) << allowed;
    }
  }
  EXPECT_TRUE(built);
}

}  // namespace
