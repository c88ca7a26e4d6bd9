// The finite-difference stop through ZV_solve: a host objective with noise
// of relative size 1e-7 under forward differences ends by the error-bound
// test (code 0 and its hint) in the interior-point, active-set and SQP
// methods; a noise-free objective ends as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/interior_outcome.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kNoise = 1e-7;
const char *const kHint = "HINT: Stopped because error in finite-difference gradient approximation exceeds";

// A value in [-1, 1] that depends on every bit of x: the same point always
// gets the same noise, a neighbouring one an unrelated value.
double noiseAt(const double *x, int n) {
  uint64_t h = 1469598103934665603ull;
  for (int j = 0; j < n; ++j) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x[j], sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
    h ^= h >> 29;
  }
  return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

// min 1 + (x0 - 1)^2 + 2 (x1 - 2)^2  s.t.  x0 + x1 <= 2: optimum (1/3, 5/3),
// f = 5/3, multiplier 4/3; the objective times (1 + noise * r(x)).
int noisyFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *data) {
  const double *x = rq->x;
  const double noise = *static_cast<const double *>(data);
  const double f = 1.0 + (x[0] - 1.0) * (x[0] - 1.0) + 2.0 * (x[1] - 2.0) * (x[1] - 2.0);
  *rs->obj = f * (1.0 + noise * noiseAt(x, 2));
  return 0;
}

int noisyH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double s = rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F ? 0.0 : *rq->sigma;
  rs->hess[0] = 2.0 * s;
  rs->hess[1] = 4.0 * s;
  return 0;
}

void buildNoisyModel(ZV_context *zc, double *noise) {
  const std::vector<int> vars{0, 1};
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{3.0, -1.0}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 0, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, noisyFc, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, noise), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 2, vars.data(), 0, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 2, vars.data(), vars.data(), noisyH), 0);
}

struct Method {
  const char *name;
  int algorithm;
};

class FinDiffStop : public ::testing::TestWithParam<Method> {};

zvtest::SolveOutcome solveNoisy(double noise, int algorithm, int terminate) {
  zvtest::ContextFixture zc;
  buildNoisyModel(zc.get(), &noise);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NLP_ALGORITHM, algorithm), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_GRADOPT, ZV_GRADOPT_FORWARD), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_FINDIFF_TERMINATE, terminate), 0);
  return zvtest::solveAndCollect(zc.get(), 2, 1);
}

// The forward differences of a noisy objective carry errors far above the
// optimality tolerance: once two iterations stall, the error bounds explain
// the remaining optimality error and the solve ends as optimal with the hint.
// Without the test the run goes on to another end.
TEST_P(FinDiffStop, NoisyObjectiveStopsByTheErrorBoundTest) {
  const zvtest::SolveOutcome out = solveNoisy(kNoise, GetParam().algorithm, ZV_FINDIFF_TERMINATE_ERREST);
  EXPECT_EQ(out.rc, 0) << out.log;
  EXPECT_NE(out.log.find("EXIT: Locally optimal solution found."), std::string::npos) << out.log;
  EXPECT_NE(out.log.find(kHint), std::string::npos) << out.log;
  EXPECT_LE(out.x[0] + out.x[1], 2.0 + 1e-6);
  const zvtest::SolveOutcome none = solveNoisy(kNoise, GetParam().algorithm, ZV_FINDIFF_TERMINATE_NONE);
  EXPECT_EQ(none.log.find(kHint), std::string::npos) << none.log;
  EXPECT_NE(none.rc, 0) << none.log;
}

TEST_P(FinDiffStop, NoiseFreeObjectiveEndsAsBefore) {
  const zvtest::SolveOutcome out = solveNoisy(0.0, GetParam().algorithm, ZV_FINDIFF_TERMINATE_ERREST);
  const zvtest::SolveOutcome none = solveNoisy(0.0, GetParam().algorithm, ZV_FINDIFF_TERMINATE_NONE);
  EXPECT_EQ(out.rc, 0) << out.log;
  EXPECT_NEAR(out.f, 5.0 / 3.0, 1e-6);
  EXPECT_EQ(out.log.find(kHint), std::string::npos) << out.log;
  EXPECT_EQ(out.iters, none.iters);
  EXPECT_EQ(out.x, none.x);
}

INSTANTIATE_TEST_SUITE_P(Methods, FinDiffStop,
                         ::testing::Values(Method{"InteriorPoint", ZV_ALG_BAR_DIRECT}, Method{"ActiveSet", ZV_ALG_ACT_CG},
                                           Method{"Sqp", ZV_ALG_ACT_SQP}),
                         [](const ::testing::TestParamInfo<Method> &info) { return std::string(info.param.name); });

}  // namespace
