// Parallel rows, dependent equality rows and implied complementarities
// through ZV_solve with presolve on and off: the same optimum from the same
// LP stand-in in the interior-point slot, the elimination messages, and
// postsolved multipliers that satisfy the optimality conditions of the
// application problem with the library's signs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "presolve/presolved_lp_solver.h"
#include "support/barrier_slot.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using Params = std::vector<std::pair<const char *, int>>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-7;

struct LpProbe {
  const char *name;
  V c, xLo, xUp;
  std::vector<Term> terms;
  V cLo, cUp;
  Params params;
  std::vector<const char *> messages;  // with presolve on
  V x;
  double f;
  V lambda;  // with presolve on; empty when only their validity counts
  int goal = 0;  // 1 maximises
};
void PrintTo(const LpProbe &p, std::ostream *os) { *os << p.name; }

struct Solved {
  int rc = 0;
  double f = 0.0;
  V x, lambda;
  std::string log;
};

Solved solveLp(const LpProbe &p, int presolve) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  buildFromTerms(zc, p.goal, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolve", presolve), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolve_dbg", 1), 0);
  for (const auto &[name, value] : p.params) EXPECT_EQ(ZV_set_int_param_by_name(zc, name, value), 0);
  zvtest::BarrierSlotRoutine lpSolver([](ZV_context *c) { EXPECT_EQ(solvePresolvedLp(c), 0); });
  zvtest::OutputCapture out(zc);
  Solved s;
  s.rc = ZV_solve(zc);
  s.log = out.text();
  s.x.resize(p.c.size());
  s.lambda.resize(p.c.size() + p.cLo.size());
  int status = 0;
  ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data());
  return s;
}

class ReducedLps : public ::testing::TestWithParam<LpProbe> {};

TEST_P(ReducedLps, PresolveOnAndOffReachTheSameOptimum) {
  const LpProbe &p = GetParam();
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve == 1 ? "presolve on" : "presolve off");
    const Solved s = solveLp(p, presolve);
    ASSERT_EQ(s.rc, 0) << s.log;
    EXPECT_NEAR(s.f, p.f, kTol);
    for (size_t j = 0; j < p.x.size(); ++j) EXPECT_NEAR(s.x[j], p.x[j], kTol) << "x" << j;
    expectLinearOptimality(p.goal, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp, s.x, s.lambda, kTol);
    if (presolve == 0) continue;
    for (const char *message : p.messages) EXPECT_NE(s.log.find(message), std::string::npos) << message << s.log;
    for (size_t k = 0; k < p.lambda.size(); ++k) EXPECT_NEAR(s.lambda[k], p.lambda[k], kTol) << "multiplier " << k;
    EXPECT_NE(s.log.find("dualSignErr=0\n"), std::string::npos) << s.log;
  }
}

const char *const kOneRow = "Zorvan presolve eliminated 0 variables and 1 constraint.\n";
const char *const kImpliedEquality = ") (ineqs: 0 / ineqEq: 0 / implied eq: 1)\n";

// min x0 + 2 x1 over [0, 10]^2 with x0 + x1 <= 4 and 2 x0 + 2 x1 >= 8 in
// either order: the rows meet in x0 + x1 = 4, and the multiplier -1 of
// that equality belongs to the >= row (as -0.5) whichever row is kept.
INSTANTIATE_TEST_SUITE_P(
    Probes, ReducedLps,
    ::testing::Values(
        LpProbe{"ImpliedEqualityUpperRowFirst", {1, 2}, {0, 0}, {10, 10},
                {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 2}}, {-kInf, 8}, {4, kInf}, {},
                {kOneRow, "  Parallel rows:           1 (", kImpliedEquality},
                {4, 0}, 4, {0, -0.5, 0, -1}},
        LpProbe{"ImpliedEqualityLowerRowFirst", {1, 2}, {0, 0}, {10, 10},
                {{0, 0, 2}, {0, 1, 2}, {1, 0, 1}, {1, 1, 1}}, {8, -kInf}, {kInf, 4}, {},
                {kOneRow, "  Parallel rows:           1 (", kImpliedEquality},
                {4, 0}, 4, {-0.5, 0, 0, -1}},
        // The same as a maximisation of -x0 - 2 x1, whose multipliers have
        // the other sign.
        LpProbe{"ImpliedEqualityWhenMaximising", {-1, -2}, {0, 0}, {10, 10},
                {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 2}}, {-kInf, 8}, {4, kInf}, {},
                {kOneRow, kImpliedEquality}, {4, 0}, -4, {0, 0.5, 0, 1}, 1},
        // min x0 + 2 x1 + 3 x2, x0 + x1 + x2 = 2 twice (once doubled).
        LpProbe{"DuplicateEqualities", {1, 2, 3}, {0, 0, 0}, {10, 10, 10},
                {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 2}, {1, 1, 2}, {1, 2, 2}}, {2, 4}, {2, 4}, {},
                {kOneRow, ") (ineqs: 1 / ineqEq: 0 / implied eq: 0)\n"},
                {2, 0, 0}, 2, {-1, 0, 0, -1, -2}},
        // The third row is the sum of the first two, right-hand side
        // included; substitutions off so that the rows stay.
        LpProbe{"DependentEqualities", {1, 1, 3, 1}, {0, 0, 0, 0}, {10, 10, 10, 10},
                {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1},
                 {2, 0, 1}, {2, 1, 2}, {2, 2, 2}, {2, 3, 1}},
                {3, 3, 6}, {3, 3, 6}, {{"presolveop_redundant", 2}, {"presolveop_substitution", 0}},
                {kOneRow}, {0, 3, 0, 0}, 3, {}}),
    [](const ::testing::TestParamInfo<LpProbe> &info) { return std::string(info.param.name); });

TEST(ReducedLpEdges, ContradictingDuplicateEqualitiesEndTheSolve) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  buildFromTerms(zc, 0, {1, 2, 3}, {0, 0, 0}, {10, 10, 10},
                 {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 2}, {1, 1, 2}, {1, 2, 2}}, {2, 5}, {2, 5});
  zvtest::OutputCapture out(zc);
  EXPECT_EQ(ZV_solve(zc), -204);
  EXPECT_NE(out.text().find("ERROR: Inconsistent constraint bounds deduced from presolve.\n"
                            "       Inconsistent bounds between c[0] and c[1]\n"),
            std::string::npos)
      << out.text();
  const PresolveErrorRecord e = presolveError(zc);
  EXPECT_EQ(e.component, 3);
  EXPECT_EQ(e.index, 0);
  EXPECT_EQ(e.error, -204);
}

// x0 + x1 + x2 + x4 = 4 with x4 fixed at 1 is x0 + x1 + x2 = 3 to the
// presolve; the third row then contradicts the sum of the first two (6
// against 7), which the detection must see on the working sides.
TEST(ReducedLpEdges, DependentRowsUseTheWorkingSides) {
  const LpProbe p{"WorkingSides", {1, 1, 3, 1, 0}, {0, 0, 0, 0, 1}, {10, 10, 10, 10, 1},
                  {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {0, 4, 1}, {1, 1, 1}, {1, 2, 1}, {1, 3, 1},
                   {2, 0, 1}, {2, 1, 2}, {2, 2, 2}, {2, 3, 1}},
                  {4, 3, 7}, {4, 3, 7}, {{"presolveop_redundant", 2}, {"presolveop_substitution", 0}},
                  {}, {}, 0.0, {}};
  for (int presolve : {0, 1}) {
    const Solved s = solveLp(p, presolve);
    EXPECT_EQ(s.rc, -200) << s.log;
  }
}

// min (x0 - 1)^2 + (x1 - 1)^2, 2 x0 x1 <= 0, x >= 0: the constraint
// becomes the pair x0 x1 = 0 of the presolved problem. Its optimum (1, 0)
// with a zero bound multiplier goes back through the postsolve, which
// gives the constraint the multiplier 1 that closes stationarity.
TEST(ImpliedComplementarityProbe, ConstraintBecomesAPairAndGetsItsMultiplier) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{0, 0}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, V{0}.data()), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 1, 2.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 1, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, -2.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 1, -2.0), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 2.0), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "scale", ZV_SCALE_NEVER), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolve_dbg", 1), 0);
  zvtest::BarrierSlotRoutine presolvedOptimum([](ZV_context *c) {
    ASSERT_EQ(c->pre_m, 0);
    ASSERT_EQ(c->pre_n, 2);
    ASSERT_EQ(c->pre_ncc, 1);
    EXPECT_EQ(c->pre_ccIndexList1[0], 0);
    EXPECT_EQ(c->pre_ccIndexList2[0], 1);
    EXPECT_EQ(c->pre_ccPartner[0], 1);
    EXPECT_EQ(c->pre_ccPartner[1], 0);
    c->pre_x[0] = 1.0;
    c->pre_x[1] = 0.0;
    c->pre_l[0] = c->pre_l[1] = 0.0;
    EXPECT_EQ(evaluateFinalPoint(c), 0);
  });
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(ZV_solve(zc), 0) << out.text();
  const std::string text = out.text();
  EXPECT_NE(text.find("Zorvan presolve eliminated 0 variables and 1 constraint.\n"
                      "Zorvan presolve detected 1 implied complementarity constraint.\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Implied comp:            1 ("), std::string::npos) << text;
  int status = 0;
  double f = 0.0;
  V x(2), lambda(3);
  ASSERT_EQ(ZV_get_solution(zc, &status, &f, x.data(), lambda.data()), 0);
  EXPECT_NEAR(f, 1.0, 1e-12);
  EXPECT_EQ(x, (V{1, 0}));
  // Stationarity of x1: 2 (x1 - 1) + lambda 2 x0 + z1 = 0, with lambda >= 1
  // on the upper side and z1 <= 0 on the bound x1 >= 0.
  EXPECT_GE(lambda[0], 1.0 - 1e-12);
  EXPECT_LE(lambda[2], 1e-12);
  EXPECT_NEAR(2.0 * (x[1] - 1.0) + lambda[0] * 2.0 * x[0] + lambda[2], 0.0, 1e-12);
  EXPECT_NEAR(2.0 * (x[0] - 1.0) + lambda[0] * 2.0 * x[1] + lambda[1], 0.0, 1e-12);
  EXPECT_NE(text.find("->AFTER POST-SOLVE UPDATES: dualFeas=0.000000e+00"), std::string::npos) << text;
}

}  // namespace
}  // namespace presolvetest
