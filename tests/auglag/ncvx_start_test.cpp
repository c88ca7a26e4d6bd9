// The start point for non-convex quadratic models through the C interface:
// min x0 x1 on [1, 2] x [-2, -1], whose only local minimum is the corner
// (2, -2) with f = -4, solved in each ncvx_qcqp_init mode.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

const char *const kStartLine = "Zorvan set start point with the strategy specified by ncvx_qcqp_init.\n";

void buildCornerModel(ZV_context *zc) {
  const int v0 = 0, v1 = 1;
  const double one = 1.0;
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{1.0, -2.0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{2.0, -1.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, &v0, &v1, &one), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{1.2, -1.2}.data()), 0);
}

// Every point the host's constraint routine is asked about.
struct Watch {
  std::vector<std::vector<double>> points;
};

int watchFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  static_cast<Watch *>(user)->points.push_back({rq->x[0], rq->x[1]});
  rs->c[0] = rq->x[0] - rq->x[1];
  return 0;
}

int watchGa(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *rs, void *) {
  rs->jac[0] = 1.0;
  rs->jac[1] = -1.0;
  return 0;
}

// An inactive constraint x0 - x1 in [-100, 100] evaluated by the host, which
// records the points it is evaluated at.
void addWatch(ZV_context *zc, Watch *watch) {
  const int con = 0;
  const int cons[2] = {0, 0}, vars[2] = {0, 1};
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, -100.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 100.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 0, 1, &con, watchFc, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 0, nullptr, 2, cons, vars, watchGa), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, watch), 0);
}

// min x0 + x1 s.t. x0 x1 >= 1 on [0.5, 4]^2: an indefinite quadratic form
// in the row, but a convex feasible set, so (1, 1) with f = 2 is the only
// local minimum.
void buildHyperbolaModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0.5, 0.5}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{4.0, 4.0}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 1, 1.0), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{3.0, 2.0}.data()), 0);
}

struct Outcome {
  int rc = 99;
  double f = 0.0;
  std::vector<double> x = {0.0, 0.0};
  std::string log;
  std::string printed;  // on standard output
};

Outcome solveInMode(int mode, Watch *watch, void (*build)(ZV_context *) = buildCornerModel) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  build(zc.get());
  if (watch != nullptr) addWatch(zc.get(), watch);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_NCVX_QCQP_INIT, mode), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 1), 0);
  Outcome out;
  testing::internal::CaptureStdout();
  out.rc = ZV_solve(zc.get());
  out.printed = testing::internal::GetCapturedStdout();
  ZV_get_obj_value(zc.get(), &out.f);
  ZV_get_var_primal_values_all(zc.get(), out.x.data());
  out.log = capture.text();
  return out;
}

TEST(NcvxStartPoint, EveryModeSetsTheStartAndReachesTheCorner) {
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    const Outcome out = solveInMode(mode, nullptr);
    EXPECT_EQ(out.rc, 0) << out.log;
    EXPECT_NEAR(out.x[0], 2.0, 1e-5);
    EXPECT_NEAR(out.x[1], -2.0, 1e-5);
    EXPECT_NEAR(out.f, -4.0, 1e-5);
    EXPECT_NE(out.log.find(kStartLine), std::string::npos) << out.log;
    EXPECT_EQ(out.printed, "") << "the auxiliary solve prints nothing";
  }
}

TEST(NcvxStartPoint, NonConvexRowReachesItsOnlyMinimum) {
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    const Outcome out = solveInMode(mode, nullptr, buildHyperbolaModel);
    EXPECT_EQ(out.rc, 0) << out.log;
    EXPECT_NEAR(out.x[0], 1.0, 1e-5);
    EXPECT_NEAR(out.x[1], 1.0, 1e-5);
    EXPECT_NEAR(out.f, 2.0, 1e-5);
    EXPECT_NE(out.log.find(kStartLine), std::string::npos) << out.log;
  }
}

TEST(NcvxStartPoint, NoneAndAutoLeaveTheStartAlone) {
  for (int mode : {ZV_NCVX_QCQP_INIT_NONE, ZV_NCVX_QCQP_INIT_AUTO}) {
    SCOPED_TRACE(mode);
    const Outcome out = solveInMode(mode, nullptr);
    EXPECT_EQ(out.rc, 0) << out.log;
    EXPECT_EQ(out.log.find(kStartLine), std::string::npos) << out.log;
  }
}

// The envelope LP of modes 1 and 2 has the corner as its unique optimum:
// the first point evaluated after the host's own start is next to it.
TEST(NcvxStartPoint, EnvelopeModesStartAtTheCorner) {
  for (int mode : {ZV_NCVX_QCQP_INIT_LINEAR, ZV_NCVX_QCQP_INIT_HYBRID}) {
    SCOPED_TRACE(mode);
    Watch watch;
    const Outcome out = solveInMode(mode, &watch);
    EXPECT_EQ(out.rc, 0) << out.log;
    ASSERT_FALSE(watch.points.empty());
    const std::vector<double> host = watch.points.front();
    EXPECT_NEAR(host[0], 1.2, 1e-12);
    EXPECT_NEAR(host[1], -1.2, 1e-12);
    const std::vector<double> *start = nullptr;
    for (const auto &p : watch.points) {
      if (p != host) {
        start = &p;
        break;
      }
    }
    ASSERT_NE(start, nullptr) << out.log;
    EXPECT_NEAR((*start)[0], 2.0, 1e-2) << out.log;
    EXPECT_NEAR((*start)[1], -2.0, 1e-2) << out.log;
    EXPECT_NEAR(out.x[0], 2.0, 1e-5);
    EXPECT_NEAR(out.x[1], -2.0, 1e-5);
  }
}

}  // namespace
