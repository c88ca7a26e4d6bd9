// Finite-difference gradients and Jacobians of the evaluation callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "context/fatal_error.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "eval/findiff_gradients.h"
#include "eval/findiff_noise.h"
#include "eval/findiff_step.h"
#include "eval_fixture.h"
#include "findiff_fixture.h"
#include "support/model_builders.h"

namespace {

using fdtest::SmoothModel;

const std::vector<double> kPoint{0.5, -1.2, 2.0, 0.3};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Runs the pass into cleared application arrays.
int runPass(ZV_context *zc, const double *x) {
  std::fill(zc->app_objGrad, zc->app_objGrad + zc->app_n, 0.0);
  std::fill(zc->app_jac, zc->app_jac + zc->app_nnzJ, 0.0);
  return finDiffGradients(zc, x, zc->app_objGrad, zc->app_jac, nullptr, nullptr);
}

void expectAnalytic(const SmoothModel &m, const double *x, double tol) {
  const int n = m.n;
  std::vector<double> g(n);
  std::vector<double> jac(2 * n);
  fdtest::smoothGrad(x, n, g.data());
  fdtest::smoothJac(x, n, jac.data());
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(m.ctx()->app_objGrad[i], g[i], tol) << "objGrad[" << i << "]";
    for (int j = 0; j < 2; ++j) EXPECT_NEAR(m.jacAt(j, i), jac[j * n + i], tol) << "jac(" << j << ", " << i << ")";
  }
}

struct SchemeCase {
  int gradopt;
  double tol;
  int evalsPerVar;
};

class SchemeAccuracy : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SchemeAccuracy, MatchesTheAnalyticDerivativesAtItsCost) {
  const SchemeCase c = GetParam();
  SmoothModel m;
  m.build(4, c.gradopt);
  m.finish();
  ZV_context *zc = m.ctx();
  ASSERT_EQ(runPass(zc, kPoint.data()), 0);
  expectAnalytic(m, kPoint.data(), c.tol);
  EXPECT_EQ(zc->nFCEvals, 1 + c.evalsPerVar * 4);
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeAccuracy,
                         ::testing::Values(SchemeCase{ZV_GRADOPT_FORWARD, 1e-6, 1},
                                           SchemeCase{ZV_GRADOPT_CENTRAL, 1e-9, 2}));

// The gradient dispatcher adds the differences to the other parts (here
// the objective's linear term) and fails without a message of its own.
TEST(FinDiffGradients, GradientDispatcherFormsTheDifferences) {
  for (const bool failing : {false, true}) {
    SmoothModel m;
    m.build(4, ZV_GRADOPT_CENTRAL);
    ASSERT_EQ(ZV_add_obj_linear_term(m.ctx(), 2, 3.0), 0);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->fdThreadMsgDone = 1;
    if (failing) m.host.codeAt = [](const double *x) { return x[3] != kPoint[3] ? -3 : 0; };
    std::copy(kPoint.begin(), kPoint.end(), zc->app_x);
    const zvtest::OutputCapture out(zc);
    const int64_t rc = ZvEvaluateGA(zc, getEvalArrays(zc), nullptr, nullptr, nullptr, nullptr, 1, 0, 0);
    EXPECT_EQ(evalCode(rc), failing ? 0 : 1);
    if (failing) {
      EXPECT_EQ(zc->returnCode, -500);
      EXPECT_FALSE(contains(out.text(), "grad_callback"));
      continue;
    }
    std::vector<double> g(4);
    fdtest::smoothGrad(kPoint.data(), 4, g.data());
    g[2] += 3.0;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(zc->app_objGrad[i], g[i], 1e-9) << i;
  }
}

TEST(FinDiffGradients, NothingToDoWithoutDifferencedCallbacks) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_EXACT);
  m.finish();
  EXPECT_EQ(runPass(m.ctx(), kPoint.data()), 0);
  EXPECT_EQ(m.ctx()->nFCEvals, 0);
}

// Variables at or next to their upper bounds: with honorbnds always no point
// leaves the bounds, the steps turn, and the derivatives stay right.
TEST(FinDiffGradients, ForwardStepsStayInsideTheBoundsUnderHonorbndsAlways) {
  SmoothModel m;
  m.build(3, ZV_GRADOPT_FORWARD);
  const std::vector<double> x{0.5, 1.0, 2.0 - 1e-9};
  m.bound(0, -1e30, 0.5);       // upper bound only, x at it
  m.bound(1, 0.0, 1.0);         // both, x at the upper one
  m.bound(2, -1.0, 2.0);        // both, x just below the upper one
  const int always = ZV_HONORBNDS_ALWAYS;
  ASSERT_EQ(ZV_set_var_honorbnds_all(m.ctx(), std::vector<int>(3, always).data()), 0);
  m.finish();
  m.host.record = true;
  ASSERT_EQ(runPass(m.ctx(), x.data()), 0);
  ASSERT_EQ(m.host.points.size(), 4u);
  const double lo[] = {-1e30, 0.0, -1.0};
  const double up[] = {0.5, 1.0, 2.0};
  for (const auto &p : m.host.points) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_GE(p[j], lo[j]);
      EXPECT_LE(p[j], up[j]);
    }
  }
  EXPECT_LT(m.host.points[1][0], x[0]);  // the step of variable 0 turned
  expectAnalytic(m, x.data(), 1e-6);
}

// Two callbacks over the same ten variables: 11 points, each counted once.
TEST(FinDiffGradients, TwoCallbacksCountEachPointOnce) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 10, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  fdtest::SmoothHost objHost;
  fdtest::SmoothHost conHost;
  objHost.n = conHost.n = 10;
  EvalCallback *a = nullptr;
  EvalCallback *b = nullptr;
  const int con = 0;
  ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, fdtest::smoothRoutine, &a), 0);
  ASSERT_EQ(ZV_add_eval_callback(zc.get(), 0, 1, &con, fdtest::smoothRoutine, &b), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc.get(), a, &objHost), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc.get(), b, &conHost), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc.get(), a, -1, nullptr, 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc.get(), b, 0, nullptr, -2, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_gradopt(zc.get(), a, ZV_GRADOPT_FORWARD), 0);
  ASSERT_EQ(ZV_set_cb_gradopt(zc.get(), b, ZV_GRADOPT_FORWARD), 0);
  zvtest::finalizeAsSolve(zc.get());
  fdtest::prepareAsSolve(zc.get());
  std::vector<double> x(10, 0.25);
  zc->nFCEvals = 7;
  ASSERT_EQ(runPass(zc.get(), x.data()), 0);
  EXPECT_EQ(zc->nFCEvals, 7 + 11);
  std::vector<double> g(10);
  fdtest::smoothGrad(x.data(), 10, g.data());
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(zc->app_objGrad[i], g[i], 1e-6);
    EXPECT_NEAR(zc->app_jac[i], std::cos(x[i]), 1e-6);
  }
}

struct PassResult {
  std::vector<double> objGrad;
  std::vector<double> jac;
  int evals;
  int threadsUsed;
  std::string output;
};

PassResult passWithThreads(int gradopt, int threads) {
  SmoothModel m;
  m.build(7, gradopt);
  m.finish();
  ZV_context *zc = m.ctx();
  zc->options.findiff_numthreads = threads;
  const zvtest::OutputCapture out(zc);
  const std::vector<double> x{0.5, -1.2, 2.0, 0.3, 1.7, -0.4, 0.9};
  EXPECT_EQ(runPass(zc, x.data()), 0);
  return {{zc->app_objGrad, zc->app_objGrad + zc->app_n}, {zc->app_jac, zc->app_jac + zc->app_nnzJ}, zc->nFCEvals,
          zc->findiffThreadsUsed, out.text()};
}

TEST(FinDiffGradients, ThreeThreadsGiveTheSerialResultBitForBit) {
  for (const int gradopt : {ZV_GRADOPT_FORWARD, ZV_GRADOPT_CENTRAL}) {
    const PassResult serial = passWithThreads(gradopt, 1);
    const PassResult parallel = passWithThreads(gradopt, 3);
    ASSERT_EQ(serial.objGrad.size(), parallel.objGrad.size());
    ASSERT_EQ(serial.jac.size(), parallel.jac.size());
    EXPECT_EQ(std::memcmp(serial.objGrad.data(), parallel.objGrad.data(), sizeof(double) * serial.objGrad.size()), 0);
    EXPECT_EQ(std::memcmp(serial.jac.data(), parallel.jac.data(), sizeof(double) * serial.jac.size()), 0);
    EXPECT_EQ(serial.evals, parallel.evals);
    EXPECT_EQ(serial.threadsUsed, 1);
    EXPECT_EQ(parallel.threadsUsed, 3);
    EXPECT_EQ(serial.output, "Zorvan performing finite-difference gradient computation with 1 thread.\n");
    EXPECT_EQ(parallel.output,
              "Zorvan performing finite-difference gradient computation in parallel with 3 threads.\n");
  }
}

// A host routine declared unsafe for concurrent use (concurrent_evals no)
// is entered by one thread at a time, also when only the difference pass
// runs on several threads; the result is the serial one bit for bit.
TEST(FinDiffGradients, HostRoutinesUnsafeForConcurrentUseAreEnteredOneAtATime) {
  const std::vector<double> x{0.5, -1.2, 2.0, 0.3, 1.7, -0.4, 0.9};
  std::vector<double> serial;
  for (const int threads : {1, 4}) {
    SmoothModel m;
    m.build(7, ZV_GRADOPT_FORWARD);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->options.concurrent_evals = ZV_CONCURRENT_EVALS_NO;
    zc->options.numthreads = 1;
    zc->threadsInUse = 1;
    zc->options.findiff_numthreads = threads;
    std::atomic<int> inside{0}, most{0};
    // Each entry waits a moment for a second thread to come in.
    m.host.codeAt = [&](const double *) {
      const int now = ++inside;
      int seen = most.load();
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
      while (inside.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      most.store(std::max(most.load(), inside.load()));
      --inside;
      return 0;
    };
    const zvtest::OutputCapture out(zc);
    ASSERT_EQ(runPass(zc, x.data()), 0);
    EXPECT_EQ(zc->findiffThreadsUsed, threads);
    EXPECT_EQ(most.load(), 1) << threads;
    std::vector<double> result(zc->app_objGrad, zc->app_objGrad + zc->app_n);
    result.insert(result.end(), zc->app_jac, zc->app_jac + zc->app_nnzJ);
    if (threads == 1) {
      serial = result;
    } else {
      EXPECT_EQ(std::memcmp(serial.data(), result.data(), sizeof(double) * serial.size()), 0);
    }
  }
}

TEST(FinDiffGradients, ThreadMessageIsPrintedOncePerContext) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_FORWARD);
  m.finish();
  const zvtest::OutputCapture out(m.ctx());
  ASSERT_EQ(runPass(m.ctx(), kPoint.data()), 0);
  ASSERT_EQ(runPass(m.ctx(), kPoint.data()), 0);
  EXPECT_EQ(out.text(), "Zorvan performing finite-difference gradient computation with 1 thread.\n");
}

// The quotient of variable 0 from the points x and x + s e_0.
double forwardQuotient(const std::vector<double> &x, double s) {
  std::vector<double> p = x;
  p[0] = x[0] + s;
  return (fdtest::smoothF(p.data(), 4) - fdtest::smoothF(x.data(), 4)) / s;
}

// How the pass answers host failures at trial points. x0 is the base
// coordinate of variable 0; h the forward step there.
TEST(FinDiffGradients, EvaluationErrorsAtTrialPoints) {
  const double x0 = kPoint[0];
  const double h = 1.4901161193847656e-8;
  struct Case {
    const char *name;
    int gradopt;
    std::function<int(const double *)> codeAt;
    int rc;
    int returnCode;
    double objGrad0;  // NaN: not checked
    const char *output;
  };
  const double unchecked = std::nan("");
  const std::vector<Case> cases{
      {"-502 at x + h, not at x + h/2: the quotient with h/2", ZV_GRADOPT_FORWARD,
       [=](const double *x) { return x[0] > x0 + 0.75 * h ? -502 : 0; }, 0, 0, forwardQuotient(kPoint, 0.5 * h), ""},
      {"central: -502 at x - h falls back to the forward quotient", ZV_GRADOPT_CENTRAL,
       [=](const double *x) { return x[0] < x0 ? -502 : 0; }, 0, 0, forwardQuotient(kPoint, h), ""},
      {"-502 at every trial point: an evaluation error", ZV_GRADOPT_FORWARD,
       [=](const double *x) { return x[0] != x0 ? -502 : 0; }, -1, -502, unchecked, ""},
      {"-502 at the base point", ZV_GRADOPT_CENTRAL, [](const double *) { return -502; }, -1, -502, unchecked, ""},
      {"a host failure stops the pass with -500 (the message names the host's code)", ZV_GRADOPT_FORWARD,
       [=](const double *x) { return x[0] != x0 ? -3 : 0; }, -1, -500, unchecked,
       "ERROR: User routine for funcCallback returned -3.\n"
       "       Could not evaluate objective or constraints at the current point.\n"},
      {"a stop request", ZV_GRADOPT_CENTRAL, [=](const double *x) { return x[1] != kPoint[1] ? -504 : 0; }, -1, -504,
       unchecked, ""},
  };
  for (const Case &c : cases) {
    SmoothModel m;
    m.build(4, c.gradopt);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->fdThreadMsgDone = 1;
    m.host.codeAt = c.codeAt;
    const zvtest::OutputCapture out(zc);
    EXPECT_EQ(runPass(zc, kPoint.data()), c.rc) << c.name;
    EXPECT_EQ(zc->returnCode, c.returnCode) << c.name;
    EXPECT_EQ(zc->solveState, c.rc == 0 ? 0 : SOLVE_STATE_DONE) << c.name;
    if (!std::isnan(c.objGrad0)) {
      EXPECT_EQ(zc->app_objGrad[0], c.objGrad0) << c.name;
    }
    EXPECT_EQ(out.text(), c.output) << c.name;
  }
}

// Integer variables of a model that may not be relaxed take unit steps.
TEST(FinDiffGradients, IntegerVariablesTakeUnitSteps) {
  struct Case {
    double x, lo, up;
    double a, b, divisor;  // the quotient (f(a) - f(b)) / divisor; divisor 0: no entry
  };
  const std::vector<Case> cases{
      {2.0, 0.0, 5.0, 1.0, 3.0, -2.0},  // central with +1 and -1
      {0.0, 0.0, 5.0, 1.0, 0.0, 1.0},   // at the lower bound: forward +1
      {5.0, 0.0, 5.0, 4.0, 5.0, -1.0},  // at the upper bound: forward -1
      {2.0, 2.0, 2.5, 0.0, 0.0, 0.0},   // neither neighbour fits
  };
  for (const Case &c : cases) {
    SmoothModel m;
    m.build(1, ZV_GRADOPT_FORWARD, false);
    m.bound(0, c.lo, c.up);
    const int integer = ZVL_VARTYPE_INTEGER;
    ASSERT_EQ(ZV_set_var_types_all(m.ctx(), &integer), 0);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->options.mip_relaxable = ZV_MIP_RELAXABLE_NONE;
    ASSERT_EQ(runPass(zc, &c.x), 0);
    const double expected = c.divisor == 0.0 ? 0.0 : (fdtest::smoothF(&c.a, 1) - fdtest::smoothF(&c.b, 1)) / c.divisor;
    EXPECT_EQ(zc->app_objGrad[0], expected) << "x = " << c.x;
  }
}

// The kept iterates of best-point tracking.
std::vector<double> keptPoints;
void keepIterate(ZV_context *, const double *x, const double *, const double *, const double *, const double *,
                 double, double, double) {
  keptPoints.push_back(x[0]);
}

// A maximisation over one integer variable at x = 2 in [0, 5] with the
// constraint sin(x) >= lower: the base point and the first point of the
// central difference (x = 3) are offered; x = 3 is better and becomes the
// best point unless it is infeasible (sin 3 = 0.14).
TEST(FinDiffGradients, TracksTheBestIntegerPoint) {
  struct Case {
    double lower;
    std::vector<double> kept;
    double bestX;
  };
  for (const Case &c : {Case{-1.0, {2.0, 3.0}, 3.0}, Case{0.5, {2.0}, 2.0}}) {
    SmoothModel m;
    m.build(1, ZV_GRADOPT_FORWARD);
    m.bound(0, 0.0, 5.0);
    ASSERT_EQ(ZV_set_con_lobnds_all(m.ctx(), &c.lower), 0);
    const int integer = ZVL_VARTYPE_INTEGER;
    ASSERT_EQ(ZV_set_var_types_all(m.ctx(), &integer), 0);
    ASSERT_EQ(ZV_set_obj_goal(m.ctx(), 1), 0);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->integerModel = 1;
    zc->options.mip_relaxable = ZV_MIP_RELAXABLE_NONE;
    zc->options.feastol = 1e-6;  // as the solve resolves it
    keptPoints.clear();
    double bestX = -1.0;
    double bestObj = -1e300;
    double bestC = 0.0;
    FdBestPoint best{&bestX, &bestObj, &bestC, keepIterate};
    const double x = 2.0;
    std::fill(zc->app_objGrad, zc->app_objGrad + 1, 0.0);
    ASSERT_EQ(finDiffGradients(zc, &x, zc->app_objGrad, zc->app_jac, &best, nullptr), 0);
    EXPECT_EQ(keptPoints, c.kept);
    EXPECT_EQ(bestX, c.bestX);
    EXPECT_EQ(bestObj, fdtest::smoothF(&c.bestX, 1));
    EXPECT_EQ(bestC, std::sin(c.bestX));
  }
}

// r0 = x0^2 - 1, r1 = x0 x1 - 2.
int residualRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  rs->rsd[0] = x[0] * x[0] - 1.0;
  rs->rsd[1] = x[0] * x[1] - 2.0;
  return 0;
}

TEST(FinDiffGradients, LeastSquaresResidualJacobianAndItsObjectiveGradient) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  evaltest::addResiduals(zc.get(), 2);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_lsq_eval_callback_all(zc.get(), residualRoutine, &cb), 0);
  ASSERT_EQ(ZV_set_cb_rsd_jac(zc.get(), cb, -2, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_gradopt(zc.get(), cb, ZV_GRADOPT_CENTRAL), 0);
  zvtest::finalizeAsSolve(zc.get());
  fdtest::prepareAsSolve(zc.get());
  const double x[2] = {1.5, -0.5};
  const double r[2] = {x[0] * x[0] - 1.0, x[0] * x[1] - 2.0};
  const double j[2][2] = {{2.0 * x[0], 0.0}, {x[1], x[0]}};
  std::vector<double> g(2);
  ASSERT_EQ(callbackForGAFinDiff(zc.get(), x, r, g.data(), zc->rsd_jac, nullptr), 0);
  for (int64_t p = 0; p < zc->rsd_nnzJ; ++p) {
    EXPECT_NEAR(zc->rsd_jac[p], j[zc->rsd_jacIndexRsds[p]][zc->rsd_jacIndexVars[p]], 1e-9);
  }
  EXPECT_NEAR(g[0], j[0][0] * r[0] + j[1][0] * r[1], 1e-9);
  EXPECT_NEAR(g[1], j[0][1] * r[0] + j[1][1] * r[1], 1e-9);
}

// With recording on, the pass keeps the point, the multipliers, every
// callback's Lagrangian value at the base and the trial points, and the steps.
TEST(FinDiffGradients, RecordsLagrangianValuesAndSteps) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_FORWARD);
  m.finish();
  ZV_context *zc = m.ctx();
  zc->options.gradopt = ZV_GRADOPT_FORWARD;
  zc->app_l[0] = 2.0;
  zc->app_l[1] = -0.5;
  setUpFinDiffRecording(zc);
  ASSERT_EQ(zc->fdRecord, 1);
  const double x[2] = {0.5, 1.5};
  ASSERT_EQ(runPass(zc, x), 0);
  auto lagrangian = [](const double *p) {
    return fdtest::smoothF(p, 2) + 2.0 * (std::sin(p[0]) + std::sin(p[1])) - 0.5 * p[0] * p[0] * p[1];
  };
  const double h[2] = {1.4901161193847656e-8, 1.5 * 1.4901161193847656e-8};
  EXPECT_EQ(zc->fdSavedX[1], 1.5);
  EXPECT_EQ(zc->fdSavedLambda[0], 2.0);
  EXPECT_NEAR(zc->fdLagValues[2], lagrangian(x), 1e-14);
  for (int i = 0; i < 2; ++i) {
    double p[2] = {x[0], x[1]};
    p[i] += h[i];
    EXPECT_NEAR(zc->fdLagValues[i], lagrangian(p), 1e-14);
    EXPECT_EQ(zc->fdStepsUsed[i], h[i]);
  }
}

// An allocation failure anywhere in a parallel pass, inside a worker or on
// the calling thread, reaches the caller as the out-of-memory code.
TEST(FinDiffGradients, AllocationFailuresInAParallelPassReachTheCaller) {
  bool completed = false;
  for (long allowed = 0; !completed && allowed < 200; ++allowed) {
    SmoothModel m;
    m.build(4, ZV_GRADOPT_CENTRAL);
    m.finish();
    ZV_context *zc = m.ctx();
    zc->options.findiff_numthreads = 3;
    zc->fdThreadMsgDone = 1;
    const zvtest::OutputCapture out(zc);
    try {
      const zvtest::ForcedAllocationFailure failure(allowed);
      completed = runPass(zc, kPoint.data()) == 0;
      EXPECT_TRUE(completed) << allowed;
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503) << allowed;
    }
  }
  EXPECT_TRUE(completed);
}

}  // namespace
