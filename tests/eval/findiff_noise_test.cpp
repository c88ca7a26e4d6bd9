// The noise estimate of the objective and the finite-difference termination
// test with its error bounds.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "context/alloc.h"
#include "eval/findiff_gradients.h"
#include "eval/findiff_noise.h"
#include "findiff_fixture.h"
#include "output/barrier_debug_files.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace {

using fdtest::SmoothModel;

// A deterministic value in [-1, 1] for a point: a hash of its bits.
double hashedUnit(const double *x, int n) {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (int i = 0; i < n; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &x[i], sizeof bits);
    h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
  }
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// An objective of general type (as a callback's objective is).
void makeGeneral(ZV_context *zc) { zc->objType = 0; }

TEST(NoiseEstimate, ConstantObjectiveEndsWithoutNoiseAfterFiveGrowths) {
  SmoothModel m;
  m.build(3, ZV_GRADOPT_FORWARD, false);
  m.finish();
  ZV_context *zc = m.ctx();
  makeGeneral(zc);
  m.host.objectiveAt = [](const double *, double) { return 2.5; };
  zc->fdRelErrBound = 1e-3;
  int32_t used = -1;
  const std::vector<double> x{0.5, 0.5, 0.5};
  EXPECT_EQ(estimateRelErrorBound(zc, x.data(), &used), 0);
  EXPECT_EQ(zc->fdRelErrBound, DBL_EPSILON);
  EXPECT_EQ(zc->fdCurvFactor, 1.0);
  EXPECT_EQ(used, 6);  // the base point, then one point for each of five steps
}

TEST(NoiseEstimate, FindsSyntheticRelativeNoise) {
  for (const double level : {1e-10, 1e-8}) {
    SmoothModel m;
    m.build(3, ZV_GRADOPT_FORWARD, false);
    m.finish();
    ZV_context *zc = m.ctx();
    makeGeneral(zc);
    m.host.objectiveAt = [level](const double *p, double f) { return f * (1.0 + level * hashedUnit(p, 3)); };
    int32_t used = 0;
    const std::vector<double> x{0.5, -1.0, 2.0};
    EXPECT_EQ(estimateRelErrorBound(zc, x.data(), &used), 1) << level;
    EXPECT_GT(zc->fdRelErrBound, level / 3.0) << level;
    EXPECT_LT(zc->fdRelErrBound, level * 3.0) << level;
    EXPECT_GT(used, 4);
    EXPECT_LE(used, 20);
  }
}

TEST(NoiseEstimate, ShortcutsAndEndsWithoutEvaluating) {
  struct Case {
    const char *name;
    int objType;
    double x0;  // variable 0 has bounds [0, 1]
    int result;
  };
  const std::vector<Case> cases{
      {"a linear objective has no noise to find", 1, 0.5, 1},
      {"a variable on its lower bound", 0, 0.0, 0},
      {"a variable on its upper bound", 0, 1.0, 0},
  };
  for (const Case &c : cases) {
    SmoothModel m;
    m.build(2, ZV_GRADOPT_FORWARD, false);
    m.bound(0, 0.0, 1.0);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->objType = c.objType;
    zc->fdRelErrBound = 1e-3;
    int32_t used = -1;
    const std::vector<double> x{c.x0, 0.3};
    EXPECT_EQ(estimateRelErrorBound(zc, x.data(), &used), c.result) << c.name;
    EXPECT_EQ(zc->fdRelErrBound, DBL_EPSILON) << c.name;
    EXPECT_EQ(used, 0) << c.name;
    EXPECT_EQ(zc->nFCEvals, 0) << c.name;
  }
}

TEST(NoiseEstimate, LeastSquaresModelsAreLeftUntouched) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 1, nullptr), 0);
  zc->leastSquares = 1;
  zc->fdRelErrBound = 1e-3;
  int32_t used = -1;
  const double x = 0.5;
  EXPECT_EQ(estimateRelErrorBound(zc.get(), &x, &used), 0);
  EXPECT_EQ(zc->fdRelErrBound, 1e-3);
}

// Two callbacks with objective parts: each point counts once.
TEST(NoiseEstimate, TwoObjectiveCallbacksCountEachPointOnce) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  fdtest::SmoothHost hosts[2];
  for (fdtest::SmoothHost &h : hosts) {
    h.n = 2;
    h.objectiveAt = [](const double *, double) { return 1.0; };
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, fdtest::smoothRoutine, &cb), 0);
    ASSERT_EQ(ZV_set_cb_user_params(zc.get(), cb, &h), 0);
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, -1, nullptr, 0, nullptr, nullptr, nullptr), 0);
  }
  zvtest::finalizeAsSolve(zc.get());
  fdtest::prepareAsSolve(zc.get());
  makeGeneral(zc.get());
  int32_t used = 0;
  const double x[2] = {0.1, 0.2};
  EXPECT_EQ(estimateRelErrorBound(zc.get(), x, &used), 0);
  EXPECT_EQ(used, 6);
  EXPECT_EQ(zc->nFCEvals, 6);
}

// A model recording for the termination test (option gradopt forward).
struct RecordingModel {
  RecordingModel() {
    m.build(2, ZV_GRADOPT_FORWARD, false);
    m.finish();
    m.ctx()->options.gradopt = ZV_GRADOPT_FORWARD;
    setUpFinDiffRecording(m.ctx());
  }
  SmoothModel m;
};

// The termination test with the bounds already computed: it accepts exactly
// when E >= tol / 2, g <= tol / 2 + E and g >= optErr.
TEST(TerminateOnFDError, AcceptsOnlyUnderItsThreeConditions) {
  struct Case {
    double bound;   // E
    double grad;    // g, the Lagrangian gradient norm
    double optErr;
    int expected;
  };
  const double tol = 1e-6;
  const std::vector<Case> cases{
      {1e-6, 1e-6, 1e-6, 1},      // all three hold
      {0.4e-6, 0.5e-6, 0.1e-6, 0},  // E below tol / 2
      {1e-6, 2e-6, 1e-6, 0},      // g above tol / 2 + E
      {1e-6, 1e-6, 2e-6, 0},      // g below the current optimality error
      {0.5e-6, 1e-6, 1e-6, 1},    // the edges count
  };
  for (const Case &c : cases) {
    RecordingModel r;
    ZV_context *zc = r.m.ctx();
    zc->fdErrBoundsReady = 1;
    zc->fdErrBounds[0] = 0.1 * c.bound;
    zc->fdErrBounds[1] = -c.bound;
    zc->app_objGrad[0] = 0.0;
    zc->app_objGrad[1] = c.grad;
    EXPECT_EQ(terminateOnFDError(zc, tol, c.optErr), c.expected) << c.bound << " " << c.grad << " " << c.optErr;
    EXPECT_EQ(zc->nFCEvals, 0);
  }
}

// The bounds are computed only while a stall counter stands at exactly two:
// fewer stalls, or counters that went past two without a computation, leave
// everything as it is.
TEST(TerminateOnFDError, WithoutTwoStalledIterationsNothingIsComputed) {
  const std::vector<std::pair<int32_t, int32_t>> counters{{1, 0}, {0, 1}, {3, 0}, {0, 3}, {3, 1}};
  for (const auto &[steps, obj] : counters) {
    RecordingModel r;
    ZV_context *zc = r.m.ctx();
    zc->fdStallSteps = steps;
    zc->fdStallObj = obj;
    zc->app_objGrad[0] = 1.0;
    EXPECT_EQ(terminateOnFDError(zc, 1e-6, 1e-7), 0);
    EXPECT_EQ(zc->fdErrBoundsReady, 0) << steps << " " << obj;
    EXPECT_EQ(zc->fdStallSteps, steps);
    EXPECT_EQ(zc->fdStallObj, obj);
  }
}

// After a recorded forward pass, two stalled iterations make the test
// compute the bounds: each at least 2 eps / |h| and of that order, also for a
// step turned at an upper bound.
TEST(TerminateOnFDError, ComputesTheBoundsFromTheRecordedPass) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_FORWARD);
  m.bound(1, -1e30, 1.5);
  const int always = ZV_HONORBNDS_ALWAYS;
  ASSERT_EQ(ZV_set_var_honorbnds_all(m.ctx(), std::vector<int>{always, always}.data()), 0);
  m.finish();
  ZV_context *zc = m.ctx();
  zc->options.gradopt = ZV_GRADOPT_FORWARD;
  setUpFinDiffRecording(zc);
  zc->app_l[0] = 0.5;
  const double x[2] = {0.5, 1.5};
  std::fill(zc->app_objGrad, zc->app_objGrad + 2, 0.0);
  std::fill(zc->app_jac, zc->app_jac + zc->app_nnzJ, 0.0);
  ASSERT_EQ(finDiffGradients(zc, x, zc->app_objGrad, zc->app_jac, nullptr, nullptr), 0);
  ASSERT_LT(zc->fdStepsUsed[1], 0.0);  // turned at the upper bound
  zc->fdStallObj = 2;
  EXPECT_EQ(terminateOnFDError(zc, 1e-12, 0.0), 0);  // g is far above tol / 2 + E
  ASSERT_EQ(zc->fdErrBoundsReady, 1);
  EXPECT_EQ(zc->fdStallObj, 0);
  for (int i = 0; i < 2; ++i) {
    const double floor = 2.0 * DBL_EPSILON / std::fabs(zc->fdStepsUsed[i]);
    EXPECT_GE(zc->fdErrBounds[i], floor) << i;
    EXPECT_LE(zc->fdErrBounds[i], 20.0 * floor) << i;
  }
}

// A failed evaluation while computing the bounds, in parallel (concurrent
// evaluations) or in order: its code, and recording off for the solve.
TEST(TerminateOnFDError, FailedEvaluationSwitchesRecordingOff) {
  for (const int concurrent : {ZV_CONCURRENT_EVALS_YES, ZV_CONCURRENT_EVALS_NO}) {
    SmoothModel m;
    m.build(3, ZV_GRADOPT_FORWARD);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->options.gradopt = ZV_GRADOPT_USER_FORWARD;
    zc->options.concurrent_evals = concurrent;
    setUpFinDiffRecording(zc);
    const double x[3] = {0.5, 1.5, -0.5};
    m.host.codeAt = [&](const double *p) { return p[2] != x[2] ? -502 : 0; };
    EXPECT_EQ(computeFDErrorBounds(zc, x, zc->app_l), -502) << concurrent;
    EXPECT_EQ(zc->fdErrBoundsReady, 0);
    EXPECT_EQ(zc->fdRecord, 0);
  }
}

TEST(NoiseEstimate, LaterEstimatesGoToTheInteriorPointSummaryFile) {
  SmoothModel m;
  m.build(3, ZV_GRADOPT_FORWARD, false);
  m.finish();
  ZV_context *zc = m.ctx();
  makeGeneral(zc);
  m.host.objectiveAt = [](const double *p, double f) { return f * (1.0 + 1e-8 * hashedUnit(p, 3)); };
  zvtest::ScratchDir dir;
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 1), 0);
  ASSERT_EQ(ZV_set_char_param_by_name(zc, "outdir", (dir.path() + "/").c_str()), 0);
  zc->resolvedAlgorithm = ZV_ALG_BAR_CG;
  const std::vector<double> x{0.5, -1.0, 2.0};
  int32_t used = 0;
  zc->nIters = 3;
  estimateRelErrorBound(zc, x.data(), &used);  // no summary file open: nothing is written
  ASSERT_EQ(openBarrierDebugFiles(zc), 1);
  EXPECT_EQ(estimateRelErrorBound(zc, x.data(), &used), 1);
  finishBarrierDebugFiles(zc);
  std::ifstream in(dir.path("zdbg_summIP.log"));
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  const std::string line = "***Relative objective error estimation updated: Success=1, ErrBound=";
  ASSERT_NE(s.find(line), std::string::npos) << s;
  EXPECT_EQ(s.find(line), s.rfind(line));
  EXPECT_NE(s.find(", CurvFactor="), std::string::npos);
}

}  // namespace
