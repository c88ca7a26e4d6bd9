// Host evaluation routines that fail during the search, through ZV_solve:
// a failed node solve branches or closes its node and never ends the run
// with an internal error; a node closed without a usable solve keeps its
// bound where it was proven, and the run reports the tree explored without
// proof (-403 with an incumbent, -413 without).
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/minlp_text_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::MinlpEvalFault;
using zvtest::MinlpModel;

const std::string kDir = std::string(ZV_TEST_DATA_DIR) + "/minlp";
constexpr double kOneVariableOptimum = 0.16;  // (x - 1.4)^2 at x = 1

MinlpModel one_variable_model() {
  MinlpModel m;
  std::string error;
  EXPECT_TRUE(zvtest::parseMinlpText("variables\n x integer 0 10\nminimize\n (x - 1.4)^2\nend\n", m, error)) << error;
  return m;
}

// The model of tests/data/minlp, started at a point where the faults below
// let the routine evaluate.
MinlpModel file_model(const std::string &name, const std::vector<double> &start) {
  MinlpModel m;
  std::string error;
  EXPECT_TRUE(zvtest::readMinlpFile(kDir + "/" + name + ".txt", m, error)) << error;
  EXPECT_EQ(start.size(), m.vars.size());
  for (std::size_t j = 0; j < m.vars.size() && j < start.size(); ++j) {
    m.vars[j].hasStart = true;
    m.vars[j].start = start[j];
  }
  return m;
}

MinlpModel synthes1() { return file_model("synthes1", {0.5, 0.25, 0.0, 0.0, 0.0, 0.0}); }
MinlpModel ex1221() { return file_model("ex1221", {0.5, 1.0, 0.0, 0.0, 0.0}); }

// Fails with code from the k-th evaluation on (counted over all threads).
MinlpEvalFault failing_from_call(int k, int code) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  return [calls, k, code](const EvalRequest &, EvalResult &) { return ++*calls >= k ? code : 0; };
}

// Fails with code wherever x[0] exceeds limit.
MinlpEvalFault failing_above(double limit, int code) {
  return [limit, code](const EvalRequest &request, EvalResult &) { return request.x[0] > limit ? code : 0; };
}

struct Outcome {
  int rc = 0;
  bool incumbent = false;
  double objective = 0.0;
  double bound = 0.0;
  double relative_gap = 0.0;
  std::string output;  // through the host's output routine
  std::string stray;   // written to standard output or standard error
};

Outcome solve(const MinlpModel &model, MinlpEvalFault fault, int threads) {
  Outcome out;
  zvtest::ContextFixture zc;
  std::shared_ptr<void> data;
  EXPECT_EQ(zvtest::loadMinlpModel(zc.get(), model, data, std::move(fault)), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_numthreads", threads), 0);
  {
    const zvtest::OutputCapture capture(zc.get());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    out.rc = ZV_solve(zc.get());
    out.stray = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    out.output = capture.text();
  }
  out.incumbent = zc->mipIncumbentFound != 0;
  EXPECT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &out.bound), 0);
  if (out.incumbent) {
    EXPECT_EQ(ZV_get_mip_incumbent_obj(zc.get(), &out.objective), 0);
    EXPECT_EQ(ZV_get_mip_rel_gap(zc.get(), &out.relative_gap), 0);
  }
  return out;
}

// What every run with failing routines shows: no internal error, all text
// through the host's routine, a code of a finished search and, with an
// incumbent, a bound that does not pass it.
void expect_sound_end(const Outcome &out) {
  EXPECT_TRUE(out.rc == 0 || out.rc == -403 || out.rc == -413) << out.rc << "\n" << out.output;
  EXPECT_EQ(out.output.find("Internal error"), std::string::npos) << out.output;
  EXPECT_EQ(out.stray, "");
  if (out.rc == -403) {
    EXPECT_NE(out.output.find("EXIT: All nodes have been explored. Integer feasible point found.\n"), std::string::npos);
  }
  if (out.rc == -413) {
    EXPECT_NE(out.output.find("EXIT: All nodes have been explored. No integer feasible point found.\n"),
              std::string::npos);
  }
  EXPECT_EQ(out.incumbent, out.rc != -413);
  if (out.incumbent) {
    EXPECT_LE(out.bound, out.objective + 1e-9 * std::max(1.0, std::fabs(out.objective))) << out.output;
    EXPECT_GE(out.relative_gap, 0.0) << out.output;
  }
}

TEST(FailingRoutineSearch, AFailedNodeSolveIsNeverAnInternalError) {
  struct Case {
    const char *label;
    MinlpModel model;
    std::function<MinlpEvalFault()> fault;
  };
  const MinlpModel one = one_variable_model();
  std::vector<Case> cases;
  for (const int code : {-1, -500}) {
    for (const int k : {5, 6, 10, 20, 40})
      cases.push_back({"one variable", one, [k, code] { return failing_from_call(k, code); }});
    cases.push_back({"synthes1", synthes1(), [code] { return failing_above(1.0, code); }});
    cases.push_back({"ex1221", ex1221(), [code] { return failing_above(1.0, code); }});
  }
  for (const Case &c : cases) {
    for (const int threads : {1, 8}) {
      SCOPED_TRACE(testing::Message() << c.label << " at " << threads << " threads");
      expect_sound_end(solve(c.model, c.fault(), threads));
    }
  }
}

// A node closed because its relaxation could not be evaluated proves
// nothing: the bound stays below the incumbent and the code is -403 or
// -413, while the same model without faults is solved to its optimum. A
// NaN objective is an evaluation error, which the relaxations step back
// from: whatever they conclude, the bound never passes the incumbent.
TEST(FailingRoutineSearch, NodesClosedWithoutASolveLeaveTheTreeUnproven) {
  const MinlpModel one = one_variable_model();
  const Outcome clean = solve(one, {}, 1);
  EXPECT_EQ(clean.rc, 0) << clean.output;
  EXPECT_NEAR(clean.objective, kOneVariableOptimum, 1e-7);

  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    const Outcome failing = solve(one, failing_from_call(6, -502), threads);
    expect_sound_end(failing);
    EXPECT_NE(failing.rc, 0) << failing.output;
    EXPECT_LT(failing.bound, DBL_MAX);
  }

  // A NaN objective where x1 > 1.2, reported as a successful evaluation.
  const MinlpEvalFault nan_objective = [](const EvalRequest &request, EvalResult &result) {
    if (request.x[0] > 1.2 && result.obj != nullptr) *result.obj = std::numeric_limits<double>::quiet_NaN();
    return 0;
  };
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    expect_sound_end(solve(synthes1(), nan_objective, threads));
  }
}

}  // namespace
