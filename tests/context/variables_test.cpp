/*
 * Checks how variables are added to a model and how their bounds, types and properties are set and
 * read back. Calls go through the C interface, and results are compared with the getters, the
 * context's arrays and the captured messages. A failed setter marks the context so that later
 * calls are refused, while a failed getter does not, and the error tables below test the two kinds
 * separately. The remaining tests cover what adding does to arrays that already exist, and how a
 * failed allocation is cleaned up.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// Infinity is not the same as an open bound here: open bounds are stored as plus or minus DBL_MAX,
// and the bound setters reject infinities as undefined.
constexpr double kInf = std::numeric_limits<double>::infinity();
// The message for index 7 in a model with five variables, shared by the setter and getter tests
// because both report it in the same words.
const std::string kRange5 =
    "ERROR: Variable index 7 outside of range.\n"
    "       The index should be less than 5 and non-negative.\n";

class VariableModel : public ::testing::Test {
 protected:
  VariableModel() { EXPECT_EQ(ZV_add_vars(zc.get(), 5, nullptr), 0); }
  // Starting from 0 gives the caller a defined value to compare even if the getter fails.
  double lo(int j) {
    double v = 0;
    EXPECT_EQ(ZV_get_var_lobnd(zc.get(), j, &v), 0);
    return v;
  }
  double up(int j) {
    double v = 0;
    EXPECT_EQ(ZV_get_var_upbnd(zc.get(), j, &v), 0);
    return v;
  }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

// New variables are numbered from the current count, so a second call that adds two after three
// gets 3 and 4. Filling the output lists with -1 makes an index that was not written visible.
TEST(Variables, AddingNumbersConsecutivelyWithOpenBounds) {
  zvtest::ContextFixture zc;
  int first[3] = {-1, -1, -1};
  int more[2] = {-1, -1};
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, first), 0);
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, more), 0);
  EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(more, more + 2), (std::vector<int>{3, 4}));
  int n = 0;
  ASSERT_EQ(ZV_get_number_vars(zc.get(), &n), 0);
  EXPECT_EQ(n, 5);
  double lo[5], up[5];
  int types[5];
  ASSERT_EQ(ZV_get_var_lobnds_all(zc.get(), lo), 0);
  ASSERT_EQ(ZV_get_var_upbnds_all(zc.get(), up), 0);
  ASSERT_EQ(ZV_get_var_types_all(zc.get(), types), 0);
  for (int j = 0; j < 5; ++j) {
    // The literal is DBL_MAX written out, which pins the number a caller sees, apart from the
    // macro used for the internal copies below.
    EXPECT_EQ(lo[j], -1.7976931348623157e308);
    EXPECT_EQ(up[j], 1.7976931348623157e308);
    EXPECT_EQ(types[j], 0);
    EXPECT_EQ(zc->app_xLoTight[j], -DBL_MAX);
    EXPECT_EQ(zc->app_xUpTight[j], DBL_MAX);
    EXPECT_EQ(zc->app_x[j], 0.0);
  }
  int one = -1;
  ASSERT_EQ(ZV_add_var(zc.get(), &one), 0);
  EXPECT_EQ(one, 5);
}

// Adding zero variables still counts as having called ZV_add_vars(). Before such a call the setter
// is refused with -515; after it, the all form covers zero entries and even accepts a NULL list.
TEST(Variables, CountZeroDeclaresVariablesWithoutAddingAny) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZV_set_var_lobnds_all(zc.get(), nullptr), -515);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_var*() must be called before ZV_set_var_lobnds_all().\n");
  // A separate context keeps the second half independent of the error just provoked.
  zvtest::ContextFixture fresh;
  EXPECT_EQ(ZV_add_vars(fresh.get(), 0, nullptr), 0);
  EXPECT_EQ(fresh->app_n, 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(fresh.get(), nullptr), 0);
}

// After the bad size, every later call tried here, the getter included, returns -515 and prints
// nothing, so only the first error is reported.
TEST(Variables, BadSizeIsStickyForLaterCalls) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(ZV_add_vars(zc.get(), -1, nullptr), -526);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_vars given a bad problem size.\n");
  EXPECT_EQ(zc->stickyError, 1);
  EXPECT_EQ(zc->solveState, 5);
  // Cleared so that the final check covers only the refused calls.
  out.clear();
  EXPECT_EQ(ZV_add_var(zc.get(), nullptr), -515);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc.get(), nullptr), -515);
  double v = 0;
  EXPECT_EQ(ZV_get_var_lobnd(zc.get(), 0, &v), -515);
  EXPECT_EQ(out.text(), "");
}

TEST_F(VariableModel, BoundsInEveryShapeReadBack) {
  const double lows[5] = {-1, -2, -3, -4, -5};
  ASSERT_EQ(ZV_set_var_lobnds_all(zc.get(), lows), 0);
  // The list is deliberately not in index order: each value belongs to the variable at the same
  // position, so 40 goes to variable 4 and 10 to variable 1.
  const int idx[2] = {4, 1};
  const double ups[2] = {40, 10};
  ASSERT_EQ(ZV_set_var_upbnds(zc.get(), 2, idx, ups), 0);
  // Large finite values such as 1e300 are kept exactly and are not turned into an open bound.
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 0, 1e300), 0);
  ASSERT_EQ(ZV_set_var_fxbnd(zc.get(), 2, 7.5), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 3, -1e300), 0);
  EXPECT_EQ(lo(0), -1);
  EXPECT_EQ(lo(3), -1e300);
  EXPECT_EQ(up(0), 1e300);
  EXPECT_EQ(up(1), 10);
  EXPECT_EQ(up(4), 40);
  EXPECT_EQ(lo(2), 7.5);
  EXPECT_EQ(up(2), 7.5);
  // Each setter has to update the tightened copy along with the bound itself; otherwise the two
  // arrays would disagree after some of the call shapes above.
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(zc->app_xLoTight[j], zc->app_xLoBnds[j]);
    EXPECT_EQ(zc->app_xUpTight[j], zc->app_xUpBnds[j]);
  }
  // The fixed-bound getter reads the lower bound, with no equality test.
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 1, 2.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 1, 7.0), 0);
  double fx = 0;
  ASSERT_EQ(ZV_get_var_fxbnd(zc.get(), 1, &fx), 0);
  EXPECT_EQ(fx, 2.0);
  // Output follows the order of the index list, so variable 1 is read at position 1 of the result
  // because it is listed second.
  const int pair[2] = {2, 1};
  double fxs[2] = {0, 0};
  ASSERT_EQ(ZV_get_var_fxbnds(zc.get(), 2, pair, fxs), 0);
  EXPECT_EQ(fxs[1], 2.0);
  EXPECT_EQ(out.text(), "");
}

// Bounds must be finite: NaN and either infinity give -514, even a lower bound of -infinity, where
// an open bound might be expected. As for names, the all form of the type setter reports under the
// name of the list form.
TEST_F(VariableModel, SetterErrorsGiveCodeMessageAndStickyFlag) {
  const int good[1] = {0};
  const double value[1] = {1.0};
  const double nan = std::nan("");
  const std::vector<zvtest::CallCase> cases = {
      {"index out of range", [](ZV_context *c) { return ZV_set_var_upbnd(c, 7, 1.0); }, -528, kRange5},
      {"negative index", [](ZV_context *c) { return ZV_set_var_fxbnd(c, -1, 1.0); }, -528,
       "ERROR: Variable index -1 outside of range.\n"
       "       The index should be less than 5 and non-negative.\n"},
      {"-inf lower bound", [](ZV_context *c) { return ZV_set_var_lobnd(c, 1, -kInf); }, -514,
       "ERROR: The lower bound specified for variable index 1 is undefined.\n"},
      {"NaN upper bound", [&](ZV_context *c) { return ZV_set_var_upbnd(c, 2, nan); }, -514,
       "ERROR: The upper bound specified for variable index 2 is undefined.\n"},
      {"inf fixed bound", [](ZV_context *c) { return ZV_set_var_fxbnd(c, 3, kInf); }, -514,
       "ERROR: The fixed bound specified for variable index 3 is undefined.\n"},
      {"negative count", [&](ZV_context *c) { return ZV_set_var_lobnds(c, -1, good, value); }, -526,
       "ERROR: The number of variables passed to ZV_set_var_lobnds() must be non-negative.\n"},
      {"NULL index list", [&](ZV_context *c) { return ZV_set_var_upbnds(c, 1, nullptr, value); }, -517,
       "ERROR: Parameter indexVars passed to ZV_set_var_upbnds() is NULL.\n"},
      {"NULL values", [&](ZV_context *c) { return ZV_set_var_fxbnds(c, 1, good, nullptr); }, -517,
       "ERROR: Parameter xFxBnds passed to ZV_set_var_fxbnds() is NULL.\n"},
      {"NULL values, all form", [](ZV_context *c) { return ZV_set_var_types_all(c, nullptr); }, -517,
       "ERROR: Parameter xTypes passed to ZV_set_var_types() is NULL.\n"},
      {"bad type", [](ZV_context *c) { return ZV_set_var_type(c, 4, 3); }, -527,
       "ERROR: Bad value 3 for variable type (x[4]).\n"},
  };
  // The set-up adds five variables to the context under test, which is where the limit of 5 in the
  // index messages comes from.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) { ASSERT_EQ(ZV_add_vars(c, 5, nullptr), 0); });
}

// A list is applied entry by entry without rollback. Variable 0 has its new bound in both arrays,
// index 7 ends the call, and variable 1, listed after it, keeps the open bound.
TEST_F(VariableModel, ListStopsAtTheFirstBadEntry) {
  const int idx[3] = {0, 7, 1};
  const double values[3] = {-9, -9, -9};
  EXPECT_EQ(ZV_set_var_lobnds(zc.get(), 3, idx, values), -528);
  EXPECT_EQ(out.text(), kRange5);
  EXPECT_EQ(zc->app_xLoBnds[0], -9);
  EXPECT_EQ(zc->app_xLoTight[0], -9);
  EXPECT_EQ(zc->app_xLoBnds[1], -DBL_MAX);
}

// With a count of zero, NULL lists are accepted by setters and getters alike.
TEST_F(VariableModel, CountZeroChangesNothing) {
  EXPECT_EQ(ZV_set_var_lobnds(zc.get(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_get_var_types(zc.get(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(out.text(), "");
}

TEST_F(VariableModel, BinaryTypeForcesUnitBounds) {
  // Bounds wider than [0, 1] are set first, so that the change made by the binary type can be
  // seen.
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 2, -5.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 2, 5.0), 0);
  const int idx[2] = {2, 3};
  const int types[2] = {ZVL_VARTYPE_BINARY, ZVL_VARTYPE_INTEGER};
  ASSERT_EQ(ZV_set_var_types(zc.get(), 2, idx, types), 0);
  EXPECT_EQ(lo(2), 0.0);
  EXPECT_EQ(up(2), 1.0);
  EXPECT_EQ(zc->app_xLoTight[2], 0.0);
  EXPECT_EQ(zc->app_xUpTight[2], 1.0);
  EXPECT_EQ(lo(3), -DBL_MAX);  // integer leaves the bounds alone
  int read[5];
  ASSERT_EQ(ZV_get_var_types_all(zc.get(), read), 0);
  // The types read back as 0 for continuous, 1 for integer and 2 for binary; variables not in the
  // list keep 0.
  EXPECT_EQ(std::vector<int>(read, read + 5), (std::vector<int>{0, 0, 2, 1, 0}));
  // A later bound setter may change the bounds of a binary variable again.
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 2, 3.0), 0);
  EXPECT_EQ(up(2), 3.0);
}

// Values 5 and -1 are stored as 0 with a message each. The text begins with ERROR, but the call
// returns 0, goes on with the rest of the list and sets no sticky flag, so the following call
// still works.
TEST_F(VariableModel, BadPropertyFallsBackWithoutError) {
  const int idx[3] = {0, 1, 2};
  const int props[3] = {1, 5, -1};
  EXPECT_EQ(ZV_set_var_properties(zc.get(), 3, idx, props), 0);
  EXPECT_EQ(out.text(),
            "ERROR: A bad varProperties value was specified for variable 1.\n"
            "       This variable will use default properties.\n"
            "ERROR: A bad varProperties value was specified for variable 2.\n"
            "       This variable will use default properties.\n");
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->linearVarsSet, 1);
  ASSERT_NE(zc->app_xLinear, nullptr);
  EXPECT_EQ(std::vector<int>(zc->app_xLinear, zc->app_xLinear + 5), (std::vector<int>{1, 0, 0, 0, 0}));
  EXPECT_EQ(ZV_set_var_property(zc.get(), 4, 1), 0);
  EXPECT_EQ(zc->app_xLinear[4], 1);
}

TEST_F(VariableModel, PropertiesRefusedAfterASolve) {
  // Written directly to put the context in the state after a solve without running one.
  zc->modelChangeLevel = -1;
  const int props[5] = {0, 0, 0, 0, 0};
  EXPECT_EQ(ZV_set_var_properties_all(zc.get(), props), -515);
  EXPECT_EQ(out.text(),
            "ERROR: ZV_set_var_properties_all() cannot be called to modify the existing problem\n"
            "       after a solve.\n");
  // The refusal comes before any storage is created.
  EXPECT_EQ(zc->app_xLinear, nullptr);
}

// The three bound getters share one routine, so their messages name getVariablesBounds() and not
// the function that was called. That routine checks the output pointer before the index: index 9
// with a NULL output gives -517, not -528.
TEST_F(VariableModel, GetterErrorsAreNotSticky) {
  // One entry more than there are variables, so the case with a count of 6 passes a list that
  // really has six entries.
  const int idx[6] = {0, 1, 2, 3, 4, 0};
  int types[6];
  double bounds[6];
  const std::vector<zvtest::CallCase> cases = {
      {"type count above n", [&](ZV_context *c) { return ZV_get_var_types(c, 6, idx, types); }, -526,
       "ERROR: The number of variables passed to ZV_get_var_types() must not exceed 5.\n"},
      {"type index", [&](ZV_context *c) { return ZV_get_var_type(c, 7, types); }, -528, kRange5},
      {"NULL type output", [](ZV_context *c) { return ZV_get_var_type(c, 0, nullptr); }, -517,
       "ERROR: Parameter xTypes passed to ZV_get_var_types() is NULL.\n"},
      {"negative bound count", [&](ZV_context *c) { return ZV_get_var_lobnds(c, -2, idx, bounds); }, -526,
       "ERROR: The number of variables passed to getVariablesBounds() must be non-negative.\n"},
      {"NULL bound output", [&](ZV_context *c) { return ZV_get_var_upbnds(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter bounds passed to getVariablesBounds() is NULL.\n"},
      {"NULL bound output before index", [](ZV_context *c) { return ZV_get_var_fxbnd(c, 9, nullptr); }, -517,
       "ERROR: Parameter bounds passed to getVariablesBounds() is NULL.\n"},
      {"bound index", [&](ZV_context *c) { return ZV_get_var_lobnd(c, 7, bounds); }, -528, kRange5},
  };
  zvtest::expectQueryErrors(zc.get(), out, cases);
  // A setter that still succeeds after all these failures shows that the context was not marked.
  EXPECT_EQ(ZV_set_var_lobnd(zc.get(), 0, 1.0), 0);
}

// The single form is a list of length 1, which exceeds a count of zero variables, so index 0 fails
// with the count error and not the index error.
TEST(Variables, SingleTypeGetterNeedsAVariable) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 0, nullptr), 0);
  int type = 0;
  EXPECT_EQ(ZV_get_var_type(zc.get(), 0, &type), -526);
  EXPECT_EQ(out.text(), "ERROR: The number of variables passed to ZV_get_var_types() must not exceed 0.\n");
  EXPECT_EQ(zc->stickyError, 0);
}

// Without a context there is no output channel to use, so these messages go to stderr. The NULL
// check comes first: the other NULL arguments are not complained about.
TEST(Variables, BadContextPointers) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(ZV_add_vars(nullptr, 1, nullptr), -516);
  EXPECT_EQ(ZV_set_var_lobnds_all(nullptr, nullptr), -516);
  double v;
  EXPECT_EQ(ZV_get_var_lobnd(nullptr, 0, &v), -516);
  int n;
  EXPECT_EQ(ZV_get_number_vars(nullptr, &n), -516);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Fatal: ZV_add_vars() passed NULL for zorvan context pointer.\n"
            "Fatal: ZV_set_var_lobnds_all() passed NULL for zorvan context pointer.\n"
            "Fatal: getVariablesBounds() passed NULL for zorvan context pointer.\n"
            "Fatal: ZV_get_number_vars() passed NULL for zorvan context pointer.\n");
}

TEST(Variables, AddingExtendsOnlyTheArraysThatExist) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  // These arrays are made at the current size of two, so entries 2 and 3 exist only if adding
  // variables extends them.
  allocDoubles(zc.get(), &zc->app_xScaleFactors, 2);
  allocDoubles(zc.get(), &zc->app_xScaleCenters, 2);
  // Non-default values show that the old entries survive the extension, while new ones get the
  // default factor 1.
  zc->app_xScaleFactors[0] = zc->app_xScaleFactors[1] = 4.0;
  allocInts(zc.get(), &zc->app_ccPartner, 2);
  // Arrays owned by an evaluation callback have to grow as well. Its mask gets 1 for new
  // variables, whereas its step sizes, which were never created, stay null like the optional
  // arrays of the context.
  EvalCallback *cb = newEvalCallback(zc.get(), zc->model);
  allocInts(zc.get(), &cb->varMask, 2);
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(zc->app_xScaleFactors[1], 4.0);
  EXPECT_EQ(zc->app_xScaleFactors[3], 1.0);
  EXPECT_EQ(zc->app_xScaleCenters[3], 0.0);
  EXPECT_EQ(zc->app_ccPartner[2], -1);
  EXPECT_EQ(cb->varMask[3], 1);
  EXPECT_EQ(cb->xRelStepSizes, nullptr);
  EXPECT_EQ(zc->app_xFeasTols, nullptr);
  EXPECT_EQ(zc->app_xNames, nullptr);
  EXPECT_EQ(zc->app_xMipStart, nullptr);
}

// app_l holds the two constraint multipliers, then one entry per variable. The old entries 10, 11
// and 12 must stay in place, and the two new variables append zeros at indexes 3 and 4.
TEST(Variables, NewBoundMultipliersFollowTheConstraints) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  for (int k = 0; k < 3; ++k) zc->app_l[k] = 10.0 + k;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(std::vector<double>(zc->app_l, zc->app_l + 5), (std::vector<double>{10, 11, 12, 0, 0}));
}

TEST(Variables, OutOfMemoryWhileAddingReleasesTheMutex) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  {
    zvtest::ForcedAllocationFailure fail(3);
    EXPECT_EQ(ZV_add_vars(zc.get(), 4, nullptr), -503);
  }
  EXPECT_EQ(zc->returnCode, -503);
  // Searched for and not compared whole, so other output around the message does not matter.
  EXPECT_NE(out.text().find("ERROR: Not enough memory.\n"), std::string::npos);
  // The failed call must leave the mutex unlocked, or the next call on this context would hang.
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

}  // namespace
