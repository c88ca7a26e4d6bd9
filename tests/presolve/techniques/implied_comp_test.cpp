// Implied complementarity: which single bilinear constraints become pairs
// (exact side and bound tests), the pairs of the presolved problem, and the
// multiplier the postsolve gives the removed constraint.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "presolve/techniques/implied_comp.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "presolve/problem/presolved_setup.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

// One product coef * x[var1] * x[var2]; equal indices give a square, which the table uses as a
// term that must not become a pair.
struct Bilinear {
  int var1, var2;
  double coef;
};

// The constant is part of the constraint body, so what counts is the side less the constant: "x y
// + 2 <= 2" has up 2 and constant 2, which leaves x y <= 0.
struct CompCase {
  const char *name;
  std::vector<Bilinear> terms;  // of the one constraint over x, y, z
  std::vector<std::pair<int, double>> linear;
  double lo, up, constant;
  V xLo;
  bool paired;  // x and z form a complementarity pair of the model
  int sign;     // of the record, 0 when the constraint stays
};

// A failed ASSERT here returns from this helper only, so the caller wraps the call in
// ASSERT_NO_FATAL_FAILURE to stop as well. Upper variable bounds are not set and keep their
// defaults.
void build(ZV_context *zc, const CompCase &c) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, c.xLo.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(zc, V{c.lo}.data()), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, V{c.up}.data()), 0);
  for (const Bilinear &t : c.terms) ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, t.var1, t.var2, t.coef), 0);
  for (const auto &[var, coef] : c.linear) ASSERT_EQ(ZV_add_con_linear_term(zc, 0, var, coef), 0);
  if (c.constant != 0.0) {
    ASSERT_EQ(ZV_add_con_constant(zc, 0, c.constant), 0);
  }
  // The pair takes x and z, so x is already matched when the product x y is examined, while y is
  // still free.
  if (c.paired) {
    const int type = 0, first = 0, second = 2;
    ASSERT_EQ(ZV_add_compcons(zc, 1, &type, &first, &second, nullptr), 0);
  }
}

TEST(ImpliedComplementarity, OnlyAnExactBilinearComplementarityBecomesAPair) {
  const V zero{0, 0, 0};
  // The last number is the expected sign: 1 when a positive product is held from above by 0, -1
  // when a negative one is held from below, 0 when the constraint must stay. The two 1e-12 cases,
  // one on the side and one on a lower bound, pin that no tolerance is applied.
  const std::vector<CompCase> cases{
      {"x y <= 0", {{0, 1, 1}}, {}, -kInf, 0, 0, zero, false, 1},
      {"x y + 2 <= 2", {{0, 1, 1}}, {}, -kInf, 2, 2, zero, false, 1},
      {"-x y >= 0", {{0, 1, -1}}, {}, 0, kInf, 0, zero, false, -1},
      {"x y <= 1e-12", {{0, 1, 1}}, {}, -kInf, 1e-12, 0, zero, false, 0},
      {"x y >= 0", {{0, 1, 1}}, {}, 0, kInf, 0, zero, false, 0},
      {"x x <= 0", {{0, 0, 1}}, {}, -kInf, 0, 0, zero, false, 0},
      {"x y + z <= 0", {{0, 1, 1}}, {{2, 1.0}}, -kInf, 0, 0, zero, false, 0},
      {"x y + x z <= 0", {{0, 1, 1}, {0, 2, 1}}, {}, -kInf, 0, 0, zero, false, 0},
      {"x y <= 0 with x in a pair", {{0, 1, 1}}, {}, -kInf, 0, 0, zero, true, 0},
      {"x y <= 0 with y >= 1e-12", {{0, 1, 1}}, {}, -kInf, 0, 0, {0, 1e-12, 0}, false, 0},
  };
  for (const CompCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(build(zc, c));
    PresolveData *pd = startPresolve(zc, 0);
    presolveImpliedComplementarity(zc, pd);
    // Serves as both count and flag: a converted constraint leaves the rows (1 - 1 = 0) and joins
    // the pairs, on top of the model's own.
    const int records = c.sign != 0 ? 1 : 0;
    ASSERT_EQ(recordCount(pd, RECORDS_IMPLIED_COMP), records);
    EXPECT_EQ(zc->app_cPresolveRemoved[0], records);
    EXPECT_EQ(zc->app_cPresolveType[0], records == 1 ? 10 : 0);
    // The pre_ sizes and pair lists checked below are read only after this call, which has to
    // follow the technique to see the removed row.
    setPresolvedStructure(zc, zc->app_cLoPresolve, zc->app_cUpPresolve);
    EXPECT_EQ(zc->pre_m, 1 - records);
    EXPECT_EQ(zc->pre_ncc, (c.paired ? 1 : 0) + records);
    // A constraint that stays has no record and no operation, so there is no entry 0 to read
    // below.
    if (records == 0) continue;
    const ImpliedCompRecord &r = recordAt<ImpliedCompRecord>(pd, RECORDS_IMPLIED_COMP, 0);
    EXPECT_EQ(r.cIndex, 0);
    EXPECT_EQ(r.firstVar, 0);
    EXPECT_EQ(r.secondVar, 1);
    EXPECT_EQ(r.sign, c.sign);
    EXPECT_EQ(pd->opStack->entries[0].type, PRESOLVE_OP_IMPLIED_COMP);
    EXPECT_EQ(zc->pre_ccIndexList1[0], 0);
    EXPECT_EQ(zc->pre_ccIndexList2[0], 1);
    // Partners point at each other, and -1 marks z as unpaired. No variable is removed here, so
    // presolved and application indices agree.
    EXPECT_EQ(zc->pre_ccPartner[0], 1);
    EXPECT_EQ(zc->pre_ccPartner[1], 0);
    EXPECT_EQ(zc->pre_ccPartner[2], -1);
  }
}

// A model pair and an implied one side by side in the presolved problem.
TEST(ImpliedComplementarity, ImpliedPairsFollowTheModelPairs) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V{0, 0, 0, 0}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, V{0}.data()), 0);
  // The row is 1.5 x2 x3 <= 0, disjoint from the model pair of variables 0 and 1, so both pairs
  // can stand.
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 2, 3, 1.5), 0);
  const int type = 0, first = 0, second = 1;
  ASSERT_EQ(ZV_add_compcons(zc, 1, &type, &first, &second, nullptr), 0);
  PresolveData *pd = startPresolve(zc, 0);
  presolveImpliedComplementarity(zc, pd);
  setPresolvedStructure(zc, zc->app_cLoPresolve, zc->app_cUpPresolve);
  ASSERT_EQ(zc->pre_ncc, 2);
  // Read by column, the lists give (0, 1) from the model first and then the implied (2, 3).
  EXPECT_EQ(asVector(zc->pre_ccIndexList1, 2), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(asVector(zc->pre_ccIndexList2, 2), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(asVector(zc->pre_ccPartner, 4), (std::vector<int32_t>{1, 0, 3, 2}));
}

struct PostsolveCase {
  const char *name;
  V x;           // x_a, x_b
  V residual;    // r_a, r_b before
  double coef;
  double lambda;  // the constraint's multiplier after
  V after;        // r_a, r_b after
};

// The multiplier solves r + lambda * coef * other = 0 for the variable at the smaller value. With
// x at 0 and y at 3, 1.5 + lambda * 2 * 3 = 0 gives -0.25. At (2, 2) the second variable is taken:
// -4 + lambda * 1 * 2 = 0 gives 2, and r_a keeps its 1.
TEST(ImpliedComplementarity, PostsolveClosesTheStationarityOfTheVariableAtZero) {
  const std::vector<PostsolveCase> cases{
      {"x at 0, y at 3", {0, 3}, {1.5, 0}, 2, -0.25, {0, 0}},
      {"y at 0, x at 1", {1, 0}, {0, -2}, 2, 1, {0, 0}},
      {"equal values take the second variable", {2, 2}, {1, -4}, 1, 2, {1, 0}},
      {"both at 0: nothing changes", {0, 0}, {1.5, -2}, 2, 7, {1.5, -2}},
  };
  for (const PostsolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
    zvtest::finalizeAsSolve(zc);
    setValues(zc->app_x, c.x);
    // The multiplier starts at 7 so that the case with both variables at 0, where no multiplier
    // could change a residual, shows that the old value is left in place.
    V residual = c.residual, multipliers{7.0};
    postsolveImpliedComp(zc, nullptr, ImpliedCompRecord{0, 0, 1, 1, c.coef}, residual.data(), multipliers.data());
    EXPECT_DOUBLE_EQ(multipliers[0], c.lambda);
    // Compared exactly: the closed residual must be 0 itself, not merely close to it.
    EXPECT_EQ(residual, c.after);
  }
}

}  // namespace
}  // namespace presolvetest
