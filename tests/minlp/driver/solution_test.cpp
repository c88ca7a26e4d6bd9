// Solutions from solved contexts and from values, their feasibility
// judgement, the pool order and the gaps.
#include "minlp/driver/solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bnblib/harness/table_machine.h"
#include "bnblib/solution_pool.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/expect_error.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "support/value_checks.h"

namespace {

using minlptest::expect_error;
using zorvan::Solution;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The same context stands in for both the main and the solved one, so everything is read back from
// the context solved a few lines above. The return code -100 is the caller's and is stored as
// given, although the solve itself returned 0.
TEST(SolutionFromSolvedContext, ReadsEveryValueBack) {
  zvtest::ContextFixture zc;
  const zvtest::KnownModel known = zvtest::buildSmallQp(zc.get());
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  const Solution s(zc.get(), zc.get(), "LEAF", -100);
  zvtest::expectValuesNear(s.x, known.x, 1e-6);
  EXPECT_NEAR(s.objective, known.f, 1e-6);
  ASSERT_EQ(s.constraint_multipliers.size(), 1u);
  // Only the magnitude of the multiplier is compared, so this check does not pin its sign.
  EXPECT_NEAR(std::fabs(s.constraint_multipliers[0]), known.lambda[0], 1e-6);
  ASSERT_EQ(s.constraint_values.size(), 1u);
  EXPECT_NEAR(s.constraint_values[0], 2.0, 1e-6);
  EXPECT_EQ(s.variable_multipliers.size(), 2u);
  EXPECT_EQ(s.optimality_scale, zc->optErrorScale);
  EXPECT_EQ(s.origin, "LEAF");
  EXPECT_EQ(s.return_code, -100);
  EXPECT_TRUE(s.feasible);
}

TEST(SolutionFromSolvedContext, WithoutConstraintsHasEmptyConstraintVectors) {
  zvtest::ContextFixture zc;
  drivertest::add_typed_variables(zc.get(), {0}, -5.0, 5.0);
  // The objective is x^2 - 2x, whose slope 2x - 2 vanishes at x = 1, well inside [-5, 5], so no
  // bound is active at the expected point.
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, -2.0), 0);
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  const Solution s(zc.get(), zc.get(), "LEAF", 0);
  EXPECT_NEAR(s.x.at(0), 1.0, 1e-6);
  EXPECT_TRUE(s.constraint_values.empty());
  EXPECT_TRUE(s.constraint_multipliers.empty());
}

TEST(SolutionFromSolvedContext, AFailingGetterNamesItselfAndTheOrigin) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  // Set after the solve, so the solve succeeds and the first read made by the constructor is what
  // fails. The message has to carry both that getter's name and the origin passed in.
  zc->stickyError = 1;
  expect_error<std::runtime_error>([&] { Solution(zc.get(), zc.get(), "RINS", 0); },
                                   "Failed to construct solution (ZV_get_obj_value) (RINS)");
}

// One integer variable in [0, bound] and one continuous variable in
// [0, 10] under the constraint x0 + x1 <= 10.
class JudgedSolution : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fractional bound 2.5 lets a point pass the bound by 1e-7 and still be far from an
    // integer, so the two judgements can be told apart.
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_INTEGER}, 0.0, 2.5);
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_CONTINUOUS}, 0.0, 10.0);
    // The row gets a bound but no terms here; at() supplies its value x0 + x1 directly.
    ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 10.0), 0);
    zc->options.mip_integer_tol = 1e-8;
  }
  // The error is worked out by hand as the largest excess over x0 <= 2.5 and the row limit 10,
  // never below zero. With x0 = 2, x1 = 8.5 the row is 10.5 and the error 0.5. A NaN x0 loses each
  // comparison in std::max and leaves the error at 0, so such a point must be rejected for its
  // integer value.
  Solution at(double x0, double x1, double objective = 1.0) const {
    const double x[] = {x0, x1};
    const double c = x0 + x1;
    const double error = std::max({0.0, x0 - 2.5, c - 10.0});
    return Solution(zc.get(), x, nullptr, nullptr, &c, objective, error, 0.0, 1.0, "TEST", 0);
  }
  zvtest::ContextFixture zc;
};

TEST_F(JudgedSolution, IntegralityAndFeasibility) {
  struct Case {
    double x0, x1, objective;
    bool feasible;
    const char *what;
  };
  // With an integer tolerance of 1e-8, an offset of 1e-9 passes and one of 1e-7 does not.
  const std::vector<Case> cases = {
      {2.0, 3.0, 1.0, true, "integral and feasible"},
      {2.000000001, 3.0, 1.0, true, "within the integer tolerance"},
      {2.0000001, 3.0, 1.0, false, "1e-7 from an integer"},
      {2.5000001, 3.0, 1.0, false, "outside the bound by less than feastol, still fractional"},
      {2.0, 8.5, 1.0, false, "constraint violated"},
      {2.0, 3.0, kNaN, false, "objective not a number"},
      {kNaN, 3.0, 1.0, false, "integer value not a number"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Solution s = at(c.x0, c.x1, c.objective);
    EXPECT_EQ(s.feasible, c.feasible);
    s.x[0] = 1.0;  // update_feasible judges the stored values again
    s.constraint_values[0] = 1.0 + c.x1;
    s.absolute_feasibility_error = std::max(0.0, s.constraint_values[0] - 10.0);
    s.update_feasible();
    // With x0 reset to 1 the row holds when x1 <= 9. The 8.5 case drops from 10.5 to 9.5 and turns
    // feasible; the NaN objective is not reset, so that case stays infeasible.
    EXPECT_EQ(s.feasible, !std::isnan(c.objective) && c.x1 <= 9.0);
  }
}

// Three continuous free variables, no constraints.
class OrderedSolutions : public ::testing::Test {
 protected:
  void SetUp() override { drivertest::add_typed_variables(zc.get(), {0, 0, 0}, -100.0, 100.0); }
  // Objective and error are free inputs, not derived from x, so each ranking key can be varied
  // alone.
  std::shared_ptr<Solution> make(std::vector<double> x, double objective, double error,
                                 const std::string &origin = "TEST") const {
    return std::make_shared<Solution>(zc.get(), x.data(), nullptr, nullptr, nullptr, objective, error, 0.0, 1.0,
                                      origin, 0);
  }
  zvtest::ContextFixture zc;
};

TEST_F(OrderedSolutions, PairsInOrder) {
  struct Case {
    std::shared_ptr<Solution> better, worse;
    int goal;
    const char *what;
  };
  const std::vector<Case> cases = {
      {make({0, 0, 0}, 5.0, 0.0), make({0, 0, 0}, 1.0, 1.0), 0, "feasible before infeasible"},
      {make({0, 0, 0}, 1.0, 0.0), make({0, 0, 0}, 2.0, 0.0), 0, "smaller objective when minimising"},
      {make({0, 0, 0}, 2.0, 0.0), make({0, 0, 0}, 1.0, 0.0), 1, "larger objective when maximising"},
      {make({0, 1, 5}, 1.0, 0.0), make({0, 2, 0}, 1.0, 0.0), 0, "equal objectives by the point"},
      {make({0, 0, 0}, 1.0, 1e-3), make({0, 0, 0}, 1.0, 1e-2), 0, "infeasible ones by their error"},
      {make({0, 0, 0}, 9.0, 0.0), make({0, 0, 0}, kNaN, 0.0), 0, "a NaN objective ranks as infeasible"},
      {make({0, 0, 0}, 1.0, 1e30), make({0, 0, 0}, 1.0, kNaN), 0, "a NaN error is worst"},
      {make({0, 0, 0}, 1.0, 0.0, "FP"), make({0, 0, 0}, 1.0, 0.0, "LEAF"), 0, "then by origin"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The solutions already exist when the goal is set, so the comparison must use the goal in
    // force when it is called.
    zc->objGoal = c.goal;
    EXPECT_TRUE(c.better->is_better_than(*c.worse));
    EXPECT_FALSE(c.worse->is_better_than(*c.better));
  }
  // Two solutions alike in every key, NaN included, must not rank before each other, or the order
  // would not be strict.
  const auto same = make({0, 0, 0}, kNaN, kNaN);
  EXPECT_FALSE(same->is_better_than(*make({0, 0, 0}, kNaN, kNaN)));
}

// Whatever order tasks offer them in, a pool keeps the same members in the
// same order, also when objectives or errors are not numbers.
TEST_F(OrderedSolutions, PoolMembersDoNotDependOnTheOfferOrder) {
  // The first two offers differ only in origin, and both must stay in the pool.
  const std::vector<std::shared_ptr<Solution>> offers = {
      make({1, 0, 0}, 3.0, 0.0, "LEAF"), make({1, 0, 0}, 3.0, 0.0, "FP"), make({0, 5, 0}, 3.0, 0.0),
      make({0, 0, 0}, kNaN, 0.0),        make({0, 0, 0}, 0.0, kNaN),      make({0, 0, 1}, 0.0, 2.0),
      make({2, 0, 0}, 4.0, 0.0)};
  bnbtest::TableMachine machine(bnbtest::machine_parameters(1, 1));
  std::vector<std::size_t> order(offers.size());
  // next_permutation visits all 7! = 5040 orders only when it starts from the sorted one.
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::vector<const Solution *> first;
  do {
    bnblib::SolutionPool pool(machine);
    for (std::size_t k : order) pool.insert(offers[k]);
    std::vector<const Solution *> members;
    // Addresses can be compared between pools because offers keeps every solution alive
    // throughout.
    for (const auto &member : pool.get_solutions()) members.push_back(static_cast<const Solution *>(member.get()));
    // The first offer order sets the reference. Should the pools stay empty, the size check after
    // the loop fails.
    if (first.empty()) first = members;
    ASSERT_EQ(members, first);
  } while (std::next_permutation(order.begin(), order.end()));
  ASSERT_EQ(first.size(), offers.size());
  EXPECT_EQ(first[0], offers[2].get());  // (0, 5, 0) before (1, 0, 0) at objective 3
  EXPECT_EQ(first[1], offers[1].get());  // "FP" before "LEAF"
  EXPECT_EQ(first.back(), offers[4].get());  // the NaN error last
}

TEST_F(OrderedSolutions, Gaps) {
  struct Case {
    int goal;
    bool with_solution;
    double objective, error, bound;
    double absolute, relative;
  };
  // The relative gap divides by the larger of 1 and |objective|: 10 / 200 = 0.05, but 0.1 / 1 for
  // objective 0.5. A bound past the objective leaves the absolute gap negative and the relative
  // one 0. An infinite gap, an infeasible solution or none at all gives DBL_MAX, undivided.
  const std::vector<Case> cases = {
      {0, true, 0.5, 0.0, 0.4, 0.5 - 0.4, (0.5 - 0.4) / 1.0},
      {0, true, -200.0, 0.0, -210.0, 10.0, 0.05},
      {1, true, 8.0, 0.0, 10.0, 2.0, 0.25},
      {0, true, 3.0, 0.0, 3.0, 0.0, 0.0},
      {0, true, 3.0, 0.0, DBL_MAX, 3.0 - DBL_MAX, 0.0},
      {1, true, 3.0, 0.0, -DBL_MAX, -DBL_MAX - 3.0, 0.0},
      {0, true, 3.0, 0.0, -DBL_MAX, 3.0 + DBL_MAX, DBL_MAX},
      {0, true, 3.0, 1.0, 2.0, DBL_MAX, DBL_MAX},
      {0, false, 0.0, 0.0, 2.0, DBL_MAX, DBL_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bound);
    zc->objGoal = c.goal;
    const auto s = make({0, 0, 0}, c.objective, c.error);
    const Solution *solution = c.with_solution ? s.get() : nullptr;
    // Exact equality works because the table writes 0.5 - 0.4 as a subtraction, which rounds as
    // the computed gap does; a literal 0.1 would differ.
    EXPECT_EQ(zorvan::absolute_gap(zc.get(), solution, c.bound), c.absolute);
    EXPECT_DOUBLE_EQ(zorvan::relative_gap(zc.get(), solution, c.bound), c.relative);
  }
}

}  // namespace
