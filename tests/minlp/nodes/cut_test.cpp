// Cut construction from arrays, model constraints and Osi row cuts, and the
// measures of a built cut.
#include "minlp/nodes/cut.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <coin/OsiRowCut.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "minlp/nodes/context_rows.h"
#include "minlp/expect_error.h"
#include "support/test_support.h"

namespace {

using minlptest::expect_error;
using zorvan::Cut;
using zorvan::CutType;

// The array constructor reorders values along with the indices and computes the norm, but takes
// the bounds as they come.
TEST(CutConstruction, ArraysAreSortedTogetherAndNormedWithoutCheckingBounds) {
  const Cut cut(zorvan::CUT_KNAPSACK, {5, 2, 0}, {3.0, 4.0, 12.0}, 2.0, 1.0);
  EXPECT_EQ(cut.variable_indices, (std::vector<std::int32_t>{0, 2, 5}));
  EXPECT_EQ(cut.values, (std::vector<double>{12.0, 4.0, 3.0}));
  // sqrt(144 + 16 + 9) is exactly 13, so no tolerance is needed.
  EXPECT_EQ(cut.norm, 13.0);
  EXPECT_EQ(cut.lower_bound, 2.0);  // crossed bounds are kept as given
  EXPECT_EQ(cut.upper_bound, 1.0);
  EXPECT_EQ(cut.cut_type, zorvan::CUT_KNAPSACK);
}

TEST(CutConstruction, ArrayRefusals) {
  struct Case {
    std::vector<std::int32_t> indices;
    std::vector<double> values;
    std::string message;
  };
  // The position in the duplicate message is that of the later equal entry: 2 for {3, 1, 3}, both
  // as given and once sorted. No indices with one value must report the size mismatch, so the
  // sizes are compared before the test for an empty cut.
  const std::vector<Case> cases = {
      {{3, 1, 3}, {1.0, 2.0, 3.0}, "zorvan::nlpbb::Cut::check_duplicates: duplicate index in cut; pos: 2; variable_id: 3."},
      {{1, 2},
       {1.0, 2.0, 3.0},
       "In Cut constructor, vector 'variable_indices' is of size 2 and vector 'values' is of size 3 while they should "
       "be of the same size."},
      {{},
       {1.0},
       "In Cut constructor, vector 'variable_indices' is of size 0 and vector 'values' is of size 1 while they should "
       "be of the same size."},
      {{}, {}, "Try to construct an empty cut."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    expect_error<std::invalid_argument>([&] { Cut(zorvan::CUT_USER, c.indices, c.values, 0.0, 1.0); }, c.message);
  }
}

// Osi derives the sense from the two bounds: E when they are equal, L with only an upper one, G
// with only a lower one, R with two different finite ones and N with none. The last argument of
// setRow turns off Osi's own duplicate test, so a repeated column reaches the Cut constructor.
OsiRowCut osi_cut(double lb, double ub, const std::vector<int> &columns, const std::vector<double> &elements) {
  OsiRowCut cut;
  cut.setLb(lb);
  cut.setUb(ub);
  cut.setRow(static_cast<int>(columns.size()), columns.data(), elements.data(), false);  // repeats kept
  return cut;
}

// Covers the constructor from an Osi cut: each sense must give back the pair of bounds, and LP
// columns must become variable numbers, first with all variables kept and then with one removed by
// presolve.
TEST(CutConstruction, OsiSensesGiveBoundsAndColumnsBecomeKeptVariables) {
  zvtest::ContextFixture zc;
  minlptest::add_variables(zc.get(), 3);
  struct Case {
    double lb, ub;  // of the Osi cut
    char sense;
    double lower, upper;
  };
  const std::vector<Case> cases = {
      {2.0, 2.0, 'E', 2.0, 2.0},
      {-DBL_MAX, 4.0, 'L', -1.7976931348623157e308, 4.0},
      {1.0, DBL_MAX, 'G', 1.0, 1.7976931348623157e308},
      {3.0, 5.0, 'R', 3.0, 5.0},  // rhs 5, range 2
  };
  for (const Case &c : cases) {
    // No variable is removed yet, so columns equal variables and only the sorting shows: {2, 0}
    // with {2, -1} becomes {0, 2} with {-1, 2}.
    const OsiRowCut osi = osi_cut(c.lb, c.ub, {2, 0}, {2.0, -1.0});
    ASSERT_EQ(osi.sense(), c.sense);
    const Cut cut(zc.get(), osi, zorvan::CUT_CLIQUE);
    EXPECT_EQ(cut.lower_bound, c.lower) << c.sense;
    EXPECT_EQ(cut.upper_bound, c.upper) << c.sense;
    EXPECT_EQ(cut.variable_indices, (std::vector<std::int32_t>{0, 2})) << c.sense;
    EXPECT_EQ(cut.values, (std::vector<double>{-1.0, 2.0})) << c.sense;
  }
  EXPECT_EQ(osi_cut(5.0, 5.0, {1}, {1.0}).rhs(), 5.0);

  // Presolve removed variable 0: columns 0 and 1 stand for variables 1 and 2.
  allocInts(zc.get(), &zc->app_xPresolveRemoved, 3);
  zc->app_xPresolveRemoved[0] = 1;
  // Columns {1, 0} map to variables {2, 1} and are sorted afterwards, so the 7 of column 0 ends up
  // at variable 1 and the 5 of column 1 at variable 2.
  const Cut mapped(zc.get(), osi_cut(0.0, 1.0, {1, 0}, {5.0, 7.0}), zorvan::CUT_PROBING);
  EXPECT_EQ(mapped.variable_indices, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(mapped.values, (std::vector<double>{7.0, 5.0}));

  // An empty Osi row is accepted and gives norm 0, while empty arrays are refused by the other
  // constructor. The measures therefore have to cope with a cut without entries.
  const Cut empty(zc.get(), osi_cut(0.0, 1.0, {}, {}), zorvan::CUT_PROBING);
  EXPECT_TRUE(empty.variable_indices.empty());
  EXPECT_EQ(empty.norm, 0.0);
}

TEST(CutConstruction, OsiRefusals) {
  zvtest::ContextFixture zc;
  minlptest::add_variables(zc.get(), 3);
  // Crossed bounds are refused here, although the array constructor keeps them. Osi still reports
  // the sense R, because both bounds are finite and differ.
  expect_error<std::runtime_error>(
      [&] { Cut(zc.get(), osi_cut(1.5, 1.0, {0}, {1.0}), zorvan::CUT_PROBING); },
      "lower_bound 1.500000 > upper_bound 1.000000; osi_cut.sense(): R; cut_type: Probing.");
  // With both sides infinite the row restricts nothing, and its sense N has no bounds to
  // translate.
  expect_error<std::runtime_error>([&] { Cut(zc.get(), osi_cut(-DBL_MAX, DBL_MAX, {0}, {1.0}), zorvan::CUT_CLIQUE); },
                                   "Unknown OSI cut sense: N.");
  expect_error<std::invalid_argument>(
      [&] { Cut(zc.get(), osi_cut(0.0, 1.0, {1, 1}, {1.0, 2.0}), zorvan::CUT_CLIQUE); },
      "zorvan::nlpbb::Cut::check_duplicates: duplicate index in cut; pos: 1; variable_id: 1.");

  // The node LP's objective column (after the kept variables) maps to no
  // variable: the row gives no cut.
  allocInts(zc.get(), &zc->app_xPresolveRemoved, 3);
  zc->app_xPresolveRemoved[1] = 1;
  // Three variables less the removed one leave columns 0 and 1, so column 2 is the first one
  // outside. Column 0 is valid, yet the whole row is refused: dropping only the unmapped entry
  // would change the inequality.
  expect_error<zorvan::UnmappedColumnError>(
      [&] { Cut(zc.get(), osi_cut(0.0, 1.0, {0, 2}, {1.0, 1.0}), zorvan::CUT_KNAPSACK); },
      "Cut element in LP column 2 outside the 2 columns of kept variables; cut_type: Knapsack.");
  // A negative column gets the same exception type, so the range is checked at both ends.
  EXPECT_THROW(Cut(zc.get(), osi_cut(0.0, 1.0, {-1}, {1.0}), zorvan::CUT_KNAPSACK), zorvan::UnmappedColumnError);
}

// Follows one context through several states, and the order matters: valid rows after an update,
// ids out of range, a row added but not yet updated, and at last a sticky error.
TEST(CutConstruction, FromModelConstraint) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  minlptest::add_variables(zc.get(), 3);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  const int vars0[] = {2, 0};
  const double coefs0[] = {2.0, -1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 2, 0, vars0, coefs0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 1, 1, 3.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 4.0), 0);
  // Row 1 gets no lower bound, so the cut built from it must show the -DBL_MAX of an unbounded
  // side.
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 1, 6.0), 0);
  ASSERT_EQ(ZV_update(zc.get()), 0);

  const Cut row0(zc.get(), 0, zorvan::CUT_USER);
  EXPECT_EQ(row0.cut_type, zorvan::CUT_USER);
  EXPECT_EQ(row0.variable_indices, (std::vector<std::int32_t>{0, 2}));
  EXPECT_EQ(row0.values, (std::vector<double>{-1.0, 2.0}));
  EXPECT_EQ(row0.lower_bound, 1.0);
  EXPECT_EQ(row0.upper_bound, 4.0);
  const Cut row1(zc.get(), 1, zorvan::CUT_LAZY_CONSTRAINT);
  EXPECT_EQ(row1.variable_indices, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(row1.lower_bound, -DBL_MAX);
  EXPECT_EQ(row1.upper_bound, 6.0);

  // With two rows the valid ids are 0 and 1, so 2 and -1 are the nearest ones outside.
  for (zorvan::ConstraintId id : {zorvan::ConstraintId{2}, zorvan::ConstraintId{-1}}) {
    expect_error<std::invalid_argument>(
        [&] { Cut(zc.get(), id, zorvan::CUT_USER); },
        "Failed in 'Cut::Cut(ZV_context*, ConstraintId, CutType)'; constraint_id: " + std::to_string(id) +
            "; number_of_constraints(zc): 2.");
  }

  // A row appended after the last update has no stored entries yet.
  int added = -1;
  ASSERT_EQ(ZV_add_con(zc.get(), &added), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), added, 1, 1.0), 0);
  // The new id passes the range check, so the refusal comes from the Jacobian getter with -517.
  // That error is not sticky: the update below still succeeds, and the same id then gives a cut.
  expect_error<std::runtime_error>([&] { Cut(zc.get(), added, zorvan::CUT_LAZY_CONSTRAINT); },
                                   "Failed in 'Cut::Cut(ZV_context*, ConstraintId, CutType)' "
                                   "(ZV_get_jacobian_values_one); zorvan_return_code: '-517'.'");
  ASSERT_EQ(ZV_update(zc.get()), 0);
  EXPECT_EQ(Cut(zc.get(), added, zorvan::CUT_LAZY_CONSTRAINT).variable_indices, (std::vector<std::int32_t>{1}));

  // A failing getter names itself.
  EXPECT_NE(ZV_add_cons(zc.get(), -1, nullptr), 0);  // makes the context's error sticky
  // Constraint 0 is valid and was read above, so only the sticky error can make its first getter
  // fail. This has to stay the last step, since later calls on the context would fail as well.
  expect_error<std::runtime_error>([&] { Cut(zc.get(), 0, zorvan::CUT_USER); },
                                   "Failed in 'Cut::Cut(ZV_context*, ConstraintId, CutType)' (ZV_get_con_lobnd); "
                                   "zorvan_return_code: '-515'.'");
}

TEST(CutMeasures, ViolationAndEfficacy) {
  struct Case {
    double lower, upper, activity, violation;
  };
  // Activity 7 exceeds the upper bound 5 by 2, and -1 misses the lower bound 0 by 1. With the
  // crossed bounds 5 and 0, activity 3 misses the lower one by 2 and the upper one by 3, and 3 is
  // expected.
  const std::vector<Case> cases = {
      {0.0, 5.0, 7.0, 2.0},
      {0.0, 5.0, -1.0, 1.0},
      {0.0, 5.0, 3.0, 0.0},
      {5.0, 0.0, 3.0, 3.0},  // crossed bounds: the upper side counts
      {-DBL_MAX, DBL_MAX, 1e300, 0.0},
  };
  for (const Case &c : cases) {
    const Cut cut(zorvan::CUT_USER, {0, 1}, {3.0, 4.0}, c.lower, c.upper);
    // Both coordinates are activity / 7 because the coefficients 3 and 4 add up to 7, which makes
    // the row's activity the wanted number. The norm is sqrt(9 + 16) = 5, the divisor of the
    // expected efficacy.
    const double x[] = {c.activity / 7.0, c.activity / 7.0};
    EXPECT_DOUBLE_EQ(cut.violation(x), c.violation) << c.activity;
    EXPECT_DOUBLE_EQ(cut.efficacy(x), c.violation / 5.0) << c.activity;
  }
  // A cut of norm 0 stays out of efficacy orderings with 0, not inf or NaN.
  const Cut zero(zorvan::CUT_USER, {0}, {0.0}, 1.0, 2.0);
  const double origin[] = {0.0};
  EXPECT_EQ(zero.violation(origin), 1.0);
  EXPECT_EQ(zero.efficacy(origin), 0.0);
}

// Parallelism is the dot product of two cuts divided by both norms, so scaling does not matter and
// opposite directions give -1.
TEST(CutMeasures, Parallelism) {
  struct Case {
    std::vector<std::int32_t> indices_a;
    std::vector<double> values_a;
    std::vector<std::int32_t> indices_b;
    std::vector<double> values_b;
    double parallelism;
  };
  // Only shared variables add to the dot product: {1, 3, 5} and {2, 3, 4, 5} share 3 and 5, which
  // gives 2 / (sqrt(3) * 2) = 1 / sqrt(3).
  const std::vector<Case> cases = {
      {{1, 2}, {1.0, 1.0}, {5, 6}, {1.0, 1.0}, 0.0},
      {{5, 6}, {1.0, 1.0}, {1, 2}, {1.0, 1.0}, 0.0},
      {{1, 2}, {1.0, 1.0}, {1, 2}, {2.0, 2.0}, 1.0},
      {{1}, {1.0}, {1, 2}, {1.0, 1.0}, 1.0 / std::sqrt(2.0)},
      {{1, 2}, {1.0, 1.0}, {1, 2}, {-1.0, -1.0}, -1.0},
      {{1, 3, 5}, {1.0, 1.0, 1.0}, {2, 3, 4, 5}, {1.0, 1.0, 1.0, 1.0}, 1.0 / std::sqrt(3.0)},
      {{1, 2}, {0.0, 0.0}, {1, 2}, {1.0, 1.0}, 0.0},  // norm 0
  };
  for (const Case &c : cases) {
    const Cut a(zorvan::CUT_USER, c.indices_a, c.values_a, 0.0, 1.0);
    const Cut b(zorvan::CUT_USER, c.indices_b, c.values_b, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(a.parallelism(b), c.parallelism);
    // Asked both ways, since the result must not depend on which cut has fewer entries or runs out
    // of indices first.
    EXPECT_DOUBLE_EQ(b.parallelism(a), c.parallelism);
  }
  // A cut without entries (from an empty Osi row) is parallel to nothing.
  zvtest::ContextFixture zc;
  minlptest::add_variables(zc.get(), 2);
  const Cut empty(zc.get(), osi_cut(0.0, 1.0, {}, {}), zorvan::CUT_PROBING);
  const Cut other(zorvan::CUT_USER, {0}, {1.0}, 0.0, 1.0);
  EXPECT_EQ(empty.parallelism(other), 0.0);
  EXPECT_EQ(other.parallelism(empty), 0.0);
  const double x[] = {5.0, 5.0};
  EXPECT_EQ(empty.efficacy(x), 0.0);
}

TEST(CutText, TypeNamesAndPrintedForm) {
  // Indexed by the numeric value of CutType, so the order must match the enum, and a new type
  // needs its name here before the loop reaches it.
  const std::vector<std::string> names = {"Knapsack", "Clique",     "Mixed-integer rounding", "Zero-half",
                                          "Gomory",   "Lift-and-project", "Flow-cover",       "Probing",
                                          "Lazy constraint", "User"};
  for (int t = 0; t < zorvan::kCutTypeCount; ++t) EXPECT_EQ(zorvan::cut_type_to_string(CutType(t)), names[t]);
  // 10 and -1 are the first values past either end of the names, and both give an empty string.
  EXPECT_EQ(zorvan::cut_type_to_string(CutType(10)), "");
  EXPECT_EQ(zorvan::cut_type_to_string(CutType(-1)), "");

  std::ostringstream text;
  // The text shows the sorted cut, so {4, 1} prints as 1 4 with the values swapped to match. The
  // stream's default six digits shorten -DBL_MAX to -1.79769e+308.
  text << Cut(zorvan::CUT_ZERO_HALF, {4, 1}, {1.5, -2.0}, -DBL_MAX, 3.0);
  EXPECT_EQ(text.str(), "Type: Zero-half\nLower bound -1.79769e+308 Upper bound 3\nIndices: 1 4\nValues: -2 1.5\n");
}

}  // namespace
