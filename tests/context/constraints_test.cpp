/*
 * Tests constraints from their creation to changes after a solve: numbering, defaults, bounds,
 * curvature and constant terms. Before a solve, constants go straight into app_cConstants.
 * Afterwards, changes wait in two arrays of zc->model, one with deletion marks and one with
 * amounts to add, until finalizeAsSolve() applies them. A bad size or an undefined bound sets
 * stickyError, after which later building calls return -515, so tests that try several bad values
 * create a fresh context for each.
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
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Constraints 0 to 3 exist in every test that uses this fixture. Some tests create further
// contexts, because an error in one would spoil the next attempt.
class ConstraintModel : public ::testing::Test {
 protected:
  ConstraintModel() {
    EXPECT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    EXPECT_EQ(ZV_add_cons(zc.get(), 4, nullptr), 0);
  }
  // Reads the stored constant directly, so a change still pending after a solve does not show
  // here.
  double constant(int i) const { return zc->app_cConstants[i]; }
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

TEST(Constraints, AddingNumbersConsecutivelyWithNewValues) {
  zvtest::ContextFixture zc;
  // Filled with -1, which is no valid index, so a number that was not written would be noticed.
  int first[3] = {-1, -1, -1};
  int more[2] = {-1, -1};
  ASSERT_EQ(ZV_add_cons(zc.get(), 3, first), 0);
  // Numbering continues across calls: three constraints take 0 to 2, these two take 3 and 4, and
  // the single one at the end takes 5.
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, more), 0);
  EXPECT_EQ(std::vector<int>(first, first + 3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(std::vector<int>(more, more + 2), (std::vector<int>{3, 4}));
  int m = 0;
  ASSERT_EQ(ZV_get_number_cons(zc.get(), &m), 0);
  EXPECT_EQ(m, 5);
  double lo[5], up[5];
  int types[5];
  ASSERT_EQ(ZV_get_con_lobnds_all(zc.get(), lo), 0);
  ASSERT_EQ(ZV_get_con_upbnds_all(zc.get(), up), 0);
  ASSERT_EQ(ZV_get_con_types_all(zc.get(), types), 0);
  // The two literals are -DBL_MAX and DBL_MAX, the bounds of a constraint for which none were set.
  // The type getter gives -1 for a new constraint, although the stored app_cFnType is 0.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lo[i], -1.7976931348623157e308);
    EXPECT_EQ(up[i], 1.7976931348623157e308);
    EXPECT_EQ(types[i], -1);
    EXPECT_EQ(zc->app_cFnType[i], 0);
    EXPECT_EQ(zc->app_cConstants[i], 0.0);
  }
  int one = -1;
  ASSERT_EQ(ZV_add_con(zc.get(), &one), 0);
  EXPECT_EQ(one, 5);
}

TEST(Constraints, CountZeroDeclaresAModelWithoutConstraints) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_cons(zc.get(), 0, nullptr), 0);
  // The flag records that constraints were declared, even though there are none. Later setters
  // therefore get past the call-order check.
  EXPECT_EQ(zc->model->consAdded, 1);
  EXPECT_EQ(zc->app_m, 0);
  // Null is accepted because there are no entries to read.
  EXPECT_EQ(ZV_set_con_lobnds_all(zc.get(), nullptr), 0);
  int type = 0;
  // The singular getter asks for one entry, and one is more than zero, so the count is refused
  // before the index is looked at. The setter below makes no such comparison and reports the
  // index.
  EXPECT_EQ(ZV_get_con_type(zc.get(), 0, &type), -526);
  EXPECT_EQ(out.text(), "ERROR: The number of constraints passed to ZV_get_con_types() must not exceed 0.\n");
  EXPECT_EQ(zc->stickyError, 0);
  out.clear();
  EXPECT_EQ(ZV_set_con_lobnd(zc.get(), 0, 1.0), -510);
  EXPECT_EQ(out.text(),
            "ERROR: Constraint index 0 outside of range.\n"
            "       The index should be less than 0 and non-negative.\n");
}

TEST(Constraints, BadSizeIsStickyForLaterCalls) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  EXPECT_EQ(ZV_add_cons(zc.get(), -1, nullptr), -526);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_cons given a bad problem size.\n");
  EXPECT_EQ(zc->stickyError, 1);
  out.clear();
  // These calls would be valid on their own. Once the flag is set they return -515 and print
  // nothing, and this includes adding variables.
  EXPECT_EQ(ZV_add_con(zc.get(), nullptr), -515);
  EXPECT_EQ(ZV_set_con_eqbnd(zc.get(), 0, 1.0), -515);
  EXPECT_EQ(ZV_add_vars(zc.get(), 1, nullptr), -515);
  EXPECT_EQ(out.text(), "");
}

TEST_F(ConstraintModel, BoundsInEveryShapeReadBack) {
  const double lows[4] = {-1, -2, -3, -4};
  ASSERT_EQ(ZV_set_con_lobnds_all(zc.get(), lows), 0);
  const int idx[2] = {3, 0};
  const double ups[2] = {30, 5};
  ASSERT_EQ(ZV_set_con_upbnds(zc.get(), 2, idx, ups), 0);
  // An equality bound sets both sides, so it replaces the lower bound -3 and also gives constraint
  // 2 the upper bound 8.
  ASSERT_EQ(ZV_set_con_eqbnd(zc.get(), 2, 8.0), 0);
  double lo[4], up[4];
  ASSERT_EQ(ZV_get_con_lobnds_all(zc.get(), lo), 0);
  ASSERT_EQ(ZV_get_con_upbnds_all(zc.get(), up), 0);
  EXPECT_EQ(std::vector<double>(lo, lo + 4), (std::vector<double>{-1, -2, 8, -4}));
  // The index list sends 30 to constraint 3 and 5 to constraint 0. Constraint 1 got no upper bound
  // and still has the default.
  EXPECT_EQ(std::vector<double>(up, up + 4), (std::vector<double>{5, DBL_MAX, 8, 30}));
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 1, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 1, 5.0), 0);
  double eq = 0;
  // The equality getter returns the lower bound without asking whether the two sides agree: bounds
  // 1 and 5 give 1. In the same way constraint 3, with bounds -4 and 30, gives -4 below.
  ASSERT_EQ(ZV_get_con_eqbnd(zc.get(), 1, &eq), 0);
  EXPECT_EQ(eq, 1.0);
  double two[2];
  ASSERT_EQ(ZV_get_con_eqbnds(zc.get(), 2, idx, two), 0);
  EXPECT_EQ(two[0], -4.0);
  EXPECT_EQ(out.text(), "");
}

TEST_F(ConstraintModel, UndefinedBoundStopsTheList) {
  const int idx[4] = {0, 1, 2, 3};
  // Infinity counts as undefined just like NaN. A bound that is meant to be absent is expressed
  // with DBL_MAX.
  for (double bad : {std::nan(""), kInf}) {
    // A new context for each value, because the first failure sets the sticky flag and the second
    // call would return -515.
    zvtest::ContextFixture fresh;
    zvtest::OutputCapture capture(fresh.get());
    ASSERT_EQ(ZV_add_cons(fresh.get(), 4, nullptr), 0);
    const double values[4] = {1, 2, bad, 4};
    EXPECT_EQ(ZV_set_con_lobnds(fresh.get(), 4, idx, values), -513);
    EXPECT_EQ(capture.text(), "ERROR: The lower bound specified for constraint index 2 is undefined.\n");
    // The entries are stored one by one until the bad one: 1 and 2 are kept, and constraints 2 and
    // 3 still have the default.
    EXPECT_EQ(fresh->app_cLoBnds[0], 1);
    EXPECT_EQ(fresh->app_cLoBnds[1], 2);
    EXPECT_EQ(fresh->app_cLoBnds[2], -DBL_MAX);
    EXPECT_EQ(fresh->app_cLoBnds[3], -DBL_MAX);
    EXPECT_EQ(fresh->stickyError, 1);
  }
}

TEST_F(ConstraintModel, SetterErrorsGiveCodeAndMessage) {
  const int idx[1] = {0};
  const double value[1] = {1.0};
  // Just the fault named in each case is meant to decide the result. The last case also shows an
  // order of checks: the values are null, but the missing solve is what gets reported.
  const std::vector<zvtest::CallCase> cases = {
      {"index", [](ZV_context *c) { return ZV_set_con_upbnd(c, 4, 1.0); }, -510,
       "ERROR: Constraint index 4 outside of range.\n"
       "       The index should be less than 4 and non-negative.\n"},
      {"upper bound", [](ZV_context *c) { return ZV_set_con_upbnd(c, 1, -kInf); }, -513,
       "ERROR: The upper bound specified for constraint index 1 is undefined.\n"},
      {"equality bound", [](ZV_context *c) { return ZV_set_con_eqbnd(c, 3, kInf); }, -513,
       "ERROR: The equality bound specified for constraint index 3 is undefined.\n"},
      {"negative count", [&](ZV_context *c) { return ZV_set_con_eqbnds(c, -3, idx, value); }, -526,
       "ERROR: The number of constraints passed to ZV_set_con_eqbnds() must be non-negative.\n"},
      {"NULL index list", [&](ZV_context *c) { return ZV_set_con_lobnds(c, 1, nullptr, value); }, -517,
       "ERROR: Parameter indexCons passed to ZV_set_con_lobnds() is NULL.\n"},
      {"NULL values", [&](ZV_context *c) { return ZV_set_con_upbnds(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter cUpBnds passed to ZV_set_con_upbnds() is NULL.\n"},
      {"NULL properties", [](ZV_context *c) { return ZV_set_con_properties_all(c, nullptr); }, -517,
       "ERROR: Parameter cProperties passed to ZV_set_con_properties() is NULL.\n"},
      {"undefined constant", [](ZV_context *c) { return ZV_add_con_constant(c, 2, std::nan("")); }, -507,
       "ERROR: constants[0] corresponding to constraint 2 is undefined.\n"},
      {"NULL constants", [&](ZV_context *c) { return ZV_add_con_constants(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter constants passed to ZV_add_con_constants() is NULL.\n"},
      {"delete before a solve", [](ZV_context *c) { return ZV_del_con_constant(c, 0); }, -515,
       "ERROR: ZV_del_con_constants() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
      {"change before a solve", [](ZV_context *c) { return ZV_chg_con_constants_all(c, nullptr); }, -515,
       "ERROR: ZV_chg_con_constants_all() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
  };
  // Constraints are enough for this setup, as none of these calls needs a variable.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) { ASSERT_EQ(ZV_add_cons(c, 4, nullptr), 0); });
}

TEST_F(ConstraintModel, PropertiesDeclareCurvature) {
  struct Case {
    int value;
    int rc;
    int fnType;  // starting from 0
  };
  // Bit 0 gives 1 and bit 1 gives -1. If both are set, as in 3 and 127, bit 0 wins. The value 4
  // has neither and leaves the 0, while 128 and -1 are refused and change nothing.
  const Case cases[] = {{127, 0, 1}, {3, 0, 1}, {1, 0, 1}, {2, 0, -1}, {4, 0, 0}, {0, 0, 0}, {128, -507, 0},
                        {-1, -507, 0}};
  for (const Case &c : cases) {
    // Each value needs a new context so that the type starts from 0 and no earlier refusal is in
    // the way.
    zvtest::ContextFixture fresh;
    zvtest::OutputCapture capture(fresh.get());
    ASSERT_EQ(ZV_add_cons(fresh.get(), 1, nullptr), 0);
    EXPECT_EQ(ZV_set_con_property(fresh.get(), 0, c.value), c.rc) << c.value;
    EXPECT_EQ(fresh->app_cFnType[0], c.fnType) << c.value;
    if (c.rc != 0) {
      EXPECT_EQ(capture.text(),
                "ERROR: Bad value for parameter cProperties passed to ZV_set_con_properties().\n"
                "       The value of cProperties[0] should be less than 127 and non-negative.\n");
    }
  }
  // Bits 2 to 6 keep a curvature declared before; the list message names the position.
  const int idx[3] = {1, 1, 2};
  const int props[3] = {2, 4, 200};
  // Constraint 1 is listed twice: 2 sets its type to -1, and 4 then leaves that alone. The 200 at
  // position 2 ends the call with an error, but the entries before it stay in force.
  EXPECT_EQ(ZV_set_con_properties(zc.get(), 3, idx, props), -507);
  EXPECT_EQ(zc->app_cFnType[1], -1);
  EXPECT_NE(out.text().find("The value of cProperties[2] should be"), std::string::npos);
}

TEST_F(ConstraintModel, PropertiesRefusedAfterASolve) {
  // Here constraints are past their first solve, so even the valid value 1 is refused.
  zvtest::finalizeAsSolve(zc.get());
  EXPECT_EQ(ZV_set_con_property(zc.get(), 0, 1), -515);
  EXPECT_EQ(out.text(),
            "ERROR: ZV_set_con_properties() cannot be called to modify the existing problem\n"
            "       after a solve.\n");
}

TEST_F(ConstraintModel, ConstantsBeforeTheFirstSolveAccumulate) {
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 0, 1.5), 0);
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 0, 1.5), 0);
  const double all[4] = {1, 2, 3, 4};
  // Added to what is already there: constraint 0 reaches 1.5 + 1.5 + 1 = 4, and constraint 3
  // reaches 0 + 4 = 4.
  ASSERT_EQ(ZV_add_con_constants_all(zc.get(), all), 0);
  EXPECT_EQ(constant(0), 4.0);
  EXPECT_EQ(constant(3), 4.0);
}

TEST_F(ConstraintModel, ConstantChangesAfterASolveApplyDeletionsFirst) {
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 3, 9.0), 0);
  zvtest::finalizeAsSolve(zc.get());
  // A change is recorded as a deletion plus an addition, so constraint 0 ends at 4 whatever it
  // held before.
  ASSERT_EQ(ZV_chg_con_constant(zc.get(), 0, 4.0), 0);
  const int one[1] = {1};
  ASSERT_EQ(ZV_del_con_constants(zc.get(), 1, one), 0);
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 1, 2.0), 0);
  // The addition comes before the deletion here, the reverse of constraint 1. Deletions are
  // applied first whatever the order of the calls, so constraint 2 also ends at 2 and not at 0.
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 2, 2.0), 0);
  ASSERT_EQ(ZV_del_con_constant(zc.get(), 2), 0);
  EXPECT_EQ(constant(0), 0.0);  // pending until the next solve
  EXPECT_EQ(constant(3), 9.0);
  zvtest::finalizeAsSolve(zc.get());
  EXPECT_EQ(std::vector<double>(zc->app_cConstants, zc->app_cConstants + 4),
            (std::vector<double>{4.0, 2.0, 2.0, 9.0}));
  // Both arrays are gone once applied, so the next solve does not add the same amounts again.
  EXPECT_EQ(zc->model->daConConstantsAdd, nullptr);
  EXPECT_EQ(zc->model->baConConstantsDel, nullptr);
  // Clearing every constant.
  ASSERT_EQ(ZV_del_con_constants_all(zc.get()), 0);
  zvtest::finalizeAsSolve(zc.get());
  EXPECT_EQ(constant(3), 0.0);
  EXPECT_EQ(out.text(), "");
}

TEST_F(ConstraintModel, ChangeStopsAtABadIndexAfterMarkingTheFirst) {
  zvtest::finalizeAsSolve(zc.get());
  const int idx[2] = {1, 9};
  const double values[2] = {5, 5};
  // Index 1 is valid and is marked for deletion before index 9 is found to be bad. The mark stays
  // after the error.
  EXPECT_EQ(ZV_chg_con_constants(zc.get(), 2, idx, values), -510);
  EXPECT_EQ(out.text(),
            "ERROR: Constraint index 9 outside of range.\n"
            "       The index should be less than 4 and non-negative.\n");
  ASSERT_NE(zc->model->baConConstantsDel, nullptr);
  EXPECT_EQ(zc->model->baConConstantsDel[1], 1);
  // No addition is pending (the change makes the room for it first).
  const double *added = zc->model->daConConstantsAdd;
  // Accepts both a missing array and one filled with zeros, since either means that nothing would
  // be added.
  for (int i = 0; added != nullptr && i < zc->app_m; ++i) EXPECT_EQ(added[i], 0.0) << i;
}

TEST_F(ConstraintModel, GetterErrorsAreNotSticky) {
  const int idx[5] = {0, 1, 2, 3, 0};
  int types[5];
  double bounds[5];
  // The bound getters report bad counts and null outputs under the name getConstraintBounds(),
  // whichever of them was called. The type getter uses its own name.
  const std::vector<zvtest::CallCase> cases = {
      {"type count above m", [&](ZV_context *c) { return ZV_get_con_types(c, 5, idx, types); }, -526,
       "ERROR: The number of constraints passed to ZV_get_con_types() must not exceed 4.\n"},
      {"NULL type output", [&](ZV_context *c) { return ZV_get_con_types(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter cTypes passed to ZV_get_con_types() is NULL.\n"},
      {"bound index", [&](ZV_context *c) { return ZV_get_con_upbnd(c, -1, bounds); }, -510,
       "ERROR: Constraint index -1 outside of range.\n"
       "       The index should be less than 4 and non-negative.\n"},
      {"NULL lower output", [](ZV_context *c) { return ZV_get_con_lobnd(c, 0, nullptr); }, -517,
       "ERROR: Parameter cLoBnds passed to getConstraintBounds() is NULL.\n"},
      {"NULL equality output", [&](ZV_context *c) { return ZV_get_con_eqbnds(c, 1, idx, nullptr); }, -517,
       "ERROR: Parameter cEqBnds passed to getConstraintBounds() is NULL.\n"},
      {"negative count", [&](ZV_context *c) { return ZV_get_con_upbnds(c, -1, idx, bounds); }, -526,
       "ERROR: The number of constraints passed to getConstraintBounds() must be non-negative.\n"},
  };
  zvtest::expectQueryErrors(zc.get(), out, cases);
  // A setter that still succeeds shows that none of the failed queries set the sticky flag. The
  // undefined bound that follows does set it.
  EXPECT_EQ(ZV_set_con_lobnd(zc.get(), 0, 1.0), 0);
  // Type getters do not look at the sticky flag; bound getters do.
  EXPECT_EQ(ZV_set_con_lobnd(zc.get(), 0, std::nan("")), -513);
  EXPECT_EQ(ZV_get_con_type(zc.get(), 0, types), 0);
  EXPECT_EQ(ZV_get_con_lobnd(zc.get(), 0, bounds), -515);
}

TEST(Constraints, AddingExtendsOnlyTheArraysThatExist) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  // Just these two optional arrays are created, with room for the two constraints that exist.
  // Index 3 below therefore lies in the part that the next ZV_add_cons() has to add, with 0 for
  // tolerances and 1 for scale factors.
  allocDoubles(zc.get(), &zc->app_cFeasTols, 2);
  allocDoubles(zc.get(), &zc->app_cScaleFactors, 2);
  zc->app_cFeasTols[1] = 0.5;
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(zc->app_cFeasTols[1], 0.5);
  EXPECT_EQ(zc->app_cFeasTols[3], 0.0);
  EXPECT_EQ(zc->app_cScaleFactors[3], 1.0);
  // Arrays that nobody asked for stay null instead of being created by the extension.
  EXPECT_EQ(zc->app_cNames, nullptr);
  EXPECT_EQ(zc->app_cHonorBnds, nullptr);
}

// Adding constraints after a solve keeps the bound multipliers with their
// variables: they move up behind the new constraint slots, which start at 0.
TEST(Constraints, AddingAfterASolveKeepsBoundMultipliersAligned) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  zvtest::finalizeAsSolve(zc.get());
  const double solved[5] = {1, 2, 10, 20, 30};  // two constraint, three bound multipliers
  std::copy(solved, solved + 5, zc->app_l);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  // The first bound multiplier, 10, moves from position 2 to position 4, because there are now
  // four constraints in front of it.
  EXPECT_EQ(std::vector<double>(zc->app_l, zc->app_l + 7), (std::vector<double>{1, 2, 0, 0, 10, 20, 30}));
}

// A constant change recorded after a solve covers constraints added later.
TEST(Constraints, PendingConstantsCoverConstraintsAddedLater) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  zvtest::finalizeAsSolve(zc.get());
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 0, 1.0), 0);
  // Constraint 0 has an addition and then a deletion pending, so both arrays exist with room for
  // one constraint. Deletions go first, which leaves it at 1.
  ASSERT_EQ(ZV_del_con_constant(zc.get(), 0), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  // Index 2 did not exist when the pending arrays were made, so they must have grown with the new
  // constraints. Constraint 1 has nothing pending and stays at 0.
  ASSERT_EQ(ZV_add_con_constant(zc.get(), 2, 3.0), 0);
  zvtest::finalizeAsSolve(zc.get());
  EXPECT_EQ(std::vector<double>(zc->app_cConstants, zc->app_cConstants + 3), (std::vector<double>{1, 0, 3}));
}

}  // namespace
