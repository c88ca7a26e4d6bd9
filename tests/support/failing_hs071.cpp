/*
 * Solves HS071 with callbacks that compute the right values first and then spoil them on selected
 * calls. The FailingHs071 record is the callbacks' user pointer, so it must outlive every solve of
 * the model. Its counters run on from solve to solve, and solveFailing reports the difference.
 */
#include "support/failing_hs071.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace zvtest {

namespace {

constexpr unsigned kScatterMultiplier = 2654435761u;  // Knuth's multiplicative hash
constexpr int kScatterShift = 28;                     // its top four bits: 0..15

// With firstCall 3 and lastCall 5, calls 3, 4 and 5 fail; with lastCall 0, call 3 and all later
// ones do.
bool failsAt(const FailingHs071 &h, FailingRoutine r, int call) {
  return h.routine == r && h.firstCall > 0 && call >= h.firstCall && (h.lastCall == 0 || call <= h.lastCall);
}

// The unsigned product wraps modulo 2^32 and the shift leaves 0..15. Call 1 gives 9 and call 2
// gives 3, so a share of 4 hits call 2 but not call 1.
bool scatteredHit(int call, int share) {
  return static_cast<int>((static_cast<unsigned>(call) * kScatterMultiplier) >> kScatterShift) < share;
}

int functionRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *h = static_cast<FailingHs071 *>(user);
  // The atomic increment gives each concurrent call its own number, and the decision below uses
  // that copy rather than the shared counter.
  const int call = ++h->functionCalls;
  if (h->sleepMicros > 0) std::this_thread::sleep_for(std::chrono::microseconds(h->sleepMicros));
  hs071Values(rq->x, rs->obj, rs->c);
  if (!failsAt(*h, FailingRoutine::Functions, call)) return 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  switch (h->fault) {
    case HostFault::Code: return h->code;
    case HostFault::NanConstraint: rs->c[0] = nan; break;
    case HostFault::InfConstraint: rs->c[0] = std::numeric_limits<double>::infinity(); break;
    case HostFault::NanObjective: *rs->obj = nan; break;
    case HostFault::ScatteredNan:
      // Here code is the share out of 16, not a return value, and it applies only inside the
      // failing window.
      if (scatteredHit(call, h->code)) rs->c[1] = nan;
      break;
    case HostFault::NanGradient: break;
  }
  return 0;
}

int gradientRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *h = static_cast<FailingHs071 *>(user);
  const int call = ++h->gradientCalls;
  hs071Derivatives(rq->x, rs->objGrad, rs->jac);
  if (!failsAt(*h, FailingRoutine::Gradients, call)) return 0;
  if (h->fault == HostFault::Code) return h->code;
  if (h->fault == HostFault::NanGradient) rs->objGrad[0] = std::numeric_limits<double>::quiet_NaN();
  return 0;
}

}  // namespace

void buildFailingHs071(ZV_context *zc, FailingHs071 *host) {
  buildHs071Model(zc, false, false, true, functionRoutine, host, gradientRoutine);
}

// The call number counts from the host's creation: to hit the second call of a later solve, pass
// functionCalls + 2.
void failFunctionsOnce(FailingHs071 *host, int call, HostFault fault, int code) {
  host->routine = FailingRoutine::Functions;
  host->fault = fault;
  host->code = code;
  host->firstCall = host->lastCall = call;
}

FailingOutcome solveFailing(ZV_context *zc, FailingHs071 *host) {
  FailingOutcome r;
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2), 0);
  OutputCapture out(zc);
  const int before = host->functionCalls;
  const auto start = std::chrono::steady_clock::now();
  r.rc = ZV_solve(zc);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.functionCalls = host->functionCalls - before;
  r.log = out.text();
  r.x.assign(4, 0.0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, r.x.data()), 0);
  EXPECT_EQ(ZV_get_obj_value(zc, &r.f), 0);
  EXPECT_EQ(ZV_get_number_iters(zc, &r.iterations), 0);
  return r;
}

Hs071Values hs071At(const double *x) {
  Hs071Values v;
  hs071Values(x, &v.f, v.c);
  // The product row counts only when below 25, the sphere row on both sides. At the start (1, 5,
  // 5, 1) the rows are 25 and 52, so the violation is 12.
  v.violation = std::max({0.0, 25.0 - v.c[0], std::fabs(v.c[1] - 40.0)});
  for (int j = 0; j < 4; ++j) v.violation = std::max({v.violation, 1.0 - x[j], x[j] - 5.0});
  return v;
}

}  // namespace zvtest
