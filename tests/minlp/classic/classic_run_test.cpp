// The front of the MINLP object through ZV_solve: the mip_method values of
// the classic methods, the hand-over of method 1, the GUB rows and derived
// rows of methods 2 and 4 and their end in this build, the start point that
// cannot be evaluated, the debug file and the machine's end states.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <utility>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/classic/solver_lifecycle.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/solve_results.h"
#include "support/test_support.h"
#include "testing/alloc_failure.h"
#include "zorvan.h"

namespace {

constexpr char kStartError[] = "ERROR: Could not evaluate objective or constraints at the initial point.\n";
constexpr char kStartHint[] = "       Please choose an initial point where all functions are defined.\n";
constexpr char kMisqpLine[] = "Zorvan using Mixed-Integer Sequential Quadratic Programming (MISQP) method.\n";
constexpr char kGubLine[] = "GUB constraints";

// Collects the log; optionally makes every allocation fail from the first
// line that holds trigger on.
struct Capture {
  std::string text;
  const char *trigger = nullptr;
  static int collect(const char *line, void *self) {
    auto *capture = static_cast<Capture *>(self);
    capture->text += line;
    if (capture->trigger != nullptr && std::string(line).find(capture->trigger) != std::string::npos) {
      armAllocationFailure(0);
    }
    return 0;
  }
};

struct RunResult {
  int rc;
  std::string log;
};

RunResult solve(ZV_context *zc, int method, Capture *capture = nullptr) {
  Capture local;
  Capture *c = capture != nullptr ? capture : &local;
  EXPECT_EQ(ZV_set_puts_callback(zc, Capture::collect, c), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_METHOD, method), 0);
  const int rc = ZV_solve(zc);
  disarmAllocationFailure();
  return {rc, c->text};
}

bool has(const std::string &log, const std::string &text) { return log.find(text) != std::string::npos; }

TEST(ClassicRun, MipMethodAdmitsTheClassicMethods) {
  zvtest::ContextFixture zc;
  Capture capture;
  ASSERT_EQ(ZV_set_puts_callback(zc.get(), Capture::collect, &capture), 0);
  for (int method : {ZV_MIP_METHOD_HQG, ZV_MIP_METHOD_BB_CLASSIC}) {
    SCOPED_TRACE(method);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_METHOD, method), 0);
    int value = -1;
    ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_MIP_METHOD, &value), 0);
    EXPECT_EQ(value, method);
  }
  EXPECT_FALSE(has(capture.text, "WARNING")) << capture.text;
  // Set by name as well, yet hidden: the listing shows auto, BB and MISQP only.
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "mip_method", "hqg"), 0);
  int byName = -1;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_MIP_METHOD, &byName), 0);
  EXPECT_EQ(byName, ZV_MIP_METHOD_HQG);
  int count = 0;
  ASSERT_EQ(ZV_get_num_param_values(zc.get(), ZV_PARAM_MIP_METHOD, &count), 0);
  EXPECT_EQ(count, 3);
  char doc[200];
  EXPECT_EQ(ZV_get_param_value_doc(zc.get(), ZV_PARAM_MIP_METHOD, 2, doc, sizeof doc), -521);
  EXPECT_EQ(ZV_get_param_value_doc(zc.get(), ZV_PARAM_MIP_METHOD, 4, doc, sizeof doc), -521);
  ASSERT_EQ(ZV_get_param_value_doc_from_index(zc.get(), ZV_PARAM_MIP_METHOD, 2, doc, sizeof doc), 0);
  EXPECT_STREQ(doc, "3 (MISQP): Mixed-integer SQP.");

  ZV_set_int_param(zc.get(), ZV_PARAM_MIP_METHOD, 5);
  EXPECT_TRUE(has(capture.text, "WARNING:  Detected an illegal value for a user option.\n")) << capture.text;
  EXPECT_TRUE(has(capture.text, "          Changing 'mip_method' from 5 to 0.\n")) << capture.text;
  int value = -1;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_MIP_METHOD, &value), 0);
  EXPECT_EQ(value, ZV_MIP_METHOD_AUTO);
}

// A model of linear or quadratic structure runs the task-based branch and
// bound whatever method is asked for.
TEST(ClassicRun, StructureBuiltMiqpRunsBranchAndBound) {
  zvtest::ContextFixture zc;
  const zvtest::KnownMipModel model = zvtest::buildMiqp052(zc.get());
  const RunResult run = solve(zc.get(), ZV_MIP_METHOD_BB_CLASSIC);
  EXPECT_EQ(run.rc, 0) << run.log;
  EXPECT_TRUE(has(run.log, "Zorvan switching to Branch and Bound method for MIQP.\n")) << run.log;
  EXPECT_FALSE(has(run.log, kGubLine)) << run.log;
  EXPECT_NEAR(zvtest::objectiveValue(zc.get()), model.optimum.f, 1e-6);
  int method = -1;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_MIP_METHOD, &method), 0);
  EXPECT_EQ(method, ZV_MIP_METHOD_BB);
}

// Method 1 hands the probes to the task-based engine before any GUB row.
TEST(ClassicRun, CallbackProbesSolveByMethodOne) {
  for (auto build : {zvtest::buildCallbackKnapsack, +[](ZV_context *zc) { return zvtest::buildCallbackMiqp(zc); }}) {
    zvtest::ContextFixture zc;
    const zvtest::KnownMipModel model = build(zc.get());
    const RunResult run = solve(zc.get(), ZV_MIP_METHOD_BB);
    ASSERT_EQ(run.rc, 0) << run.log;
    EXPECT_FALSE(has(run.log, "switching")) << run.log;
    EXPECT_FALSE(has(run.log, kGubLine)) << run.log;
    EXPECT_EQ(zc->mipGub, nullptr);
    EXPECT_GT(ZVL_get_mip_num_nodes(zc.get()), 0);
    EXPECT_NEAR(zvtest::objectiveValue(zc.get()), model.optimum.f, 1e-6);
    const std::vector<double> x = zvtest::primalValues(zc.get());
    ASSERT_EQ(x.size(), model.optimum.x.size());
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], model.optimum.x[j], 1e-6) << j;
  }
}

// Methods 4 and 2 find the GUB rows, derive the root rows and, after the
// line naming the method, solve the callback MIQP.
TEST(ClassicRun, ClassicMethodsOnTheCallbackMiqp) {
  const std::vector<std::pair<int, std::string>> cases = {
      {ZV_MIP_METHOD_BB_CLASSIC, "Zorvan using Branch and Bound method.\n"},
      {ZV_MIP_METHOD_HQG, "Zorvan using Hybrid QG method.\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.first);
    zvtest::ContextFixture zc;
    zvtest::buildCallbackMiqp(zc.get());
    const RunResult run = solve(zc.get(), c.first);
    EXPECT_EQ(run.rc, 0) << run.log;
    EXPECT_FALSE(has(run.log, "switching")) << run.log;
    EXPECT_TRUE(has(run.log, "Zorvan detected 0 GUB constraints\n")) << run.log;
    EXPECT_TRUE(has(run.log, c.second)) << run.log;
    EXPECT_NEAR(zvtest::objectiveValue(zc.get()), 0.25, 1e-6);
    EXPECT_GE(ZVL_get_mip_num_nodes(zc.get()), 1);
    EXPECT_GE(ZVL_get_mip_num_solves(zc.get()), ZVL_get_mip_num_nodes(zc.get()));
    EXPECT_EQ(zc->mipGub, nullptr);
    EXPECT_EQ(zc->mipSolver, nullptr);
  }
}

// Methods 1, 2 and 4 evaluate the start point and stop there; method 3
// skips that evaluation and its nested continuous solve stops at the point.
TEST(ClassicRun, StartPointThatCannotBeEvaluated) {
  for (int method : {ZV_MIP_METHOD_BB, ZV_MIP_METHOD_HQG, ZV_MIP_METHOD_BB_CLASSIC, ZV_MIP_METHOD_MISQP}) {
    SCOPED_TRACE(method);
    zvtest::ContextFixture zc;
    zvtest::buildCallbackMiqp(zc.get(), true);
    const RunResult run = solve(zc.get(), method);
    const bool misqp = method == ZV_MIP_METHOD_MISQP;
    EXPECT_EQ(run.rc, -502) << run.log;
    EXPECT_TRUE(has(run.log, kStartError)) << run.log;
    EXPECT_EQ(has(run.log, kStartHint), !misqp) << run.log;  // the nested solve words it its own way
    EXPECT_EQ(has(run.log, kMisqpLine), misqp) << run.log;
    EXPECT_FALSE(has(run.log, kGubLine)) << run.log;
    EXPECT_EQ(zc->mipSolver, nullptr);
  }
}

// The knapsack with a row a + b <= 1 besides its capacity row: one INEQ GUB
// row, dumped to the debug file under outdir; the integral root solves it.
TEST(ClassicRun, GubRowsOfTheClassicMethodsInTheDebugFile) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  zvtest::buildCallbackKnapsack(zc.get());
  int row = -1;
  ASSERT_EQ(ZV_add_con(zc.get(), &row), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), row, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), row, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), row, 1, 1.0), 0);
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_debug", 1), 0);
  const RunResult run = solve(zc.get(), ZV_MIP_METHOD_BB_CLASSIC);
  EXPECT_EQ(run.rc, 0) << run.log;
  EXPECT_TRUE(has(run.log, "Zorvan detected 1 GUB constraints\n")) << run.log;
  const std::string debug = zvtest::readAll(dir.path("zdbg_mip.log"));
  EXPECT_TRUE(has(debug,
                  "--- BEGIN DUMP of MINLP GUB -------------------------\n"
                  "GUBs in the application\n"
                  "  Number of GUB constraints = 1\n"
                  "  [ 0] (ordered as [ 0]) is constraint 1, INEQ\n"
                  "    num vars = 2, stored internally from 0 thru 1\n"
                  "    [ 0] contains var    0\n"
                  "    [ 1] contains var    1\n"
                  "---   END DUMP of MINLP GUB -------------------------\n"))
      << debug;
  EXPECT_EQ(zc->mipDebugFile, nullptr);
}

// A debug file that cannot be opened costs the debug output, not the run.
TEST(ClassicRun, DebugFileThatCannotBeOpened) {
  const zvtest::ScratchDir dir;
  ASSERT_EQ(mkdir(dir.path("zdbg_mip.log").c_str(), 0700), 0);
  zvtest::ContextFixture zc;
  zvtest::buildCallbackKnapsack(zc.get());
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_debug", 1), 0);
  const RunResult run = solve(zc.get(), ZV_MIP_METHOD_BB_CLASSIC);
  EXPECT_EQ(run.rc, 0) << run.log;
  EXPECT_TRUE(has(run.log, "*** Could not open 'zdbg_mip.log' for output.\n")) << run.log;
  EXPECT_TRUE(has(run.log, "Zorvan detected 0 GUB constraints\n")) << run.log;
}

// Out of memory after the GUB rows are found (the derived-row store of state
// 2): -503, with the object and its GUB set released.
TEST(ClassicRun, OutOfMemoryInStateTwo) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackKnapsack(zc.get());
  Capture capture;
  capture.trigger = kGubLine;
  const RunResult run = solve(zc.get(), ZV_MIP_METHOD_BB_CLASSIC, &capture);
  EXPECT_EQ(run.rc, -503) << run.log;
  EXPECT_TRUE(has(run.log, "Zorvan detected 0 GUB constraints\n")) << run.log;
  EXPECT_FALSE(has(run.log, "Zorvan using Branch and Bound method.\n")) << run.log;
  EXPECT_EQ(zc->mipSolver, nullptr);
  EXPECT_EQ(zc->mipGub, nullptr);
  EXPECT_EQ(zc->inSolve, 0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

// The root's subproblem serves every node only for a linear model whose
// nodes run a simplex method under method 1 or 4 with few cut families.
TEST(ClassicRun, ReuseOfTheRootSubproblem) {
  struct Case {
    const char *name;
    int linear, method, nodeLpalg, knapsack;
    int reuse;
  };
  const std::vector<Case> cases = {
      {"linear, dual simplex, method 4", 1, 4, 2, 1, 1},
      {"linear, dual simplex, method 1", 1, 1, 2, 1, 1},
      {"not linear", 0, 4, 2, 1, 0},
      {"method 2", 1, 2, 2, 1, 0},
      {"nodes by the default algorithm", 1, 4, 0, 1, 0},
      {"knapsack cuts in the tree", 1, 4, 2, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildCallbackKnapsack(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    zc->options.mip_method = c.method;
    zc->options.mip_node_lpalg = c.nodeLpalg;
    zc->options.mip_knapsack = c.knapsack;
    zc->options.mip_zerohalf = zc->options.mip_clique = zc->options.mip_mir = zc->options.mip_liftproject = 0;
    MINLPsolver *solver = MINLPcreate(zc.get(), c.linear, 0);
    EXPECT_EQ(MINLPgetReuseRootSub(solver), c.reuse);
    EXPECT_EQ(MINLPgetUseCutPools(solver), 0);
    EXPECT_EQ(solver->nNumBinVars, 3);
    EXPECT_EQ(solver->dIncumbentObj, -DBL_MAX);
    MINLPfree(solver);
  }
}

// A machine that has ended refuses to run again.
TEST(ClassicRun, RunAfterTheEndIsRefused) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackMiqp(zc.get());
  zvtest::finalizeAsSolve(zc.get());
  Capture capture;
  ASSERT_EQ(ZV_set_puts_callback(zc.get(), Capture::collect, &capture), 0);
  MINLPsolver *solver = MINLPcreate(zc.get(), 0, 1);
  solver->nState = kMinlpStateFinished;
  EXPECT_EQ(MINLPrun(solver, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -600);
  EXPECT_EQ(solver->nState, kMinlpStateFailed);
  EXPECT_EQ(MINLPrun(solver, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -600);
  EXPECT_TRUE(has(capture.text, "*** ERROR Cannot call MINLPrun when state is 10\n")) << capture.text;
  EXPECT_TRUE(has(capture.text, "*** ERROR Cannot call MINLPrun when state is 11\n")) << capture.text;
  MINLPfree(solver);
}

}  // namespace
