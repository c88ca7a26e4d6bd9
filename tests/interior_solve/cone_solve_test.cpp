// Second-order cone programs solved through the C interface: a norm
// constraint and a quadratic constraint of cone shape, each as a cone and
// reformulated into quadratic rows, with their optima, log lines and
// optimality errors; a norm bound that cannot hold ends the solve with -204.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "context/context.h"
#include "solve/solve_release.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

constexpr int kNotAvailable = -600;
constexpr double kOpttol = 1e-6;  // the default optimality tolerance
// The runs stop once the optimality error is below kOpttol; on the cone
// boundary the point is then this close to the optimum.
constexpr double kValueTol = 5e-6, kPointTol = 1e-3;
constexpr const char *kOneConeLine = "Zorvan identified 1 second order cone constraint (after the presolve).";
constexpr const char *kSocpLine = "The problem is identified as a SOCP.";

struct ConeOutcome {
  int rc = 0;
  std::string log;
  double f = 0.0, absOpt = 0.0;
  std::vector<double> x, lambda;
};

ConeOutcome solveCone(ZV_context *zc, int n, const std::vector<std::pair<int, int>> &options) {
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, ZV_OUTLEV_ITER_10), 0);
  for (const auto &o : options) EXPECT_EQ(ZV_set_int_param(zc, o.first, o.second), 0);
  ConeOutcome out;
  zvtest::OutputCapture capture(zc);
  out.rc = ZV_solve(zc);
  out.log = capture.text();
  out.x.assign(static_cast<size_t>(n), 0.0);
  ZV_get_obj_value(zc, &out.f);
  ZV_get_var_primal_values_all(zc, out.x.data());
  int m = 0;
  ZV_get_number_cons(zc, &m);
  out.lambda.assign(static_cast<size_t>(std::max(m, 2)), 0.0);
  ZV_get_con_dual_values_all(zc, out.lambda.data());
  ZV_get_abs_opt_error(zc, &out.absOpt);
  return out;
}

bool holds(const std::string &log, const char *line) { return log.find(line) != std::string::npos; }

// min t s.t. x0^2 + x1^2 - t^2 <= 0, t >= 0, x0 + x1 >= 2: optimum sqrt(2)
// at (1, 1, sqrt(2)).
void buildQuadraticCone(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 2, 0.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 2.0), 0);
  const std::vector<int> cons{0, 0, 0}, vars{0, 1, 2};
  const std::vector<double> coefs{1.0, 1.0, -1.0};
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc, 3, cons.data(), vars.data(), vars.data(), coefs.data()), 0);
  const std::vector<int> lin{0, 1};
  const std::vector<double> ones{1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 1, lin.data(), ones.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 2, 1.0), 0);
}

void expectPoint(const ConeOutcome &out, double f, const std::vector<double> &x) {
  EXPECT_EQ(out.rc, 0) << out.log;
  EXPECT_NEAR(out.f, f, kValueTol);
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(out.x[j], x[j], kPointTol) << "x" << j;
  EXPECT_LE(out.absOpt, kOpttol);
}

struct Variant {
  const char *name;
  std::vector<std::pair<int, int>> options;
};

TEST(ConeSolve, NormConeSocpAndItsVariants) {
  const std::vector<Variant> variants = {
      {"defaults", {}},
      {"reformulated", {{ZV_PARAM_BAR_CONIC_ENABLE, ZV_BAR_CONIC_ENABLE_NONE}}},
      {"presolve off", {{ZV_PARAM_PRESOLVE, 0}}},
      {"four cone threads", {{ZV_PARAM_CONIC_NUMTHREADS, 4}}},
      {"ma27", {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA27}}},
      {"convex start", {{ZV_PARAM_BAR_INITPT, ZV_BAR_INITPT_CONVEX}}},
      {"dense qr", {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}}},
      {"dense qr reformulated", {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}, {ZV_PARAM_BAR_CONIC_ENABLE, ZV_BAR_CONIC_ENABLE_NONE}}},
  };
  std::string skipped;
  for (const Variant &v : variants) {
    SCOPED_TRACE(v.name);
    ContextFixture zc;
    const zvtest::KnownModel known = zvtest::buildNormConeSocp(zc.get());
    const ConeOutcome out = solveCone(zc.get(), 3, v.options);
    if (out.rc == kNotAvailable) {
      skipped += std::string(" ") + v.name;
      continue;
    }
    expectPoint(out, known.f, known.x);
    EXPECT_TRUE(holds(out.log, kOneConeLine)) << out.log;
    // The half-plane's multiplier: the unit gradient of the distance at (0, 1).
    EXPECT_NEAR(std::fabs(out.lambda[1]), 1.0 / std::sqrt(2.0), 1e-4) << out.lambda[1];
    // Identification comes first, so a problem carried as quadratics is still a SOCP.
    EXPECT_TRUE(holds(out.log, kSocpLine)) << out.log;
  }
  if (!skipped.empty()) GTEST_SKIP() << "fell back to the CG step:" << skipped;
}

TEST(ConeSolve, QuadraticConeKeepsTheBoundItFreed) {
  for (const int conic : {ZV_BAR_CONIC_ENABLE_AUTO, ZV_BAR_CONIC_ENABLE_SOC}) {
    SCOPED_TRACE(conic);
    ContextFixture zc;
    buildQuadraticCone(zc.get());
    const ConeOutcome out = solveCone(zc.get(), 3, {{ZV_PARAM_BAR_CONIC_ENABLE, conic}});
    if (out.rc == kNotAvailable) GTEST_SKIP() << "the run fell back to the CG step";
    expectPoint(out, std::sqrt(2.0), {1.0, 1.0, std::sqrt(2.0)});
    EXPECT_TRUE(holds(out.log, kOneConeLine)) << out.log;
    EXPECT_FALSE(holds(out.log, kSocpLine)) << out.log;
    // A cone stands for t >= 0 while the barrier runs; releasing the
    // solver work gives the bound back.
    ZV_context *z = zc.get();
    ASSERT_NE(z->pre_xLoBnds, nullptr);
    ASSERT_NE(z->app_xPresolveMap, nullptr);
    const int32_t t = z->app_xPresolveMap[2];
    ASSERT_GE(t, 0);
    freeLinearSolvers(z);
    EXPECT_EQ(z->pre_xLoBnds[t], 0.0);
  }
}

// min t0 + t1 s.t. ||x|| <= t0, ||x - (4, 0)|| <= t1, x1 >= 3: the point
// (2, 3) at distance sqrt(13) from both centres; the half-plane's
// multiplier is 6 / sqrt(13).
void buildTwoCones(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 0.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 2, 3.0), 0);
  const int coords[] = {0, 1}, vars[] = {0, 1};
  const double ones[] = {1.0, 1.0}, origin[] = {0.0, 0.0}, centre[] = {-4.0, 0.0};
  ASSERT_EQ(ZV_add_con_L2norm(zc, 0, 2, 2, coords, vars, ones, origin), 0);
  ASSERT_EQ(ZV_add_con_L2norm(zc, 1, 2, 2, coords, vars, ones, centre), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 2, -1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 1, 3, -1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 2, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 2, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 3, 1.0), 0);
}

// The cone measures reach the multipliers of the optimum: the constraint
// duals and the optimality error below the tolerance.
TEST(ConeSolve, ConeProgramsReachTheirMultipliers) {
  struct Case {
    const char *name;
    void (*build)(ZV_context *);
    int n;
    double f;
    std::vector<double> lambda;  // magnitudes; kNoDual for a norm row, which reports none
  };
  constexpr double kNoDual = -1.0;
  const double r13 = std::sqrt(13.0);
  const Case cases[] = {
      {"norm cone", [](ZV_context *z) { zvtest::buildNormConeSocp(z); }, 3, 3.0 * std::sqrt(2.0),
       {kNoDual, 1.0 / std::sqrt(2.0)}},
      {"quadratic cone", buildQuadraticCone, 3, std::sqrt(2.0), {1.0 / (2.0 * std::sqrt(2.0)), 1.0 / std::sqrt(2.0)}},
      {"two cones", buildTwoCones, 4, 2.0 * r13, {kNoDual, kNoDual, 6.0 / r13}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    c.build(zc.get());
    const ConeOutcome out = solveCone(zc.get(), c.n, {});
    if (out.rc == kNotAvailable) GTEST_SKIP() << "the run fell back to the CG step";
    EXPECT_EQ(out.rc, 0) << out.log;
    EXPECT_TRUE(holds(out.log, "second order cone constraint")) << out.log;
    EXPECT_NEAR(out.f, c.f, kValueTol);
    EXPECT_LE(out.absOpt, kOpttol);
    for (size_t i = 0; i < c.lambda.size(); ++i) {
      if (c.lambda[i] != kNoDual) {
        EXPECT_NEAR(std::fabs(out.lambda[i]), c.lambda[i], 1e-4) << i;
      }
    }
  }
}

// ||x|| <= -1 holds nowhere: the solve stops before its first iteration.
TEST(ConeSolve, NegativeInducedUpperBoundEndsTheSolve) {
  for (const char *name : {static_cast<const char *>(nullptr), "ball"}) {
    ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
    if (name != nullptr) {
      ASSERT_EQ(ZV_set_con_name(zc.get(), 0, name), 0);
    }
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, -1.0), 0);
    const std::vector<int> coords{0, 1}, vars{0, 1};
    const std::vector<double> coefs{1.0, 1.0}, constants{0.0, 0.0};
    ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, coords.data(), vars.data(), coefs.data(), constants.data()), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 1.0), 0);
    const ConeOutcome out = solveCone(zc.get(), 2, {});
    EXPECT_EQ(out.rc, -204);
    const std::string head = std::string("ERROR: Constraint ") + (name != nullptr ? name : "c[0]") +
                             " contains an L2 norm term with\n       a negative induced upper bound.";
    EXPECT_TRUE(holds(out.log, head.c_str())) << out.log;
  }
}

}  // namespace
