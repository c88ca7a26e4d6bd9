// Solves of HS071 through ZV_solve whose host function or gradient routine
// fails on chosen calls (returns a code, or gives NaN or Inf values). Every
// case ends with its code at a point that the getters describe: the
// objective, the constraint values and the feasibility error are those of
// the x returned, and they are defined; no solve reports success at a point
// that violates the constraints, and none evaluates beyond its limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/failing_hs071.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::FailingHs071;
using zvtest::FailingRoutine;
using zvtest::HostFault;

constexpr int kIpm = ZV_ALG_BAR_DIRECT, kActive = ZV_ALG_ACT_CG, kSqp = ZV_ALG_ACT_SQP, kMulti = ZV_ALG_MULTI;
constexpr int kFevalLimit = 300;
constexpr int kMultiSlots = 4;
constexpr int kLastCall = -1;  // the function routine's last call in a clean solve
constexpr double kValueTol = 1e-9;
// A success's violation: feastol (1e-6) relative to the start's violation 12.
constexpr double kFeasTol = 1e-6 * 12.0;
constexpr double kOptTol = 1e-6;    // opttol, relative
constexpr double kPointTol = 1e-4;  // of an optimum, at the default tolerances
const double kOptimum[4] = {1.0, 4.7429996, 3.8211499, 1.3794083};
const double kStart[4] = {1.0, 5.0, 5.0, 1.0};

struct Outcome {
  int rc = 0;
  std::vector<double> x = std::vector<double>(4);
  double obj = 0.0, objValue = 0.0, feasError = 0.0, relOptError = 0.0;
  std::vector<double> c = std::vector<double>(2);
  std::vector<double> lambda = std::vector<double>(6);  // two rows, then four bounds
  int functionCalls = 0;
  std::string log;
};

Outcome solve(int algorithm, FailingHs071 *host) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  zvtest::buildFailingHs071(ctx.get(), host);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_NLP_ALGORITHM, algorithm), 0);
  EXPECT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_MAXFEVALS, kFevalLimit), 0);
  Outcome r;
  r.rc = ZV_solve(ctx.get());
  int status = 0;
  ZV_get_solution(ctx.get(), &status, &r.obj, r.x.data(), r.lambda.data());
  ZV_get_obj_value(ctx.get(), &r.objValue);
  ZV_get_con_values_all(ctx.get(), r.c.data());
  ZV_get_abs_feas_error(ctx.get(), &r.feasError);
  ZV_get_rel_opt_error(ctx.get(), &r.relOptError);
  r.functionCalls = host->functionCalls;
  r.log = out.text();
  return r;
}

// First-order conditions of HS071 at a returned point with its multipliers
// (gradient + J^T lambda + bound multipliers = 0; a negative multiplier
// holds its item at the lower side, a positive one at the upper side). The
// tolerance is that of a stop at the default opttol: an interior-point run
// leaves multipliers near 1e-5 on inactive bounds.
void expectFirstOrderPoint(const Outcome &r) {
  constexpr double kKktTol = 1e-4;
  const double lo[2] = {25.0, 40.0}, up[2] = {HUGE_VAL, 40.0};
  double grad[4], jac[8];
  zvtest::hs071Derivatives(r.x.data(), grad, jac);
  auto expectSide = [&](const std::string &what, double v, double value, double lower, double upper) {
    if (v < -kKktTol) {
      EXPECT_NEAR(value, lower, kKktTol * std::max(1.0, std::fabs(lower))) << what << " " << v;
    }
    if (v > kKktTol) {
      EXPECT_NEAR(value, upper, kKktTol * std::max(1.0, std::fabs(upper))) << what << " " << v;
    }
  };
  for (int i = 0; i < 2; ++i) expectSide("c" + std::to_string(i), r.lambda[i], r.c[i], lo[i], up[i]);
  for (int j = 0; j < 4; ++j) {
    double residual = grad[j] + r.lambda[2 + j];
    for (int i = 0; i < 2; ++i) residual += jac[4 * i + j] * r.lambda[i];
    EXPECT_NEAR(residual, 0.0, kKktTol * std::max(1.0, std::fabs(grad[j]))) << "stationarity of x" << j << r.log;
    expectSide("x" + std::to_string(j), r.lambda[2 + j], r.x[j], 1.0, 5.0);
  }
}

// The getters describe the x returned, with defined values; a success is
// feasible and a first-order point. It need not be the optimum above: a run
// that meets failures on its way can reach another local optimum of HS071,
// e.g. (1, 5, 1.4495, 3.4495) with f = 27.146.
void expectResultOfPoint(const Outcome &r) {
  const zvtest::Hs071Values v = zvtest::hs071At(r.x.data());
  EXPECT_TRUE(std::isfinite(r.obj)) << r.log;
  EXPECT_NEAR(r.obj, v.f, kValueTol * std::fabs(v.f)) << r.log;
  EXPECT_EQ(r.objValue, r.obj);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(r.c[i], v.c[i], kValueTol * std::fabs(v.c[i])) << "c" << i;
  EXPECT_NEAR(r.feasError, v.violation, kValueTol * std::max(1.0, v.violation)) << r.log;
  if (r.rc != 0) return;
  EXPECT_LE(v.violation, kFeasTol);
  EXPECT_LE(r.relOptError, kOptTol) << r.log;
  expectFirstOrderPoint(r);
}

int cleanFunctionCalls(int algorithm) {
  FailingHs071 clean;
  const Outcome r = solve(algorithm, &clean);
  EXPECT_EQ(r.rc, 0) << r.log;
  return r.functionCalls;
}

enum class At { Optimum, Start, Elsewhere };

struct Case {
  const char *what;
  int algorithm;
  FailingRoutine routine;
  HostFault fault;
  int code;
  int firstCall, lastCall;
  int rc;
  At at;
  const char *message;  // a line the log must hold, or nullptr
};

const FailingRoutine kF = FailingRoutine::Functions, kG = FailingRoutine::Gradients;

const std::vector<Case> kCases{
    // Undefined values at the final evaluation: the iterate keeps those it
    // was accepted with.
    {"final evaluation NaN constraint", kIpm, kF, HostFault::NanConstraint, 0, kLastCall, kLastCall, 0, At::Optimum,
     nullptr},
    {"final evaluation Inf constraint", kIpm, kF, HostFault::InfConstraint, 0, kLastCall, kLastCall, 0, At::Optimum,
     nullptr},
    {"final evaluation NaN objective", kIpm, kF, HostFault::NanObjective, 0, kLastCall, kLastCall, 0, At::Optimum,
     nullptr},
    // Undefined values from a call on: the last iterate with defined values.
    {"NaN constraint from the barrier's start", kIpm, kF, HostFault::NanConstraint, 0, 5, 0, -502, At::Elsewhere,
     nullptr},
    {"Inf constraint from the barrier's start", kIpm, kF, HostFault::InfConstraint, 0, 5, 0, -502, At::Elsewhere,
     nullptr},
    {"NaN constraint from an iteration on", kIpm, kF, HostFault::NanConstraint, 0, 8, 0, -502, At::Elsewhere,
     nullptr},
    {"NaN gradient from an iteration on", kIpm, kG, HostFault::NanGradient, 0, 5, 0, -502, At::Elsewhere, nullptr},
    {"scattered NaN, rarely", kIpm, kF, HostFault::ScatteredNan, 2, 1, 0, 0, At::Optimum, nullptr},
    // The barrier tries its start point once more (call 6 has values) and
    // rejects the undefined trials on its way.
    {"scattered NaN, mostly", kIpm, kF, HostFault::ScatteredNan, 10, 1, 0, 0, At::Optimum, nullptr},
    {"NaN objective from a trial on", kActive, kF, HostFault::NanObjective, 0, 5, 0, -502, At::Elsewhere, nullptr},
    {"NaN objective from a trial on", kSqp, kF, HostFault::NanObjective, 0, 5, 0, -502, At::Start, nullptr},
    {"NaN gradient at a trial", kActive, kG, HostFault::NanGradient, 0, 4, 0, -502, At::Elsewhere, nullptr},
    {"NaN gradient at a trial", kSqp, kG, HostFault::NanGradient, 0, 4, 0, -502, At::Elsewhere, nullptr},
    // Host errors: -500, and the message names the host's own code.
    {"function error at the first trial", kSqp, kF, HostFault::Code, -1, 4, 4, -500, At::Start,
     "ERROR: User routine for func_callback returned -1.\n"},
    {"function error at a later trial", kActive, kF, HostFault::Code, -700, 6, 6, -500, At::Elsewhere,
     "ERROR: User routine for func_callback returned -700.\n"},
    {"function error in an iteration", kIpm, kF, HostFault::Code, -700, 8, 8, -500, At::Elsewhere,
     "ERROR: User routine for func_callback returned -700.\n"},
    {"gradient error at a trial", kSqp, kG, HostFault::Code, -1, 4, 4, -500, At::Elsewhere,
     "ERROR: User routine for grad_callback returned -1.\n"},
    {"gradient error at a trial", kActive, kG, HostFault::Code, -3, 4, 4, -500, At::Elsewhere,
     "ERROR: User routine for grad_callback returned -3.\n"},
    {"final evaluation error", kIpm, kF, HostFault::Code, -7, kLastCall, kLastCall, -500, At::Optimum,
     "ERROR: User routine for func_callback returned -7.\n"},
};

TEST(EvaluationFailureResult, CodeAndPointOfEachCase) {
  for (const Case &k : kCases) {
    SCOPED_TRACE(std::string(k.what) + ", algorithm " + std::to_string(k.algorithm));
    FailingHs071 host;
    host.routine = k.routine;
    host.fault = k.fault;
    host.code = k.code;
    host.firstCall = k.firstCall == kLastCall ? cleanFunctionCalls(k.algorithm) : k.firstCall;
    host.lastCall = k.lastCall == kLastCall ? host.firstCall : k.lastCall;
    const Outcome r = solve(k.algorithm, &host);
    EXPECT_EQ(r.rc, k.rc) << r.log;
    expectResultOfPoint(r);
    EXPECT_LE(r.functionCalls, kFevalLimit + 1);
    if (k.at == At::Optimum) {
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.x[j], kOptimum[j], kPointTol) << "x" << j;
    } else if (k.at == At::Start) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(r.x[j], kStart[j]) << "x" << j;
    }
    if (k.message != nullptr) {
      EXPECT_NE(r.log.find(k.message), std::string::npos) << r.log;
    }
  }
}

// The multi-algorithm mode with NaN values scattered over the calls of its
// concurrent runs (which run sees which value depends on the threads):
// whichever result is kept, it is that of its point, and a success is one.
TEST(EvaluationFailureResult, MultiAlgorithmWithScatteredNan) {
  for (int share : {4, 10, 13}) {
    SCOPED_TRACE("share " + std::to_string(share));
    FailingHs071 host;
    host.fault = HostFault::ScatteredNan;
    host.code = share;
    host.firstCall = 1;
    const Outcome r = solve(kMulti, &host);
    EXPECT_LE(r.rc, 0) << r.log;
    expectResultOfPoint(r);
    EXPECT_LE(r.functionCalls, kMultiSlots * (kFevalLimit + 1) + 2);
  }
}

// SQP runs whose last trial is undefined and whose iterate, evaluated again
// after its optimality test passed, is undefined too (the NaN pattern
// starts later in the calls): the success keeps the multipliers the test
// measured, with their error, and the values saved with the point.
TEST(EvaluationFailureResult, SqpSuccessAfterUndefinedReevaluation) {
  for (int callsBefore : {108, 570}) {
    SCOPED_TRACE("calls before " + std::to_string(callsBefore));
    FailingHs071 host;
    host.fault = HostFault::ScatteredNan;
    host.code = 13;
    host.firstCall = 1;
    host.functionCalls = callsBefore;
    const Outcome r = solve(kSqp, &host);
    EXPECT_EQ(r.rc, 0) << r.log;
    expectResultOfPoint(r);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r.x[j], kOptimum[j], kPointTol) << "x" << j;
  }
}

}  // namespace
