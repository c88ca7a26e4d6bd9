/*
 * Checks how the per-variable setters and getters for tolerances, scalings, bound-honouring marks,
 * start values and names store, default, skip or refuse their input. The tests call the C
 * interface, then compare the return code, the captured text and the context's own arrays, so a
 * change in storage layout or message wording shows up here. Setters that replace or skip a bad
 * value still return 0, while refused calls return a negative code. The fixture starts each of its
 * tests with five variables; tests that need another count build their own context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/call_cases.h"
#include "support/test_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The output capture is built from the context, so zc has to stay declared before out: members are
// constructed in declaration order and destroyed in reverse.
class VarAttributes : public ::testing::Test {
 protected:
  // EXPECT is used because the ASSERT macros return from the function they stand in, which a
  // constructor does not allow.
  VarAttributes() { EXPECT_EQ(ZV_add_vars(zc.get(), 5, nullptr), 0); }
  // The '#' fill makes an unwritten buffer visible: if the getter stored nothing, the result would
  // be 32 '#' characters and not an empty name. Returning c_str() cuts the text at the terminator
  // the getter wrote.
  std::string name(int j, int bufferSize = 32) {
    std::string buffer(static_cast<size_t>(bufferSize), '#');
    EXPECT_EQ(ZV_get_var_name(zc.get(), j, bufferSize, buffer.data()), 0);
    return buffer.c_str();
  }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

TEST_F(VarAttributes, FeasibilityTolerancesAreStoredAsGiven) {
  EXPECT_EQ(zc->app_xFeasTols, nullptr);
  // Even a negative tolerance is taken without a message or an error. This first call also creates
  // the array, which was null before it.
  ASSERT_EQ(ZV_set_var_feastol(zc.get(), 3, -1.0), 0);
  ASSERT_NE(zc->app_xFeasTols, nullptr);
  EXPECT_EQ(zc->feasTolsSet, 1);
  const double tols[5] = {1e-3, 0, 2e-6, 5e-4, 1e-8};
  ASSERT_EQ(ZV_set_var_feastols_all(zc.get(), tols), 0);
  EXPECT_EQ(std::vector<double>(zc->app_xFeasTols, zc->app_xFeasTols + 5), std::vector<double>(tols, tols + 5));
  // Added variables get the default, 0.
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  // The array grew from five entries to six with the new variable; index 5 is that variable.
  EXPECT_EQ(zc->app_xFeasTols[5], 0.0);
  EXPECT_EQ(out.text(), "");
}

// A factor that is not positive is replaced by 1 with a warning and the call still succeeds. The
// number in the brackets of the warning is the position in the caller's list, not the variable,
// which the second warning shows: position 0, variable 4.
TEST_F(VarAttributes, ScalingsStoreFactorsThenCentres) {
  const int idx[2] = {0, 1};
  const double factors[2] = {2.0, -1.0};
  EXPECT_EQ(ZV_set_var_scalings(zc.get(), 2, idx, factors, nullptr), 0);
  EXPECT_EQ(out.text(),
            "WARNING: xScaleFactors[1] corresponding to variable 1\n"
            "         is non-positive.  The default scaling will be used.\n");
  EXPECT_EQ(zc->varScalingsSet, 1);
  EXPECT_EQ(std::vector<double>(zc->app_xScaleFactors, zc->app_xScaleFactors + 5),
            (std::vector<double>{2, 1, 1, 1, 1}));
  // Passing no centres creates no centre array, so the two arrays exist independently of each
  // other.
  EXPECT_EQ(zc->app_xScaleCenters, nullptr);
  EXPECT_EQ(zc->stickyError, 0);

  // Not a number is no usable factor either.
  out.clear();
  // NaN compares false with everything, so a plain "factor <= 0" test would let it through. The
  // centre 3.5 of the same call is kept although the factor was refused.
  EXPECT_EQ(ZV_set_var_scaling(zc.get(), 4, std::nan(""), 3.5), 0);
  EXPECT_EQ(out.text(),
            "WARNING: xScaleFactors[0] corresponding to variable 4\n"
            "         is non-positive.  The default scaling will be used.\n");
  EXPECT_EQ(zc->app_xScaleFactors[4], 1.0);
  EXPECT_EQ(zc->app_xScaleCenters[4], 3.5);

  // A bad index met in the centre pass leaves every factor of the call stored.
  const int bad[2] = {2, 9};
  const double f2[2] = {8.0, 9.0};
  const double c2[2] = {-1.0, -2.0};
  EXPECT_EQ(ZV_set_var_scalings(zc.get(), 2, bad, f2, c2), -528);
  EXPECT_EQ(zc->app_xScaleFactors[2], 8.0);
  // Variable 2 comes before the bad index 9 in the list, and its factor 8.0 was stored, but its
  // centre -1.0 was not: the entry still holds the default 0. Factors are therefore handled for
  // the list before centres, and a failed call is not rolled back.
  EXPECT_EQ(zc->app_xScaleCenters[2], 0.0);
}

TEST_F(VarAttributes, CentresAloneLeaveTheFactorsAbsent) {
  const double centres[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(ZV_set_var_scalings_all(zc.get(), nullptr, centres), 0);
  EXPECT_EQ(zc->app_xScaleFactors, nullptr);
  EXPECT_EQ(zc->app_xScaleCenters[4], 5.0);
}

// Values 0 to 2 are the accepted range. Anything outside is stored as 0, and although the text
// begins with ERROR, the call returns 0 and leaves the context usable.
TEST_F(VarAttributes, HonourBoundsOutsideZeroToTwoBecomeNo) {
  struct Case {
    int value;
    int stored;
    bool message;
  };
  // The order matters: 3 comes after 1 on the same variable, so reading 0 afterwards proves that a
  // bad value overwrites the earlier setting and is not merely skipped.
  for (const Case &c : {Case{-1, 0, true}, Case{2, 2, false}, Case{1, 1, false}, Case{3, 0, true}}) {
    out.clear();
    EXPECT_EQ(ZV_set_var_honorbnd(zc.get(), 4, c.value), 0) << c.value;
    EXPECT_EQ(zc->app_xHonorBnds[4], c.stored) << c.value;
    const std::string lines =
        "ERROR: A bad honorbnds value was specified for honorBnds[0] corresponding to variable 4.\n"
        "       This variable will be marked as ZV_HONORBNDS_NO.\n";
    EXPECT_EQ(out.text(), c.message ? lines : "") << c.value;
  }
  EXPECT_EQ(zc->varHonorBndsSet, 1);
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->app_xHonorBnds[0], 0);
}

TEST_F(VarAttributes, UndefinedPrimalStartIsSkipped) {
  // A recognisable value is planted first, so that skipping variable 3 (7 stays) can be told from
  // resetting it to 0.
  zc->app_x[3] = 7.0;
  const double x[5] = {1, 2, 3, std::nan(""), 5};
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc.get(), x), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Initial primal value x[3] is undefined.\n"
            "         Skip initializing this variable.\n");
  EXPECT_EQ(std::vector<double>(zc->app_x, zc->app_x + 5), (std::vector<double>{1, 2, 3, 7, 5}));
  // The skipped variable is not marked as given, yet primalInitMissing below is still cleared,
  // because the call as a whole supplied start values.
  EXPECT_EQ(std::vector<int>(zc->app_xInitGiven, zc->app_xInitGiven + 5), (std::vector<int>{1, 1, 1, 0, 1}));
  EXPECT_EQ(zc->primalInitMissing, 0);
  EXPECT_EQ(zc->stickyError, 0);
}

// app_l holds the constraint multipliers first and the bound multipliers after them, so variable j
// sits at index m + j. With three constraints variable 2 is at 3 + 2 = 5; a fourth constraint
// moves it to 6. app_lambdaInitVars is indexed by variable alone.
TEST(VarAttributesAlone, DualStartFollowsTheConstraintMultipliers) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_dual_init_value(zc.get(), 2, 0.25), 0);
  EXPECT_EQ(zc->app_l[5], 0.25);
  EXPECT_EQ(zc->app_lambdaInitVars[2], 0.25);
  EXPECT_EQ(zc->dualInitMissing, 0);
  // A constraint added later moves the bound multipliers behind it.
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->app_l[6], 0.25);
  EXPECT_EQ(ZV_set_var_dual_init_value(zc.get(), 0, -kInf), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Initial dual value corresponding to variable x[0] is undefined.\n"
            "         Skip initializing this dual variable.\n");
  // With four constraints, index 4 is variable 0. The infinite start was skipped with a warning,
  // so the entry keeps 0.
  EXPECT_EQ(zc->app_l[4], 0.0);
}

TEST_F(VarAttributes, NamesReadBackAndRenameKeepsOneCopy) {
  const int idx[2] = {0, 1};
  const char *names[2] = {"a", "longname"};
  ASSERT_EQ(ZV_set_var_names(zc.get(), 2, idx, names), 0);
  ASSERT_EQ(ZV_set_var_name(zc.get(), 0, "b"), 0);
  EXPECT_EQ(name(0), "b");
  EXPECT_EQ(name(1), "longname");
  EXPECT_EQ(name(2), "");  // an unnamed variable among named ones
  EXPECT_EQ(zc->namesSet, 1);
  // Added variables have no name.
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  EXPECT_EQ(name(5), "");
  char b0[16], b1[16], b2[16], b3[16], b4[16], b5[16];
  // The all form writes one name per variable, so after the addition it needs six buffers, not
  // five.
  char *all[6] = {b0, b1, b2, b3, b4, b5};
  ASSERT_EQ(ZV_get_var_names_all(zc.get(), 16, all), 0);
  EXPECT_STREQ(b1, "longname");
  EXPECT_EQ(out.text(), "");
}

// The buffer must hold the terminator too: with size 4, "abc" just fits and "abcd" does not. Names
// are written one by one, so the first buffer is already filled when the second name fails, and
// the second buffer keeps its old content.
TEST_F(VarAttributes, NameGetterRefusesBuffersThatAreTooSmall) {
  const int idx[2] = {0, 1};
  const char *names[2] = {"abc", "abcd"};
  ASSERT_EQ(ZV_set_var_names(zc.get(), 2, idx, names), 0);
  char first[4] = "";
  char second[4] = "zz";
  char *buffers[2] = {first, second};
  EXPECT_EQ(ZV_get_var_names(zc.get(), 2, idx, 4, buffers), -526);
  EXPECT_EQ(out.text(), "ERROR: Length of variable name abcd is greater than buffer size 4\n");
  EXPECT_STREQ(first, "abc");
  EXPECT_STREQ(second, "zz");
  EXPECT_EQ(zc->stickyError, 0);
  // The failure is recorded as the last return code only; without the sticky flag, later calls on
  // this context go on working.
  EXPECT_EQ(zc->returnCode, -526);
}

// Naming a constraint does not count as having variable names. In that state the getter returns 0
// before it looks at the index, so even index 9 of five variables passes and the buffer stays as
// it was.
TEST_F(VarAttributes, NameGetterWritesNothingWithoutVariableNames) {
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_con_name(zc.get(), 0, "row"), 0);
  char buffer[8] = "keep";
  char *buffers[1] = {buffer};
  const int idx[1] = {0};
  EXPECT_EQ(ZV_get_var_names(zc.get(), 1, idx, 8, buffers), 0);
  EXPECT_EQ(ZV_get_var_name(zc.get(), 9, 8, buffer), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(VarAttributes, SetterErrors) {
  const int idx[2] = {0, 1};
  const double values[2] = {1.0, 1.0};
  const char *withNull[2] = {"x0", nullptr};
  // Each call works on the context it is handed, not on the fixture's. The single and all forms
  // report errors under the name of the list form, so a NULL single name appears as xNames[0] of
  // ZV_set_var_names().
  const std::vector<zvtest::CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_set_var_feastols(c, -1, idx, values); }, -526,
       "ERROR: The number of variables passed to ZV_set_var_feastols() must be non-negative.\n"},
      {"NULL index list", [&](ZV_context *c) { return ZV_set_var_honorbnds(c, 1, nullptr, idx); }, -517,
       "ERROR: Parameter indexVars passed to ZV_set_var_honorbnds() is NULL.\n"},
      {"NULL tolerances", [&](ZV_context *c) { return ZV_set_var_feastols(c, 2, idx, nullptr); }, -517,
       "ERROR: Parameter xFeasTols passed to ZV_set_var_feastols() is NULL.\n"},
      {"no scaling list", [&](ZV_context *c) { return ZV_set_var_scalings(c, 2, idx, nullptr, nullptr); }, -517,
       "ERROR: Both parameters xScaleFactors and xScaleCenters passed to ZV_set_var_scalings() are NULL.\n"},
      {"NULL start values, all form", [](ZV_context *c) { return ZV_set_var_dual_init_values_all(c, nullptr); },
       -517, "ERROR: Parameter lambdaInitVals passed to ZV_set_var_dual_init_values() is NULL.\n"},
      {"index -1", [](ZV_context *c) { return ZV_set_var_primal_init_value(c, -1, 1.0); }, -528,
       "ERROR: Variable index -1 outside of range.\n"
       "       The index should be less than 5 and non-negative.\n"},
      {"NULL name in a list", [&](ZV_context *c) { return ZV_set_var_names(c, 2, idx, withNull); }, -517,
       "ERROR: Parameter xNames[1] passed to ZV_set_var_names() is NULL.\n"},
      {"NULL single name", [](ZV_context *c) { return ZV_set_var_name(c, 0, nullptr); }, -517,
       "ERROR: Parameter xNames[0] passed to ZV_set_var_names() is NULL.\n"},
  };
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) { ASSERT_EQ(ZV_add_vars(c, 5, nullptr), 0); });
}

// The list is checked for NULL entries before anything is stored: "x0" stands ahead of the NULL,
// yet not even the name array is created. This differs from the scalings, where entries before a
// bad one remain.
TEST_F(VarAttributes, NullNameStoresNothing) {
  const int idx[2] = {0, 1};
  const char *withNull[2] = {"x0", nullptr};
  EXPECT_EQ(ZV_set_var_names(zc.get(), 2, idx, withNull), -517);
  EXPECT_EQ(zc->app_xNames, nullptr);
}

TEST_F(VarAttributes, GetterErrorsAreNotSticky) {
  // A name has to exist first; without variable names the getter would return 0 before it reached
  // several of the checks below.
  ASSERT_EQ(ZV_set_var_name(zc.get(), 0, "x0"), 0);
  // Six entries keep the lists long enough for the case that passes a count of 6.
  const int idx[6] = {0, 1, 2, 3, 4, 0};
  char buffer[8];
  char *buffers[6] = {buffer, buffer, buffer, buffer, buffer, buffer};
  char *withNull[2] = {buffer, nullptr};
  const std::vector<zvtest::CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_get_var_names(c, -1, idx, 8, buffers); }, -526,
       "ERROR: The number of variables passed to ZV_get_var_names() must be non-negative.\n"},
      {"count above n", [&](ZV_context *c) { return ZV_get_var_names(c, 6, idx, 8, buffers); }, -526,
       "ERROR: The number of variables passed to ZV_get_var_names() must not exceed 5.\n"},
      {"NULL index list", [&](ZV_context *c) { return ZV_get_var_names(c, 1, nullptr, 8, buffers); }, -517,
       "ERROR: Parameter indexVars passed to ZV_get_var_names() is NULL.\n"},
      {"NULL buffer list", [&](ZV_context *c) { return ZV_get_var_names_all(c, 8, nullptr); }, -517,
       "ERROR: Parameter xNames passed to ZV_get_var_names() is NULL.\n"},
      {"NULL buffer", [&](ZV_context *c) { return ZV_get_var_names(c, 2, idx, 8, withNull); }, -517,
       "ERROR: Parameter xNames[1] passed to ZV_get_var_names() is NULL.\n"},
      {"index", [&](ZV_context *c) { return ZV_get_var_name(c, 5, 8, buffer); }, -528,
       "ERROR: Variable index 5 outside of range.\n"
       "       The index should be less than 5 and non-negative.\n"},
      {"buffer of the name's length", [&](ZV_context *c) { return ZV_get_var_name(c, 0, 2, buffer); }, -526,
       "ERROR: Length of variable name x0 is greater than buffer size 2\n"},
  };
  zvtest::expectQueryErrors(zc.get(), out, cases);
}

// A single read is treated as a list of length 1. With no variables, 1 exceeds the limit of 0, so
// the count error -526 comes before any index error. The count is also checked before the early
// return for a context without names.
TEST(VarAttributesAlone, SingleNameGetterNeedsAVariable) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 0, nullptr), 0);
  char buffer[4];
  EXPECT_EQ(ZV_get_var_name(zc.get(), 0, 4, buffer), -526);
  EXPECT_EQ(out.text(), "ERROR: The number of variables passed to ZV_get_var_names() must not exceed 0.\n");
}

// The inner block ends the forced failure before the checks run. An error path that kept the mutex
// locked would block the next call on the same context.
TEST_F(VarAttributes, OutOfMemoryWhileNamingReleasesTheMutex) {
  {
    zvtest::ForcedAllocationFailure fail(1);
    EXPECT_EQ(ZV_set_var_name(zc.get(), 2, "x2"), -503);
  }
  EXPECT_EQ(zc->returnCode, -503);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

}  // namespace
