/*
 * Tests what can be attached to constraints: scale factors, tolerances, honor-bounds flags,
 * starting multipliers and names. The tests call a setter or getter and compare its return code,
 * the captured text and the context's app_ arrays with fixed values. Unusable factors, flags and
 * multipliers are replaced or skipped with a message and a return of 0, whereas bad counts, bad
 * indices and null pointers give an error code. Constraints must have been declared before
 * attributes can be set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/call_cases.h"
#include "support/test_support.h"

namespace {

// Three constraints make 3 the first index out of range. With the two variables, the multiplier
// array app_l has five entries, constraints first.
class ConAttributes : public ::testing::Test {
 protected:
  ConAttributes() {
    EXPECT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    EXPECT_EQ(ZV_add_cons(zc.get(), 3, nullptr), 0);
  }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

// The position is 0 although the constraint is 2, because the singular setter reports its value as
// a list of length one.
const char kNonPositive2[] =
    "WARNING: cScaleFactors[0] corresponding to constraint 2\n"
    "         is non-positive.  The default scaling will be used.\n";

TEST_F(ConAttributes, ScalingFallsBackToOne) {
  // The first factor set creates the whole array. Constraints that were not named get 1, hence {1,
  // 1, 4}.
  ASSERT_EQ(ZV_set_con_scaling(zc.get(), 2, 4.0), 0);
  EXPECT_EQ(zc->conScalingsSet, 1);
  EXPECT_EQ(std::vector<double>(zc->app_cScaleFactors, zc->app_cScaleFactors + 3), (std::vector<double>{1, 1, 4}));
  // Just the first value meets the 4.0 set above. For -2.0 and NaN the factor is already 1.0 and
  // must stay so.
  for (double bad : {0.0, -2.0, std::nan("")}) {
    out.clear();
    EXPECT_EQ(ZV_set_con_scaling(zc.get(), 2, bad), 0);
    EXPECT_EQ(out.text(), kNonPositive2) << bad;
    EXPECT_EQ(zc->app_cScaleFactors[2], 1.0) << bad;
  }
  EXPECT_EQ(zc->stickyError, 0);
  // The list form names the position in the list.
  out.clear();
  const int idx[2] = {0, 1};
  const double factors[2] = {3.0, -1.0};
  // The call returns 0 although factors[1] is replaced, and the valid factor at position 0 is
  // stored.
  EXPECT_EQ(ZV_set_con_scalings(zc.get(), 2, idx, factors), 0);
  EXPECT_EQ(out.text(),
            "WARNING: cScaleFactors[1] corresponding to constraint 1\n"
            "         is non-positive.  The default scaling will be used.\n");
  EXPECT_EQ(zc->app_cScaleFactors[0], 3.0);
  // Added constraints get the default.
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->app_cScaleFactors[3], 1.0);
}

TEST_F(ConAttributes, TolerancesAndHonourBounds) {
  // A negative tolerance is stored as it is. The capture is not cleared before the next text
  // comparison, so that comparison also shows that this call printed nothing.
  ASSERT_EQ(ZV_set_con_feastol(zc.get(), 1, -1.0), 0);
  EXPECT_EQ(std::vector<double>(zc->app_cFeasTols, zc->app_cFeasTols + 3), (std::vector<double>{0, -1, 0}));
  EXPECT_EQ(zc->feasTolsSet, 1);

  // The flags 0 and 1 are kept, while 2 and -1 become 0. The text says ERROR, yet the call returns
  // 0 and neither stickyError nor returnCode changes.
  const int flags[3] = {1, 2, -1};
  EXPECT_EQ(ZV_set_con_honorbnds_all(zc.get(), flags), 0);
  EXPECT_EQ(out.text(),
            "ERROR: A bad honorbnds value was specified for honorBnds[1] corresponding to constraint 1.\n"
            "       This constraint will be marked as ZV_HONORBNDS_NO.\n"
            "ERROR: A bad honorbnds value was specified for honorBnds[2] corresponding to constraint 2.\n"
            "       This constraint will be marked as ZV_HONORBNDS_NO.\n");
  EXPECT_EQ(std::vector<int>(zc->app_cHonorBnds, zc->app_cHonorBnds + 3), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(zc->conHonorBndsSet, 1);
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->returnCode, 0);
}

TEST_F(ConAttributes, UndefinedInitialMultiplierIsSkipped) {
  // A recognisable value, so that the check below can tell a skipped entry, which keeps 9, from
  // one that was reset to 0.
  zc->app_l[1] = 9.0;
  const double lambda[3] = {0.5, std::nan(""), -0.5};
  EXPECT_EQ(ZV_set_con_dual_init_values_all(zc.get(), lambda), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Initial dual value corresponding to constraint c[1] is undefined.\n"
            "         Skip initializing this dual variable.\n");
  // The values around the NaN are stored. The last two entries belong to the variables and are not
  // touched.
  EXPECT_EQ(std::vector<double>(zc->app_l, zc->app_l + 5), (std::vector<double>{0.5, 9, -0.5, 0, 0}));
  // One skipped entry does not count as missing starting values.
  EXPECT_EQ(zc->dualInitMissing, 0);
}

TEST_F(ConAttributes, NamesAndTheirBuffers) {
  const int idx[2] = {0, 1};
  const char *names[2] = {"r", "row123"};
  ASSERT_EQ(ZV_set_con_names(zc.get(), 2, idx, names), 0);
  char first[6] = "";
  char second[6] = "";
  char *buffers[2] = {first, second};
  // "row123" needs seven characters with its terminator, one more than the buffers have. The names
  // are copied in order, so "r" is already in the first buffer when the call fails. With the size
  // of 8 used below the name fits.
  EXPECT_EQ(ZV_get_con_names(zc.get(), 2, idx, 6, buffers), -526);
  EXPECT_EQ(out.text(), "ERROR: Length of constraint name row123 is greater than buffer size 6\n");
  EXPECT_STREQ(first, "r");
  EXPECT_EQ(zc->stickyError, 0);
  char wide[8] = "";
  ASSERT_EQ(ZV_get_con_name(zc.get(), 1, 8, wide), 0);
  EXPECT_STREQ(wide, "row123");
}

TEST_F(ConAttributes, NameGetterWritesNothingWithoutConstraintNames) {
  // Naming a variable means that the model has names, but none for constraints.
  ASSERT_EQ(ZV_set_var_name(zc.get(), 0, "x"), 0);
  char buffer[8] = "keep";
  // All three entries share one buffer, so a write for any constraint would replace "keep".
  char *buffers[3] = {buffer, buffer, buffer};
  EXPECT_EQ(ZV_get_con_names_all(zc.get(), 8, buffers), 0);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(ConAttributes, SetterErrors) {
  const int idx[2] = {0, 1};
  const char *withNull[2] = {nullptr, "c1"};
  // Two cases also fix the order of the checks. A count of -2 with null factors is reported as a
  // bad count, and a call with both lists null names the index list.
  const std::vector<zvtest::CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_set_con_scalings(c, -2, idx, nullptr); }, -526,
       "ERROR: The number of constraints passed to ZV_set_con_scalings() must be non-negative.\n"},
      {"NULL index list", [](ZV_context *c) { return ZV_set_con_feastols(c, 1, nullptr, nullptr); }, -517,
       "ERROR: Parameter indexCons passed to ZV_set_con_feastols() is NULL.\n"},
      {"NULL factors", [&](ZV_context *c) { return ZV_set_con_scalings(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter cScaleFactors passed to ZV_set_con_scalings() is NULL.\n"},
      {"NULL flags", [&](ZV_context *c) { return ZV_set_con_honorbnds(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter honorBnds passed to ZV_set_con_honorbnds() is NULL.\n"},
      {"index", [](ZV_context *c) { return ZV_set_con_dual_init_value(c, 3, 1.0); }, -510,
       "ERROR: Constraint index 3 outside of range.\n"
       "       The index should be less than 3 and non-negative.\n"},
      {"NULL name", [&](ZV_context *c) { return ZV_set_con_names(c, 2, idx, withNull); }, -517,
       "ERROR: Parameter cNames[0] passed to ZV_set_con_names() is NULL.\n"},
  };
  // Builds the same model as the fixture, since the callbacks receive a context of their own as c.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) {
    ASSERT_EQ(ZV_add_vars(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(c, 3, nullptr), 0);
  });
}

TEST_F(ConAttributes, GetterErrorsAreNotSticky) {
  // Gives the getter something to copy. In a model without constraint names it returned 0 in the
  // test above.
  ASSERT_EQ(ZV_set_con_name(zc.get(), 0, "c0"), 0);
  // The four entries are needed for the case that asks for more names than the three constraints.
  const int idx[4] = {0, 1, 2, 0};
  char buffer[8];
  char *buffers[4] = {buffer, buffer, buffer, buffer};
  const std::vector<zvtest::CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_get_con_names(c, -1, idx, 8, buffers); }, -526,
       "ERROR: The number of contraints passed to ZV_get_con_names() must be non-negative.\n"},
      {"count above m", [&](ZV_context *c) { return ZV_get_con_names(c, 4, idx, 8, buffers); }, -526,
       "ERROR: The number of constraints passed to ZV_get_con_names() must not exceed 3.\n"},
      {"NULL buffer list", [&](ZV_context *c) { return ZV_get_con_names(c, 1, idx, 8, nullptr); }, -517,
       "ERROR: Parameter cNames passed to ZV_get_con_names() is NULL.\n"},
      {"index", [&](ZV_context *c) { return ZV_get_con_name(c, -1, 8, buffer); }, -510,
       "ERROR: Constraint index -1 outside of range.\n"
       "       The index should be less than 3 and non-negative.\n"},
      {"NULL single buffer", [](ZV_context *c) { return ZV_get_con_name(c, 0, 8, nullptr); }, -517,
       "ERROR: Parameter cNames[0] passed to ZV_get_con_names() is NULL.\n"},
  };
  // The fixture's own context and capture are passed, so the name set above is present when the
  // cases run.
  zvtest::expectQueryErrors(zc.get(), out, cases);
}

// Variables alone are not enough. The null list is not what is reported, because the missing
// constraints are noticed first.
TEST(ConAttributesAlone, AttributesNeedConstraints) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_feastols_all(zc.get(), nullptr), -515);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_con*() must be called before ZV_set_con_feastols_all().\n");
}

}  // namespace
