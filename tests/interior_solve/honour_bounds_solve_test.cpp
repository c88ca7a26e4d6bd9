// The host's honour-bounds marks through the C interface. The model's
// routines fail outside the box, as routines that the option protects
// would: min (x0 - 10)^2 + (x1 + 10)^2 + (x2 - 3)^2 subject to
// x0 x1 + x2 >= 2 and x in [1, 5], optimum 146 at (5, 1, 3). From a start
// just inside the lower bounds the barrier's slacks start pushed away from
// the bounds, so the iterates can leave the box unless the marks keep them
// inside.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int kVars = 3;
constexpr double kLower = 1.0, kUpper = 5.0;
constexpr double kOptimum = 146.0;
const std::vector<double> kOptimalX{5.0, 1.0, 3.0};
constexpr int kRoutineFailed = -1;

struct Host {
  std::vector<int> marked = std::vector<int>(kVars, 1);  // variables whose bounds must hold
  int calls = 0;
  int outside = 0;  // calls at a point outside a marked variable's bounds
  bool outsideMarked(const double *x) {
    ++calls;
    for (int j = 0; j < kVars; ++j) {
      if (marked[j] != 0 && (x[j] < kLower || x[j] > kUpper)) {
        ++outside;
        return true;
      }
    }
    return false;
  }
};

int values(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const double *x = rq->x;
  if (static_cast<Host *>(user)->outsideMarked(x)) return kRoutineFailed;
  *rs->obj = (x[0] - 10) * (x[0] - 10) + (x[1] + 10) * (x[1] + 10) + (x[2] - 3) * (x[2] - 3);
  rs->c[0] = x[0] * x[1] + x[2];
  return 0;
}

int derivatives(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  const double *x = rq->x;
  if (static_cast<Host *>(user)->outsideMarked(x)) return kRoutineFailed;
  rs->objGrad[0] = 2 * (x[0] - 10);
  rs->objGrad[1] = 2 * (x[1] + 10);
  rs->objGrad[2] = 2 * (x[2] - 3);
  rs->jac[0] = x[1];
  rs->jac[1] = x[0];
  rs->jac[2] = 1.0;
  return 0;
}

using Params = std::vector<std::pair<int, int>>;

void build(ZV_context *zc, Host *host) {
  ASSERT_EQ(ZV_add_vars(zc, kVars, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>(kVars, kLower).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>(kVars, kUpper).data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 2.0), 0);
  EvalCallback *cb = nullptr;
  const int cons[] = {0}, gradVars[] = {0, 1, 2}, jacCons[] = {0, 0, 0}, jacVars[] = {0, 1, 2};
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 1, cons, values, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, host), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, kVars, gradVars, kVars, jacCons, jacVars, derivatives), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
}

struct Outcome {
  int rc = 0;
  double f = 0.0;
  std::vector<double> x = std::vector<double>(kVars);
  int calls = 0;
};

Outcome solve(ZV_context *zc, Host *host, const Params &params) {
  const std::vector<double> start(kVars, kLower + 1e-3);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc, start.data()), 0);
  for (const auto &[param, value] : params) EXPECT_EQ(ZV_set_int_param(zc, param, value), 0) << param;
  host->calls = 0;
  Outcome o;
  o.rc = ZV_solve(zc);
  ZV_get_obj_value(zc, &o.f);
  ZV_get_var_primal_values_all(zc, o.x.data());
  o.calls = host->calls;
  return o;
}

void expectOptimum(const Outcome &o) {
  EXPECT_EQ(o.rc, 0);
  EXPECT_NEAR(o.f, kOptimum, 1e-4);
  for (int j = 0; j < kVars; ++j) EXPECT_NEAR(o.x[j], kOptimalX[j], 1e-5) << j;
}

const int kAlgorithms[] = {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG};

TEST(InteriorHonourBounds, RoutinesAreNeverCalledOutsideTheMarkedBounds) {
  struct Case {
    const char *name;
    Params params;
    std::vector<int> perVar;  // per-variable marks; empty: none
  };
  const Case cases[] = {
      {"honorbnds always", {{ZV_PARAM_HONORBNDS, ZV_HONORBNDS_ALWAYS}}, {}},
      {"per-variable marks", {{ZV_PARAM_HONORBNDS, ZV_HONORBNDS_NO}}, {1, 1, 0}},
      {"bar_feasible stay", {{ZV_PARAM_BAR_FEASIBLE, ZV_BAR_FEASIBLE_STAY}}, {}},
  };
  for (const int alg : kAlgorithms) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", algorithm " + std::to_string(alg));
      zvtest::ContextFixture zc;
      Host host;
      build(zc.get(), &host);
      if (!c.perVar.empty()) {
        ASSERT_EQ(ZV_set_var_honorbnds_all(zc.get(), c.perVar.data()), 0);
        host.marked = c.perVar;
      }
      Params params = c.params;
      params.emplace_back(ZV_PARAM_NLP_ALGORITHM, alg);
      expectOptimum(solve(zc.get(), &host, params));
      EXPECT_EQ(host.outside, 0);
    }
  }
}

// A solve on a context gives what a fresh context gives: the marks of a
// feasible-mode solve (every variable honoured) do not reach the next one.
TEST(InteriorHonourBounds, MarksOfOneSolveDoNotReachTheNext) {
  for (const int alg : kAlgorithms) {
    SCOPED_TRACE("algorithm " + std::to_string(alg));
    const Params plain{{ZV_PARAM_NLP_ALGORITHM, alg}, {ZV_PARAM_HONORBNDS, ZV_HONORBNDS_NO},
                       {ZV_PARAM_BAR_FEASIBLE, ZV_BAR_FEASIBLE_NO}};
    zvtest::ContextFixture fresh;
    Host freshHost;
    freshHost.marked.assign(kVars, 0);
    build(fresh.get(), &freshHost);
    const Outcome alone = solve(fresh.get(), &freshHost, plain);
    expectOptimum(alone);

    zvtest::ContextFixture zc;
    Host host;
    host.marked.assign(kVars, 0);
    build(zc.get(), &host);
    expectOptimum(solve(zc.get(), &host, {{ZV_PARAM_NLP_ALGORITHM, alg}, {ZV_PARAM_BAR_FEASIBLE, ZV_BAR_FEASIBLE_STAY}}));
    const Outcome second = solve(zc.get(), &host, plain);
    EXPECT_EQ(second.calls, alone.calls);
    EXPECT_EQ(second.x, alone.x);
    EXPECT_EQ(second.f, alone.f);
  }
}

}  // namespace
