// The presolved problem set up with presolve off: free rows dropped, range
// rows split into twin rows, identity variable maps, Hessian structures.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/presolved_setup.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
using L = std::vector<int64_t>;

// Turns presolve off before the model is built. As the expectations below show, c0 is a free row,
// c1 is 1 <= c1 <= 3 over x0 and x1, c2 is c2 <= 4 over x1 and x2, and the three variables have no
// bounds. Each row holds two Jacobian entries, so c0 owns application positions 0 and 1.
class PresolveOff : public PresolveModel {
 protected:
  void SetUp() override {
    ctx()->options.presolve = 0;
    buildFreeAndRangedModel(ctx());
  }
};

// Follows one model through the whole setup: the row and entry maps first, then fresh evaluations
// sent through them, and last a repeated call that must change nothing.
TEST_F(PresolveOff, DropsTheFreeRowAndSplitsTheRangedRowIntoTwins) {
  ZV_context *zc = ctx();
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  setValues(zc->app_x, {1.0, 2.0, 3.0});
  // Three row multipliers come first, then three bound multipliers. The 0.5 of the free row c0 has
  // no presolved row to go to and is dropped.
  setValues(zc->app_l, {0.5, 0.6, 0.7, 0.1, 0.2, 0.3});
  presolve();

  // m - 1 free + 1 twin rows; the variables are all kept in order.
  EXPECT_EQ(zc->pre_m, 3);
  // The base count covers the kept rows c1 and c2; the twin of c1 follows them as row 2.
  EXPECT_EQ(zc->pre_mBase, 2);
  EXPECT_EQ(zc->pre_n, 3);
  EXPECT_EQ(asVector(zc->app_xPresolveMap, 3), (I{0, 1, 2}));
  EXPECT_EQ(asVector(zc->app_cPresolveIndex, 3), (I{-1, 0, 1}));
  // The link runs both ways: row 0 names row 2 and row 2 names row 0, while -1 marks a row without
  // a twin.
  EXPECT_EQ(asVector(zc->pre_cCompanionRow, 3), (I{2, -1, 0}));
  // The kept row takes the lower side 1 of c1 and its twin the upper side 3, so each of the two
  // has one finite side.
  EXPECT_EQ(asVector(zc->pre_cLoBnds, 3), (V{1.0, -DBL_MAX, -DBL_MAX}));
  EXPECT_EQ(asVector(zc->pre_cUpBnds, 3), (V{DBL_MAX, 4.0, 3.0}));
  EXPECT_EQ(asVector(zc->pre_x, 3), (V{1.0, 2.0, 3.0}));
  // Row multipliers by the map, the twin's 0, then the bound multipliers.
  EXPECT_EQ(asVector(zc->pre_l, 6), (V{0.6, 0.7, 0.0, 0.1, 0.2, 0.3}));

  // The twin row repeats the ranged row's entries after the kept entries.
  EXPECT_EQ(zc->pre_nnzJBase, 4);
  ASSERT_EQ(zc->pre_nnzJ, 6);
  EXPECT_EQ(asVector(zc->pre_jacIndexCons, 6), (I{0, 0, 1, 1, 2, 2}));
  EXPECT_EQ(asVector(zc->pre_jacIndexVars, 6), (I{0, 1, 1, 2, 0, 1}));
  // From application entry to presolved entry. The two entries of c0 map to -1, and the rest move
  // up by two places.
  EXPECT_EQ(asVector(zc->app_jacMap, 6), (L{-1, -1, 0, 1, 2, 3}));
  // The reverse map. Positions 2 and 3 occur twice because the entries of c1 feed both its row and
  // the twin.
  EXPECT_EQ(asVector(zc->pre_jacAppPos, 6), (L{2, 3, 4, 5, 2, 3}));
  // For a base entry, the place of its copy in the twin row: entries 0 and 1 are repeated at 4 and
  // 5.
  EXPECT_EQ(asVector(zc->pre_jacTwinPos, 6), (L{4, 5, -1, -1, -1, -1}));

  // Fresh values reach both rows of the split constraint.
  setValues(zc->app_jac, {9.0, 9.0, 1.5, 2.5, 3.5, 4.5});
  // The 7 belongs to the free row c0 and must vanish; the 2 of c1 must arrive in rows 0 and 2.
  setValues(zc->app_c, {7.0, 2.0, 5.0});
  const EvalArraySet arrays = getEvalArrays(zc);
  mapGAToPresolved(zc, arrays);
  EXPECT_EQ(asVector(zc->pre_jac, 6), (V{1.5, 2.5, 3.5, 4.5, 1.5, 2.5}));
  EXPECT_EQ(mapFCToPresolved(zc, arrays, 0, 1), 0);
  EXPECT_EQ(asVector(zc->pre_c, 3), (V{2.0, 5.0, 2.0}));

  EXPECT_NE(out.text().find("  -> Removing free constraint c0\nRemoved 1 free constraints.\n"), std::string::npos);
  // This summary line is printed with presolve on, so its absence shows that the reductions did
  // not run.
  EXPECT_EQ(out.text().find("Zorvan presolve eliminated"), std::string::npos);
  EXPECT_EQ(zc->presolveDone, 1);
  EXPECT_EQ(zc->pre_isLinear, 1);

  // The same solve does not presolve again.
  zc->pre_m = -7;
  // The impossible row count -7 is a marker: it outlives the call only if presolveDone makes the
  // analysis return at once without rebuilding.
  EXPECT_EQ(presolveAnalyze(zc), 1);
  EXPECT_EQ(zc->pre_m, -7);
}

// A split needs two different finite sides. Equal sides form an equation, and a side of magnitude
// 1e20 counts as infinite, so in these cases c1 stays a single row.
TEST_F(PresolveOff, KeepsARangeRowWholeWhenItsSidesDoNotQualify) {
  ZV_context *zc = ctx();
  prepareModel(zc);
  struct Case {
    double lo, up;
  };
  for (const Case c : {Case{2.0, 2.0}, Case{-1e20, 3.0}, Case{1.0, 1e20}}) {
    SCOPED_TRACE(testing::Message() << "sides " << c.lo << ", " << c.up);
    // Each case starts from a fresh setup, so that removal marks and maps of the previous case do
    // not carry over.
    initPresolvedProblem(zc, 0, 0);
    removeFreeConstraints(zc);
    // The sides are handed over directly and replace those of the model for c1, which is presolved
    // row 0 once c0 is gone.
    const V lo{-DBL_MAX, c.lo, -DBL_MAX}, up{DBL_MAX, c.up, 4.0};
    setPresolvedStructure(zc, lo.data(), up.data());
    EXPECT_EQ(zc->pre_m, 2);
    EXPECT_EQ(zc->pre_nnzJ, 4);
    EXPECT_EQ(zc->app_cSplit[1], 0);
    EXPECT_EQ(asVector(zc->pre_cCompanionRow, 2), (I{-1, -1}));
    // The sides are passed on unchanged: -1e20 stays -1e20 and is not rewritten to -DBL_MAX.
    EXPECT_EQ(zc->pre_cLoBnds[0], c.lo);
    EXPECT_EQ(zc->pre_cUpBnds[0], c.up);
  }
}

// The presolved problem is never empty: with every variable removed the
// first one comes back as presolved variable 0, reachable through its map.
TEST_F(PresolveOff, KeepsOneVariableWhenAllAreRemoved) {
  ZV_context *zc = ctx();
  prepareModel(zc);
  setValues(zc->app_x, {4.0, 5.0, 6.0});
  initPresolvedProblem(zc, 0, 0);
  // Sets the removal marks by hand, since with presolve off no technique would set them.
  for (int32_t j = 0; j < 3; ++j) zc->app_xPresolveRemoved[j] = 1;
  setPresolvedStructure(zc, zc->app_cLoBnds, zc->app_cUpBnds);
  EXPECT_EQ(zc->pre_n, 1);
  EXPECT_EQ(asVector(zc->app_xPresolveRemoved, 3), (I{0, 1, 1}));
  EXPECT_EQ(asVector(zc->app_xPresolveMap, 3), (I{0, -1, -1}));
  // The restored variable also brings its own start value, the 4 of x0.
  EXPECT_EQ(zc->pre_x[0], 4.0);
  EXPECT_EQ(zc->pre_nContinuous, 1);
}

// A node context that warm starts keeps the rows of the last solve first:
// base row, its twin, the added row, its twin.
TEST(PresolveWarmStart, PlacesAddedRowsAndTheirTwinsAfterTheBaseGroup) {
  zvtest::ContextFixture zc;
  zc->options.presolve = 0;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(zc.get(), V{0.0, 1.0}.data()), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc.get(), V{5.0, 6.0}.data()), 0);
  // Row 0 holds one entry on x0 and row 1 two entries on x0 and x1, so application positions 0, 1
  // and 2 are in row order.
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 3, I{0, 1, 1}.data(), I{0, 0, 1}.data(), V{1.0, 2.0, 3.0}.data()), 0);
  prepareModel(zc.get());
  initPresolvedProblem(zc.get(), 0, 0);
  zc->presolveWarmStart = 1;
  // Only c0 counts as known from the last solve, which makes c1 the added row although both are
  // already in the model.
  zc->lastSolveM = 1;
  zc->lastSolveN = 2;
  initPresolvedProblem(zc.get(), 1, 0);
  setPresolvedStructure(zc.get(), zc->app_cLoBnds, zc->app_cUpBnds);

  EXPECT_EQ(zc->pre_m, 4);
  EXPECT_EQ(zc->pre_mBase, 1);
  // Without the warm start the twins would follow all kept rows and c1 would be row 1. Here the
  // twin of c0 takes that place and c1 moves to row 2.
  EXPECT_EQ(asVector(zc->app_cPresolveIndex, 2), (I{0, 2}));
  EXPECT_EQ(asVector(zc->pre_cCompanionRow, 4), (I{1, 0, 3, 2}));
  ASSERT_EQ(zc->pre_nnzJ, 6);
  EXPECT_EQ(asVector(zc->pre_jacIndexCons, 6), (I{0, 1, 2, 2, 3, 3}));
  // Each twin repeats the positions of its row: 0 for c0 and its twin, then 1, 2 for c1 and again
  // for its twin.
  EXPECT_EQ(asVector(zc->pre_jacAppPos, 6), (L{0, 0, 1, 2, 1, 2}));
}

// The exact structure stores just the given terms, grouped under the larger index, so all three
// land in row 2. The quasi-Newton structure is a full upper triangle by rows, 3 + 2 + 1 = 6
// entries, with zeros where the model has no term. The product option stores nothing.
TEST(PresolvedHessian, GroupsExactEntriesAndLaysOutQuasiNewtonTriangles) {
  struct Case {
    int hessopt;
    L rowStart;
    I vars1, vars2;
    V values;  // pre_hess after buildPresolvedHessian with app_hess = {1, 2, 3}
  };
  // Objective terms on (0,2), (1,2), (2,2) of three variables.
  const std::vector<Case> cases{
      {ZV_HESSOPT_EXACT, {0, 0, 0, 3}, {2, 2, 2}, {0, 1, 2}, {1.0, 2.0, 3.0}},
      {ZV_HESSOPT_BFGS, {0, 3, 5, 6}, {0, 0, 0, 1, 1, 2}, {0, 1, 2, 1, 2, 2}, {0.0, 0.0, 1.0, 0.0, 2.0, 3.0}},
      {ZV_HESSOPT_PRODUCT, {0, 0, 0, 0}, {}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "hessopt " << c.hessopt);
    zvtest::ContextFixture zc;
    zc->options.presolve = 0;
    // Set directly because presolveAnalyze is called here without the solve that would resolve the
    // option.
    zc->resolvedHessopt = c.hessopt;
    ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 3, I{0, 1, 2}.data(), I{2, 2, 2}.data(), V{1.0, 1.0, 1.0}.data()),
              0);
    prepareModel(zc.get());
    ASSERT_EQ(presolveAnalyze(zc.get()), 1);
    const int64_t nnz = static_cast<int64_t>(c.vars1.size());
    ASSERT_EQ(zc->pre_nnzH, nnz);
    EXPECT_EQ(asVector(zc->pre_hessRowStart, 4), c.rowStart);
    EXPECT_EQ(asVector(zc->pre_hessIndexVars1, nnz), c.vars1);
    EXPECT_EQ(asVector(zc->pre_hessIndexVars2, nnz), c.vars2);
    if (nnz == 0) continue;
    EXPECT_EQ(asVector(zc->pre_hessIndexVars2_64, nnz), L(c.vars2.begin(), c.vars2.end()));
    ASSERT_EQ(zc->app_nnzH, 3);
    setValues(zc->app_hess, {1.0, 2.0, 3.0});
    buildPresolvedHessian(zc.get());
    // In the triangle the term (0,2) falls on position 2, (1,2) on 4 and (2,2) on 5, which gives
    // 0, 0, 1, 0, 2, 3.
    EXPECT_EQ(asVector(zc->pre_hess, nnz), c.values);
  }
}

TEST(PresolvedResiduals, GroupsTheResidualJacobianByResidual) {
  zvtest::ContextFixture zc;
  zc->options.presolve = 0;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 2, nullptr), 0);
  // The triplets are given out of residual order on purpose: residual 1 on x0, residual 0 on x1,
  // residual 1 on x1.
  ASSERT_EQ(ZV_add_rsd_linear_struct(zc.get(), 3, I{1, 0, 1}.data(), I{0, 1, 1}.data(), V{4.0, 5.0, 6.0}.data()), 0);
  zc->leastSquares = 1;  // as the solve finds it
  prepareModel(zc.get());
  ASSERT_EQ(zc->rsd_nnzJ, 3);
  setValues(zc->rsd_jac, {5.0, 4.0, 6.0});
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  EXPECT_EQ(zc->pre_rsd_n, 2);
  ASSERT_EQ(zc->pre_rsd_nnzJ, 3);
  // Residual 0 owns entry 0 and residual 1 entries 1 and 2. The values 5, 4, 6 are therefore the
  // coefficients 4, 5, 6 in grouped order.
  EXPECT_EQ(asVector(zc->pre_rsdJacRowStart, 3), (L{0, 1, 3}));
  EXPECT_EQ(asVector(zc->pre_rsdJacIndexVars, 3), (L{1, 0, 1}));
  EXPECT_EQ(asVector(zc->pre_rsdJac, 3), (V{5.0, 4.0, 6.0}));
}

// All three variables are declared linear, but the two of the small QP occur in quadratic terms.
// They lose the mark with a warning, and the added x2, which has no terms, keeps it.
TEST(PresolvedLinearity, WithdrawsDeclaredLinearityFromQuadraticVariables) {
  zvtest::ContextFixture zc;
  zc->options.presolve = 0;
  zvtest::OutputCapture out(zc.get());
  zvtest::buildSmallQp(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  // Takes one flag per variable, so it has to follow the addition of the third one.
  ASSERT_EQ(ZV_set_var_properties_all(zc.get(), I{1, 1, 1}.data()), 0);
  prepareModel(zc.get());
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  EXPECT_NE(out.text().find("Warning: 2 variables are declared linear while they are involved in quadratic terms.\n"),
            std::string::npos);
  EXPECT_EQ(asVector(zc->app_xLinear, 3), (I{0, 0, 1}));
  EXPECT_EQ(asVector(zc->pre_linearVar, 3), (I{0, 0, 1}));
  EXPECT_EQ(asVector(zc->app_xConsKind, 3), (I{1, 1, -1}));
}

// An earlier presolve's data, linear terms and deduced bounds describe a
// different presolved problem: with presolve off none of them survives.
TEST_F(PresolveOff, DropsWhatAnEarlierPresolveLeft) {
  ZV_context *zc = ctx();
  void *block = nullptr;
  // Builds the leftovers by hand: a data block with an error code, linear terms and arrays for
  // deduced bounds.
  allocBytes(zc, &block, sizeof(PresolveData));
  zc->presolveData = static_cast<PresolveData *>(block);
  zc->presolveData->errCode = -300;
  resizeLinearTerms(zc, &newPresolveLinearTerms(zc)->terms, 2);
  allocDoubles(zc, &zc->app_xLoPresolve, 3);
  allocDoubles(zc, &zc->app_xUpPresolve, 3);
  presolve();
  EXPECT_EQ(zc->presolveData, nullptr);
  EXPECT_EQ(zc->presolveLinearTerms, nullptr);
  EXPECT_EQ(zc->app_xLoPresolve, nullptr);
  // The bounds come from the model again, where the variables are unbounded, not from the leftover
  // arrays.
  EXPECT_EQ(asVector(zc->pre_xLoBnds, 3), (V{-DBL_MAX, -DBL_MAX, -DBL_MAX}));
  // The nines are markers; error must be overwritten with 0, which shows that the old code -300 is
  // no longer reported.
  int component = 9, index = 9, error = 9;
  double violation = 9.0;
  EXPECT_EQ(ZV_get_presolve_error(zc, &component, &index, &error, &violation), 0);
  EXPECT_EQ(error, 0);
}

}  // namespace
}  // namespace presolvetest
