/*
 * Evaluates HS071 under a FaultPlan that says which function calls fail and how. The plan is the
 * callback's user pointer, so it must stay alive while the model is solved. Its call count is a
 * plain int that carries over between solves, so the routine must not run on two threads at once.
 */
#include "support/faulty_hs071.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace zvtest {

namespace {

int faultyFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *plan = static_cast<FaultPlan *>(user);
  // Counted before failsNow, which reads this counter, so the first call is number 1.
  ++plan->calls;
  if (plan->sleepMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(plan->sleepMicros));
  hs071Values(rq->x, rs->obj, rs->c);
  if (!plan->failsNow()) return 0;
  // A nonzero code takes precedence, and the constraint values then stay correct.
  if (plan->code != 0) return plan->code;
  rs->c[0] = plan->value;
  return 0;
}

}  // namespace

// For call 3 the window is 3 <= calls < 4. The infinity matters only when code is 0.
FaultPlan failingOnce(int call, int code) {
  FaultPlan plan;
  plan.failFromCall = call;
  plan.failCalls = 1;
  plan.code = code;
  plan.value = std::numeric_limits<double>::infinity();
  return plan;
}

void buildFaultyHs071(ZV_context *zc, FaultPlan *plan) { buildHs071Model(zc, false, false, true, faultyFc, plan); }

FaultyOutcome solveFaulty(ZV_context *zc, FaultPlan *plan) {
  FaultyOutcome r;
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2), 0);
  OutputCapture out(zc);
  const int before = plan->calls;
  const auto start = std::chrono::steady_clock::now();
  r.rc = ZV_solve(zc);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.calls = plan->calls - before;
  r.log = out.text();
  r.x.assign(4, 0.0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, r.x.data()), 0);
  EXPECT_EQ(ZV_get_obj_value(zc, &r.f), 0);
  EXPECT_EQ(ZV_get_number_iters(zc, &r.iterations), 0);
  return r;
}

double hs071Objective(const std::vector<double> &x) {
  double f = 0.0, c[2];
  hs071Values(x.data(), &f, c);
  return f;
}

// Needs at least four entries in x; a feasible point gives 0, never a negative margin.
double hs071Violation(const std::vector<double> &x) {
  double f = 0.0, c[2];
  hs071Values(x.data(), &f, c);
  double v = std::max({25.0 - c[0], std::fabs(c[1] - 40.0), 0.0});
  for (double xj : x) v = std::max({v, 1.0 - xj, xj - 5.0});
  return v;
}

}  // namespace zvtest
