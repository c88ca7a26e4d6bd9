// Classification of the presolved problem after a presolve with presolve off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "presolve/problem/classify.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int>;

void twoFreeVarsLinearObjective(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{1.0, -1.0}.data()), 0);
}

// The objective x1 * x2 has the Hessian [[0, 1], [1, 0]] with eigenvalues 1 and -1, so it is not
// convex. Only x1 gets a finite bound, since -1e20 counts as none.
void boundedQuadratic(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, V{0.0, -1e20}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{0}.data(), I{1}.data(), V{1.0}.data()), 0);
}

// Makes variables 0 and 1 a complementarity pair by writing the context's arrays directly. The
// partner array has to agree with the two index lists: 0 points to 1 and 1 back to 0.
void lpWithPair(ZV_context *zc) {
  zvtest::buildSmallLp(zc);
  zc->app_ncc = 1;
  allocInts(zc, &zc->app_ccIndexList1, 1);
  allocInts(zc, &zc->app_ccIndexList2, 1);
  zc->app_ccIndexList2[0] = 1;
  allocInts(zc, &zc->app_ccPartner, 2);
  zc->app_ccPartner[0] = 1;
  zc->app_ccPartner[1] = 0;
}

// The cases and the flags read from the context are brace-initialised by position, so a change of
// the field order must be made in both places.
struct Flags {
  int lp, qp, unconstrained, boundConstrained, mpec, convex;
};

TEST(Classification, FlagsTheProblemClassAndItsConvexity) {
  struct Case {
    const char *name;
    std::function<void(ZV_context *)> build;
    int convexOption;
    Flags expected;
  };
  // The same small QP runs under all three convexity options, and only ZV_CONVEX_NO clears its
  // flag. Declaring the LP with a pair convex does not make it so, and the linear objective
  // without constraints or bounds is expected as unconstrained, not as an LP.
  const std::vector<Case> cases{
      {"LP", [](ZV_context *zc) { zvtest::buildSmallLp(zc); }, ZV_CONVEX_AUTO, {1, 0, 0, 0, 0, 1}},
      {"QP", [](ZV_context *zc) { zvtest::buildSmallQp(zc); }, ZV_CONVEX_AUTO, {0, 1, 0, 0, 0, 1}},
      {"declared convex QP", [](ZV_context *zc) { zvtest::buildSmallQp(zc); }, ZV_CONVEX_YES, {0, 1, 0, 0, 0, 1}},
      {"QP not convex", [](ZV_context *zc) { zvtest::buildSmallQp(zc); }, ZV_CONVEX_NO, {0, 1, 0, 0, 0, 0}},
      {"unconstrained", twoFreeVarsLinearObjective, ZV_CONVEX_AUTO, {0, 0, 1, 0, 0, 0}},
      {"bound constrained", boundedQuadratic, ZV_CONVEX_AUTO, {0, 1, 0, 1, 0, 0}},
      {"LP with a pair", lpWithPair, ZV_CONVEX_YES, {0, 0, 0, 0, 1, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zc->options.presolve = 0;
    zc->options.convex = c.convexOption;
    zc->options.debug = 1;
    // The capture has to be in place before the analysis, because its text is searched for the
    // convexity message afterwards.
    zvtest::OutputCapture out(zc.get());
    c.build(zc.get());
    prepareModel(zc.get());
    ASSERT_EQ(presolveAnalyze(zc.get()), 1);
    const Flags got{zc->pre_isLinear,        zc->pre_isQuadratic, zc->pre_isUnconstrained,
                    zc->pre_isBoundConstrained, zc->pre_isMpec,   zc->convexFlag};
    EXPECT_EQ(got.lp, c.expected.lp);
    EXPECT_EQ(got.qp, c.expected.qp);
    EXPECT_EQ(got.unconstrained, c.expected.unconstrained);
    EXPECT_EQ(got.boundConstrained, c.expected.boundConstrained);
    EXPECT_EQ(got.mpec, c.expected.mpec);
    EXPECT_EQ(got.convex, c.expected.convex);
    EXPECT_EQ(zc->pre_convexity, c.expected.convex);
    // The message is expected for a QP left on automatic, which includes the bound constrained
    // one. An option of yes or no settles the answer without the check, and the LP cases need
    // none.
    const bool checked = c.expected.qp == 1 && c.convexOption == ZV_CONVEX_AUTO;
    EXPECT_EQ(out.text().find("Starting convexity check...finished.\n") != std::string::npos, checked);
  }
}

TEST(Classification, CountsBoundKindsOfVariablesAndConstraints) {
  zvtest::ContextFixture zc;
  zc->options.presolve = 0;
  ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
  // With the upper bounds below, the variables are fixed at 2, boxed in [0, 1], bounded above by 7
  // and free; -1e30 lies beyond the infinite bound and counts as infinite too.
  ASSERT_EQ(ZV_set_var_lobnds_all(zc.get(), V{2.0, 0.0, -1e20, -1e30}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc.get(), V{2.0, 1.0, 7.0, 1e20}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(zc.get(), V{-1e20, 1.0, 3.0}.data()), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc.get(), V{5.0, 1.0, 4.0}.data()), 0);
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 4, I{0, 1, 1, 2}.data(), I{0, 1, 2, 3}.data(),
                                     V{1.0, 1.0, 1.0, 1.0}.data()),
            0);
  prepareModel(zc.get());
  ASSERT_EQ(presolveAnalyze(zc.get()), 1);
  // The ranged third constraint is carried by rows 2 and 3.
  EXPECT_EQ(asVector(zc->pre_xBoundKind, 4), (std::vector<int32_t>{4, 3, 2, 0}));
  // Type 2 is an upper side alone, as in the first constraint, and 4 an equality. The range [3, 4]
  // therefore appears as a lower side in row 2 and an upper side in row 3.
  EXPECT_EQ(asVector(zc->conType, 4), (std::vector<int32_t>{2, 4, 1, 2}));
  EXPECT_EQ(zc->pre_nFixedVars, 1);
  // The box gives two bounds and the upper bound 7 one; the fixed variable adds nothing here.
  EXPECT_EQ(zc->pre_nFiniteBnds, 3);
  EXPECT_EQ(zc->pre_nFreeVars, 1);
  EXPECT_EQ(zc->pre_nLinEq, 1);
  EXPECT_EQ(zc->pre_nLinIneq, 3);
  EXPECT_EQ(zc->pre_nRanged, 0);
  EXPECT_EQ(zc->pre_nnzJEq, 2);
  // The equality holds two entries. The first constraint has one, and the single entry of the
  // ranged constraint counts twice, once for each of its rows: 1 + 2 = 3.
  EXPECT_EQ(zc->pre_nnzJIneq, 3);
}

}  // namespace
}  // namespace presolvetest
