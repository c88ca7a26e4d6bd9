/*
 * Exercises the setter functions a host calls between loading a problem and solving it, by calling
 * each one and then reading the context fields directly. The fixture loads a small problem and
 * captures the printed messages, so a test can compare return code, stored arrays, flags and text
 * together. The guard test instead starts from a context with no problem loaded. Later tests
 * change fields such as resolvedHessopt or inSolve by hand, because that state decides what the
 * next call does. Within one test the calls build on each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "context/older/older_setters.h"
#include "older_fixture.h"
#include "support/test_support.h"

namespace {

// Copies the raw array into a vector so that one EXPECT_EQ compares and prints all elements. p
// must point to at least n elements; a null p is only valid with n equal to 0.
template <typename T>
std::vector<T> values(const T *p, int64_t n) {
  return std::vector<T>(p, p + n);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Three variables, one constraint, one pair (0, 2).
class OlderSetters : public ::testing::Test {
 protected:
  // Constructors cannot use the ASSERT macros, which return from the function, so a failed load is
  // only recorded here and the test body still runs.
  OlderSetters() {
    const int cType[1] = {0};
    const double cLo[1] = {0.0}, cUp[1] = {1.0};
    EXPECT_EQ(ZVL_init_problem(zc.get(), 3, 0, 0, nullptr, nullptr, 1, cType, cLo, cUp, 0, nullptr, nullptr, 0,
                               nullptr, nullptr, nullptr, nullptr),
              0);
    const int first[1] = {0}, second[1] = {2};
    EXPECT_EQ(ZVL_addcompcons(zc.get(), 1, first, second), 0);
  }
  zvtest::OlderContextFixture zc;
  // Members are built in declaration order and destroyed in reverse, so the capture must stay
  // below zc: it needs a live context when it is created and goes away before it.
  zvtest::OutputCapture out{zc.get()};
};

// The pointer arguments are null, yet the expected code is -515, the same for both states, so the
// state of the context is what refuses the call.
TEST(OlderSetterGuards, RefusedBeforeALoadWithoutBlocking) {
  const struct {
    const char *name;
    std::function<int(ZV_context *)> call;
  } setters[] = {
      {"ZVL_set_feastols", [](ZV_context *zc) { return ZVL_set_feastols(zc, nullptr, nullptr, nullptr); }},
      {"ZVL_set_var_scalings", [](ZV_context *zc) { return ZVL_set_var_scalings(zc, nullptr, nullptr); }},
      {"ZVL_set_con_scalings", [](ZV_context *zc) { return ZVL_set_con_scalings(zc, nullptr, nullptr); }},
      {"ZVL_set_obj_scaling", [](ZV_context *zc) { return ZVL_set_obj_scaling(zc, 2.0); }},
      {"ZVL_set_names", [](ZV_context *zc) { return ZVL_set_names(zc, nullptr, nullptr, nullptr); }},
      {"ZVL_set_linearvars", [](ZV_context *zc) { return ZVL_set_linearvars(zc, nullptr); }},
      {"ZVL_set_honorbnds", [](ZV_context *zc) { return ZVL_set_honorbnds(zc, nullptr); }},
  };
  zvtest::OlderContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  for (const auto &s : setters) {
    out.clear();
    EXPECT_EQ(s.call(zc.get()), -515) << s.name;
    EXPECT_EQ(out.text(), std::string("ERROR: Cannot call ") + s.name +
                              " before ZVL_init_problem/ZVL_mip_init_problem.\n")
        << s.name;
    // Setting the two flags by hand reaches the "while solving" branch without running a solve.
    // They are cleared again below because the next setter in the table must first see an unloaded
    // context.
    zc->problemLoaded = 1;
    zc->inSolve = 1;
    out.clear();
    EXPECT_EQ(s.call(zc.get()), -515) << s.name;
    EXPECT_EQ(out.text(), std::string("ERROR: Cannot call ") + s.name + " while solving.\n") << s.name;
    zc->problemLoaded = 0;
    zc->inSolve = 0;
  }
  // The refusals leave no lasting error behind, which is why loading a problem into this same
  // context still succeeds further down.
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->returnCode, 0);
  // Kept out of the table because this function accepts a call while inSolve is 1, so the second
  // half of the loop would not hold for it.
  EXPECT_EQ(ZVL_chgvarbnds(zc.get(), nullptr, nullptr), -515);
  EXPECT_EQ(ZVL_init_problem(zc.get(), 1, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, nullptr,
                             nullptr, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(ZVL_set_names(nullptr, nullptr, nullptr, nullptr), -516);
}

TEST_F(OlderSetters, ScaleFactorsFallBackToNeutralValues) {
  // Only a positive finite factor survives: 2 is kept, while 0 and -1 become 1. Centres may have
  // any sign, so -4 is kept, but NaN and infinity become 0.
  const double factors[3] = {2.0, 0.0, -1.0};
  const double centres[3] = {kNaN, -4.0, kInf};
  ASSERT_EQ(ZVL_set_var_scalings(zc.get(), factors, centres), 0);
  EXPECT_EQ(values(zc->app_xScaleFactors, 3), (std::vector<double>{2, 1, 1}));
  EXPECT_EQ(values(zc->app_xScaleCenters, 3), (std::vector<double>{0, -4, 0}));
  EXPECT_EQ(zc->varScalingsSet, 1);

  // NaN and infinity are replaced like non-positive factors. The null centres argument removes the
  // array stored by the previous call instead of keeping it.
  const double undefined[3] = {kNaN, kInf, 0.5};
  ASSERT_EQ(ZVL_set_var_scalings(zc.get(), undefined, nullptr), 0);
  EXPECT_EQ(values(zc->app_xScaleFactors, 3), (std::vector<double>{1, 1, 0.5}));
  EXPECT_EQ(zc->app_xScaleCenters, nullptr);

  // With Hessian-vector products from the host the factors are not kept.
  zc->resolvedHessopt = 5;
  ASSERT_EQ(ZVL_set_var_scalings(zc.get(), factors, centres), 0);
  EXPECT_EQ(zc->app_xScaleFactors, nullptr);
  EXPECT_EQ(values(zc->app_xScaleCenters, 3), (std::vector<double>{0, -4, 0}));

  const double conFactors[1] = {-kInf};
  const double pairFactors[1] = {3.0};
  ASSERT_EQ(ZVL_set_con_scalings(zc.get(), conFactors, pairFactors), 0);
  EXPECT_EQ(zc->app_cScaleFactors[0], 1.0);
  EXPECT_EQ(zc->app_ccScaleFactors[0], 3.0);
  EXPECT_EQ(zc->conScalingsSet, 1);

  // A negative factor does not fall back to the previous value: after 4 is stored, -3 gives 1.
  const struct {
    double factor;
    double stored;
  } objective[] = {{4.0, 4.0}, {-3.0, 1.0}, {0.0, 1.0}};
  for (const auto &o : objective) {
    ASSERT_EQ(ZVL_set_obj_scaling(zc.get(), o.factor), 0);
    EXPECT_EQ(zc->objScaleFactor, o.stored) << o.factor;
  }
  // Nothing was printed so far, so all the replacements above happen silently.
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->objScalingSet, 1);
  // NaN is replaced in the variable factors but refused here. The stored 1 stays in place and the
  // error becomes sticky.
  EXPECT_EQ(ZVL_set_obj_scaling(zc.get(), kNaN), -529);
  EXPECT_EQ(out.text(), "ERROR: objScaleFactor is undefined.\n");
  EXPECT_EQ(zc->objScaleFactor, 1.0);
  EXPECT_EQ(zc->stickyError, 1);
}

TEST_F(OlderSetters, TolerancesAreReplacedAndRemoved) {
  // Zero and negative tolerances are stored as given, with no neutral value put in their place.
  const double c[1] = {1e-3}, x[3] = {0.0, -1.0, 2e-4}, cc[1] = {5e-5};
  ASSERT_EQ(ZVL_set_feastols(zc.get(), c, x, cc), 0);
  EXPECT_EQ(values(zc->app_xFeasTols, 3), (std::vector<double>{0.0, -1.0, 2e-4}));
  EXPECT_EQ(zc->app_ccFeasTols[0], 5e-5);
  // Each call replaces all three lists, so a null argument drops the tolerances set before it.
  ASSERT_EQ(ZVL_set_feastols(zc.get(), nullptr, x, nullptr), 0);
  EXPECT_EQ(zc->app_cFeasTols, nullptr);
  EXPECT_EQ(zc->app_ccFeasTols, nullptr);
  EXPECT_EQ(zc->feasTolsSet, 1);
}

TEST_F(OlderSetters, NamesShareTheLongestLength) {
  const char *xNames[3] = {"a", "long", "xy"};
  const char *cNames[1] = {"row"};
  ASSERT_EQ(ZVL_set_names(zc.get(), "cost", xNames, cNames), 0);
  EXPECT_STREQ(zc->objName, "cost");
  EXPECT_STREQ(zc->app_xNames[1], "long");
  EXPECT_STREQ(zc->app_cNames[0], "row");
  EXPECT_EQ(zc->namesSet, 1);
  // Every buffer of the list holds the longest name (the sanitizer build
  // catches a short one).
  std::memcpy(zc->app_xNames[0], "abcd", 5);
  EXPECT_STREQ(zc->app_xNames[0], "abcd");

  const char *missing[3] = {"p", nullptr, "q"};
  EXPECT_EQ(ZVL_set_names(zc.get(), nullptr, missing, nullptr), -517);
  EXPECT_EQ(out.text(), "ERROR: Parameter xNames[1] passed to ZVL_set_names() is NULL.\n");
  EXPECT_STREQ(zc->app_xNames[1], "long");  // the refused call changed nothing
  EXPECT_STREQ(zc->objName, "cost");
}

TEST_F(OlderSetters, LinearAndHonourBoundsMarks) {
  const int linear[3] = {1, 3, 0};
  ASSERT_EQ(ZVL_set_linearvars(zc.get(), linear), 0);
  EXPECT_EQ(values(zc->app_xLinear, 3), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(out.text(),
            "ERROR: A bad variable type value was specified for variable 1.\n"
            "       This variable will be marked as ZVL_LINEARVAR_NO.\n");
  // In least squares mode even the valid mark 1 is stored as 0.
  zc->leastSquares = 1;
  ASSERT_EQ(ZVL_set_linearvars(zc.get(), linear), 0);
  EXPECT_EQ(values(zc->app_xLinear, 3), (std::vector<int>{0, 0, 0}));

  out.clear();
  // The values -1 and 2 are kept and 5 becomes 0. The message says ERROR, but the call returns 0
  // and sets no sticky error.
  const int honour[3] = {-1, 5, 2};
  ASSERT_EQ(ZVL_set_honorbnds(zc.get(), honour), 0);
  EXPECT_EQ(values(zc->app_xHonorBnds, 3), (std::vector<int>{-1, 0, 2}));
  EXPECT_EQ(out.text(),
            "ERROR: A bad honorbnds value was specified for variable 1.\n"
            "       This variable will be marked as ZVL_HONORBNDS_NO.\n");
  EXPECT_EQ(zc->varHonorBndsSet, 1);
  EXPECT_EQ(zc->stickyError, 0);
}

TEST_F(OlderSetters, ChangedBoundsAndTheNextSolve) {
  // The fields imitate a context left in the middle of a solve. Null bounds mean unbounded on both
  // sides, and the call also resets this solve state.
  zc->options.bndrange = 0.5;
  zc->solveState = 5;
  zc->inSolve = 1;
  zc->presolveStage = 3;
  ASSERT_EQ(ZVL_chgvarbnds(zc.get(), nullptr, nullptr), 0);
  EXPECT_EQ(values(zc->app_xBoundKind, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(values(zc->app_xLoBnds, 3), (std::vector<double>{-1e20, -1e20, -1e20}));
  EXPECT_EQ(zc->solveState, 0);
  EXPECT_EQ(zc->inSolve, 0);
  EXPECT_EQ(zc->presolveStage, 0);
  EXPECT_EQ(zc->subproblemMode, 1);

  // Kinds against +-1e20, not bndrange; crossed bounds are kept.
  const double lo[3] = {1.0, 2.0, -1e20};
  const double up[3] = {1.0, 1.0, 3.0};
  zc->integerModel = 1;
  zc->app_l[1] = 4.0;
  zc->solveState = 5;
  // Kind 4 is for equal bounds (1 and 1), 3 for two finite ones even when crossed (2 and 1), and 2
  // for an upper bound alone. If bndrange of 0.5 were the limit, these bounds would count as
  // infinite.
  EXPECT_EQ(ZVL_chgvarbnds(zc.get(), lo, up), -205);
  EXPECT_EQ(out.text(),
            "ERROR: Infeasible variable bound specified.\n       Variable: x[1]\n"
            "       upper bound = 1 is less than\n       lower bound = 2\n");
  EXPECT_EQ(values(zc->app_xBoundKind, 3), (std::vector<int>{4, 3, 2}));
  EXPECT_EQ(values(zc->app_xLoBnds, 3), (std::vector<double>{1, 2, -1e20}));
  EXPECT_EQ(zc->solveState, 0);
  EXPECT_EQ(values(zc->app_l, 4), (std::vector<double>{0, 0, 0, 0}));
  // The -205 result is not sticky, and the new bounds are already stored when it is returned.
  EXPECT_EQ(zc->stickyError, 0);
}

TEST_F(OlderSetters, ResolvedHonourBounds) {
  struct Case {
    int option;
    std::vector<int> perVariable;  // empty: none set
    int resolved;
  } cases[] = {
      {0, {2, -1, 1}, 1}, {-1, {}, -1}, {-1, {0, 2, 0}, 2}, {2, {0, -1, 0}, 2}, {7, {}, 0}, {-1, {9, 0, -1}, 0},
  };
  for (const Case &c : cases) {
    zc->options.honorbnds = c.option;
    // The context is shared by all cases, so marks from an earlier case must not count here. The
    // flag is cleared by hand because a call to the setter raises it.
    if (c.perVariable.empty()) {
      ASSERT_EQ(ZVL_set_honorbnds(zc.get(), nullptr), 0);
      zc->varHonorBndsSet = 0;
    } else {
      ASSERT_EQ(ZVL_set_honorbnds(zc.get(), c.perVariable.data()), 0);
    }
    // Copied after the setter has replaced bad marks such as 9, so the comparison below sees only
    // what the resolving step does.
    const std::vector<int> before =
        c.perVariable.empty() ? std::vector<int>{} : values(zc->app_xHonorBnds, 3);
    resolveHonorBnds(zc.get());
    EXPECT_EQ(zc->resolvedHonorbnds, c.resolved) << c.option;
    // Without marks from the host, the resolved value is written to every variable; with them, the
    // list must come out unchanged.
    if (c.perVariable.empty()) {
      EXPECT_EQ(values(zc->app_xHonorBnds, 3), std::vector<int>(3, c.resolved)) << c.option;
    } else {
      EXPECT_EQ(values(zc->app_xHonorBnds, 3), before) << c.option;
    }
  }
}

}  // namespace
