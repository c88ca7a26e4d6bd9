// The standard branch and bound (mip_method 4) through ZV_solve on small
// models with known optima: results and getters, the branching and
// selection rules, the limits with their codes, the node callback's stop
// and the same search with any thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "classic_fixtures.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/solve_results.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using Options = std::vector<std::pair<const char *, int>>;
using Build = std::function<zvtest::KnownMipModel(ZV_context *)>;

// Holds what a test reads after the solve, copied out because the context ends with solve(). The
// incumbent getters' return codes are kept as data, since a run may rightly end without an
// incumbent.
struct MipRun {
  int rc = 0;
  std::string log;
  double f = 0.0;
  std::vector<double> x;
  int incObjRc = 0, incXRc = 0;
  double incObj = 0.0;
  std::vector<double> incX;
  double bound = 0.0, absGap = 0.0, relGap = 0.0;
  int nodes = 0, solves = 0;
};

// The builder, keeping its model's optimum in *opt.
Build keeping(zvtest::KnownMipModel (*builder)(ZV_context *), zvtest::KnownModel *opt) {
  // The optimum is written only when solve() calls the builder, so *opt must outlive that call and
  // holds the model's values only afterwards.
  return [builder, opt](ZV_context *zc) {
    zvtest::KnownMipModel m = builder(zc);
    *opt = m.optimum;
    return m;
  };
}

// These wrappers provide the plain one-argument signature that keeping's function pointer needs.
zvtest::KnownMipModel miqp(ZV_context *zc) { return zvtest::buildCallbackMiqp(zc); }
zvtest::KnownMipModel knapsack(ZV_context *zc) { return zvtest::buildCallbackKnapsack(zc); }

int collect(const char *line, void *self) {
  *static_cast<std::string *>(self) += line;
  return 0;
}

// Heuristics and cuts off, rule 1, start 0.5 each, unless options say otherwise.
const Options kBase = {{"mip_method", 4},        {"mip_branchrule", 1},
                       {"mip_cutting_plane", 0}, {"mip_heuristic_strategy", 0},
                       {"mip_rounding", 0},      {"mip_outlevel", 1}};

// Builds the model in a fresh context, applies the options and the start point, solves, and reads
// everything back. Nothing is expected of ZV_solve's code here, because several tests want a limit
// or a stop.
MipRun solve(const Build &build, const Options &options, double start = 0.5, const Options &base = kBase,
             const std::function<void(ZV_context *)> &extra = nullptr) {
  zvtest::ContextFixture zc;
  const zvtest::KnownMipModel model = build(zc.get());
  MipRun r;
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), collect, &r.log), 0);
  // The base list goes first so that a test's own options override it: mip_cutting_plane 1
  // replaces the base's 0.
  for (const Options *list : {&base, &options}) {
    for (const auto &[name, value] : *list) EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), name, value), 0) << name;
  }
  int n = 0;
  EXPECT_EQ(ZV_get_number_vars(zc.get(), &n), 0);
  // Each variable gets the same start. 0.5 is fractional, while 0.0 is integral.
  const std::vector<double> x0(static_cast<size_t>(n), start);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc.get(), x0.data()), 0);
  // Runs last before the solve, so it can set what the integer option list cannot carry, such as
  // callbacks, paths and real-valued limits.
  if (extra) extra(zc.get());
  r.rc = ZV_solve(zc.get());
  r.x = zvtest::primalValues(zc.get());
  (void)ZV_get_obj_value(zc.get(), &r.f);
  // The getter writes into the caller's buffer, so it needs room for n values before the call.
  r.incX.assign(static_cast<size_t>(n), 0.0);
  r.incObjRc = ZV_get_mip_incumbent_obj(zc.get(), &r.incObj);
  r.incXRc = ZV_get_mip_incumbent_x(zc.get(), r.incX.data());
  EXPECT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &r.bound), 0);
  EXPECT_EQ(ZV_get_mip_abs_gap(zc.get(), &r.absGap), 0);
  EXPECT_EQ(ZV_get_mip_rel_gap(zc.get(), &r.relGap), 0);
  r.nodes = ZVL_get_mip_num_nodes(zc.get());
  r.solves = ZVL_get_mip_num_solves(zc.get());
  return r;
}

void expectOptimal(const MipRun &r, const zvtest::KnownModel &opt, double tol = 1e-6) {
  // A failed ASSERT leaves only this helper; the calling test goes on to its next combination.
  ASSERT_EQ(r.rc, 0) << r.log;
  EXPECT_NEAR(r.f, opt.f, tol);
  ASSERT_EQ(r.x.size(), opt.x.size());
  for (size_t j = 0; j < opt.x.size(); ++j) EXPECT_NEAR(r.x[j], opt.x[j], tol) << j;
  // The bound is held to 1e-6 whatever tol is, so a looser tol relaxes only the objective and the
  // point.
  EXPECT_NEAR(r.bound, opt.f, 1e-6) << r.log;
  EXPECT_LE(r.relGap, 1e-4);
}

// Reads the node count from the log: it finds the label, then the next equals sign, and atoi skips
// the blanks after it, so "= 7" gives 7. A missing label or sign gives -1, which cannot match a
// real count.
int reportedNodes(const std::string &log) {
  const size_t at = log.find("# of nodes processed");
  const size_t eq = at != std::string::npos ? log.find('=', at) : std::string::npos;
  return eq != std::string::npos ? std::atoi(log.c_str() + eq + 1) : -1;
}

TEST(StandardBBSolve, KnapsackWithAndWithoutCuts) {
  for (const int cuts : {1, 0}) {
    SCOPED_TRACE(cuts);
    zvtest::KnownModel opt;
    const MipRun r = solve(keeping(knapsack, &opt), {{"mip_cutting_plane", cuts}});
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_NEAR(r.f, 9.0, 1e-6);
    EXPECT_EQ(r.incObjRc, 0);
    EXPECT_NEAR(r.incObj, 9.0, 1e-6);
    EXPECT_EQ(r.incXRc, 0);
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(r.x[j], opt.x[j], 1e-6) << j;
      EXPECT_NEAR(r.incX[j], opt.x[j], 1e-6) << j;
    }
    // The knapsack is maximised, so its relaxation bound approaches 9 from above and may stop
    // slightly over it within the gap tolerance.
    EXPECT_GE(r.bound, 9.0 - 1e-6);
    EXPECT_LE(r.relGap, 1e-4);
    // The reported gap must agree with the reported bound: a bound of 9.0005 has to come with a
    // gap of 0.0005.
    EXPECT_DOUBLE_EQ(r.absGap, std::fabs(9.0 - r.bound));
    EXPECT_GE(r.nodes, 1);
    // The getter and the printed summary must give the same node count.
    EXPECT_EQ(r.nodes, reportedNodes(r.log)) << r.log;
    EXPECT_GE(r.solves, r.nodes);
    EXPECT_NE(r.log.find("EXIT: Optimal solution found"), std::string::npos) << r.log;
  }
}

TEST(StandardBBSolve, MiqpUnderEachBranchingAndSelectionRule) {
  // Rule 4 splits at the reference values in three; the root's bound is the
  // middle child's 0.25. Rule 2 with pseudoinit 2 strong-branches first.
  const Options rules[] = {{{"mip_branchrule", 1}},
                           {{"mip_branchrule", 2}, {"mip_pseudoinit", 1}},
                           {{"mip_branchrule", 2}, {"mip_pseudoinit", 2}},
                           {{"mip_branchrule", 3}},
                           {{"mip_branchrule", 4}}};
  // Five rule settings times three selection rules make 15 searches, which must all reach the same
  // optimum.
  for (const Options &rule : rules) {
    for (const int select : {1, 2, 3}) {
      // Only the settings of rule 2 have a second entry, so the size is checked before rule[1] is
      // read.
      const std::string init = rule.size() > 1 ? ", pseudoinit " + std::to_string(rule[1].second) : "";
      SCOPED_TRACE("rule " + std::to_string(rule[0].second) + init + ", select " + std::to_string(select));
      Options options = rule;
      options.emplace_back("mip_selectrule", select);
      zvtest::KnownModel opt;
      // expectOptimal takes opt by reference and reads it in its body, after solve() has filled
      // it, so the order in which the two arguments are evaluated does not matter.
      expectOptimal(solve(keeping(miqp, &opt), options), opt);
    }
  }
}

TEST(StandardBBSolve, KnapsackUnderPseudoCostAndStrongBranching) {
  for (const int rule : {2, 3}) {
    SCOPED_TRACE(rule);
    const MipRun r = solve(knapsack, {{"mip_branchrule", rule}});
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_NEAR(r.f, 9.0, 1e-6);
    EXPECT_NEAR(r.x[0], 1.0, 1e-6);
    EXPECT_NEAR(r.x[1], 1.0, 1e-6);
    EXPECT_NEAR(r.x[2], 0.0, 1e-6);
  }
}

TEST(StandardBBSolve, DefaultOptionsOfTheMethod) {
  for (const bool onKnapsack : {true, false}) {
    SCOPED_TRACE(onKnapsack);
    zvtest::KnownModel opt;
    // The base list is replaced by the method alone, so branching, cuts, heuristics and rounding
    // keep the library's defaults.
    const MipRun r = solve(keeping(onKnapsack ? knapsack : miqp, &opt), {}, 0.5, {{"mip_method", 4}});
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_NEAR(r.f, opt.f, 1e-6);
    for (size_t j = 0; j < opt.x.size(); ++j) EXPECT_NEAR(r.x[j], opt.x[j], 1e-6) << j;
  }
}

TEST(StandardBBSolve, ConvexMinlpWithNonlinearRows) {
  zvtest::KnownModel opt;
  const MipRun r = solve(
      [&](ZV_context *zc) {
        auto m = zvtest::buildConvexMinlp6009759(zc);
        // The properties belong to the context and must be set before ZV_solve, which is why they
        // are part of the builder.
        EXPECT_EQ(ZV_set_obj_property(zc, 1), 0);
        EXPECT_EQ(ZV_set_con_property(zc, 0, 2), 0);
        EXPECT_EQ(ZV_set_con_property(zc, 1, 2), 0);
        opt = m.optimum;
        return m;
      },
      {}, 0.0);
  ASSERT_EQ(r.rc, 0) << r.log;
  // The reference optimum is given to six decimals, so the comparison uses 1e-5.
  EXPECT_NEAR(r.f, 6.009759, 1e-5);
  for (size_t j = 0; j < opt.x.size(); ++j) EXPECT_NEAR(r.x[j], opt.x[j], 1e-5) << j;
}

TEST(StandardBBSolve, LimitsEndWithTheirCodesAndAConsistentIncumbent) {
  struct Case {
    const char *what;
    Options options;
    double start;
    int rc;
  };
  // The start decides the code. From 0.0, an integral point within x + y <= 3, the limits end with
  // an incumbent and give -405 or -406; from 0.5 the same limits end without one and give -415 or
  // -416. Stopping at the first feasible point implies an incumbent, even from a fractional start.
  const Case cases[] = {{"maxsolves, integral start", {{"mip_maxsolves", 1}}, 0.0, -405},
                        {"maxsolves", {{"mip_maxsolves", 1}}, 0.5, -415},
                        {"maxnodes, integral start", {{"mip_maxnodes", 1}}, 0.0, -406},
                        {"maxnodes", {{"mip_maxnodes", 1}}, 0.5, -416},
                        {"first feasible", {{"mip_terminate", 1}}, 0.5, -404}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const MipRun r = solve(miqp, c.options, c.start);
    EXPECT_EQ(r.rc, c.rc) << r.log;
    const bool incumbent = c.rc == -405 || c.rc == -406 || c.rc == -404;
    // The incumbent getter must succeed exactly when the code promises an incumbent.
    EXPECT_EQ(r.incObjRc == 0, incumbent) << r.incObjRc;
    if (!incumbent) continue;
    // An integral point that satisfies x + y <= 3.
    for (const double v : r.incX) EXPECT_NEAR(v, std::round(v), 1e-6);
    EXPECT_LE(r.incX[0] + r.incX[1], 3.0 + 1e-6);
    // Recomputing the objective from the returned point shows that value and point belong
    // together: (2, 1) gives 0.16 + 0.09 = 0.25, and (0, 0) gives 5.76 + 1.69 = 7.45.
    EXPECT_NEAR(r.incObj, std::pow(r.incX[0] - 2.4, 2) + std::pow(r.incX[1] - 1.3, 2), 1e-6);
  }
}

TEST(StandardBBSolve, TimeLimitWithoutIncumbent) {
  // A limit of one microsecond runs out before any integral point is found, so the code is the one
  // without an incumbent.
  const MipRun r = solve(miqp, {}, 0.5, kBase,
                         [](ZV_context *zc) { EXPECT_EQ(ZV_set_param_by_name(zc, "mip_maxtime_real", 1e-6), 0); });
  EXPECT_EQ(r.rc, -411) << r.log;
  EXPECT_NE(r.log.find("EXIT: Time limit reached. No integer feasible point found."), std::string::npos) << r.log;
}

int stopOnSecondCall(ZV_context_ptr, const double *, const double *, void *calls) {
  // The counter is raised before the comparison, so the first call returns 0 and the second
  // returns -504.
  return ++*static_cast<int *>(calls) == 2 ? -504 : 0;
}

TEST(StandardBBSolve, NodeCallbackStopsTheSearch) {
  int calls = 0;
  const MipRun r = solve(miqp, {}, 0.5, kBase,
                         [&](ZV_context *zc) { EXPECT_EQ(ZV_set_mip_node_callback(zc, stopOnSecondCall, &calls), 0); });
  EXPECT_EQ(r.rc, -504) << r.log;
  // Exactly two calls show that the callback is not run again once it has asked to stop; its own
  // code becomes the result of the solve.
  EXPECT_EQ(calls, 2);
}

TEST(StandardBBSolve, DebugFileFollowsTheSearch) {
  const zvtest::ScratchDir dir;
  zvtest::KnownModel opt;
  const MipRun r = solve(keeping(miqp, &opt), {{"mip_debug", 1}}, 0.5, kBase, [&](ZV_context *zc) {
    EXPECT_EQ(ZV_set_char_param_by_name(zc, "outdir", dir.path().c_str()), 0);
  });
  expectOptimal(r, opt);
  // The log is read after solve() has returned and its context is gone, while dir still keeps the
  // directory alive.
  const std::string debug = zvtest::readAll(dir.path("zdbg_mip.log"));
  EXPECT_NE(debug.find("Selected the next node for MINLP BB to be ("), std::string::npos) << debug;
  EXPECT_NE(debug.find("Next selected node"), std::string::npos) << debug;
  EXPECT_NE(debug.find("Stopping because optimality gap is small enough.\n"), std::string::npos) << debug;
}

TEST(StandardBBSolve, SameSearchWithAnyThreadCount) {
  struct Result {
    int rc, nodes, solves;
    std::vector<double> x;
    double incObj;
    std::vector<std::string> lines;
  };
  auto run = [](int threads, int team) {
    // The team setting is scoped to this lambda, so it covers the whole solve and ends before the
    // next run.
    const bnbtest::OpenMpTeam omp(team);
    const MipRun r = solve(miqp, {{"numthreads", threads}, {"mip_branchrule", 2}, {"mip_selectrule", 2}});
    return Result{r.rc, r.nodes, r.solves, r.incX, r.incObj, classictest::mipNodeLines(r.log)};
  };
  const Result one = run(1, 1);
  EXPECT_EQ(one.rc, 0);
  // The reference run must have printed node lines, or comparing two empty lists would prove
  // nothing.
  EXPECT_FALSE(one.lines.empty());
  // The first pair raises both the solver's thread option and the OpenMP team to 4; the second
  // keeps the option at 1 inside a team of 2.
  for (const auto &[threads, team] : {std::make_pair(4, 4), std::make_pair(1, 2)}) {
    SCOPED_TRACE(threads);
    const Result other = run(threads, team);
    EXPECT_EQ(other.rc, one.rc);
    EXPECT_EQ(other.nodes, one.nodes);
    EXPECT_EQ(other.solves, one.solves);
    // The points and objectives are compared exactly, without a tolerance: the thread count may
    // not change even the last digit.
    EXPECT_EQ(other.x, one.x);
    EXPECT_EQ(other.incObj, one.incObj);
    EXPECT_EQ(other.lines, one.lines);
  }
}

}  // namespace
