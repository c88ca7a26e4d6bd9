// Integrality tests, relaxation and fixings of a context's integer
// variables.
#include "minlp/driver/integrality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "context/alloc.h"
#include "support/test_support.h"

namespace {

// Integer, binary and continuous variables in [-20, 20], tolerance 1e-8.
class Integrality : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_three_variables(zc.get());
    zc->options.mip_integer_tol = 1e-8;
  }
  zvtest::ContextFixture zc;
};

TEST_F(Integrality, FixedVariables) {
  struct Case {
    int index;
    double lower, upper;
    bool fixed;
  };
  // An integer variable counts as fixed when its bounds leave one integer, with the tolerance
  // applied to both. From 2.0000000001 to 2.9999999999 both 2 and 3 are still within 1e-8, so it
  // is free; from 2.0 to 2.5 only 2 remains. The continuous variable 2 gets no tolerance: a gap of
  // 1e-10 leaves it free.
  const std::vector<Case> cases = {
      {0, 2.0000000001, 2.9999999999, false}, {0, 1.9999999999, 2.0000000001, true}, {0, 2.0, 2.5, true},
      {0, 1.5, 3.5, false},                   {2, 1.0, 1.0, true},                   {2, 1.0, 1.0000000001, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper);
    zc->app_xLoBnds[c.index] = c.lower;
    zc->app_xUpBnds[c.index] = c.upper;
    EXPECT_EQ(zorvan::is_variable_fixed(zc.get(), c.index), c.fixed);
  }
}

TEST_F(Integrality, IntegerValuesEqual) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // same_integers differs from a only in the continuous entry, which the comparison has to ignore;
  // other differs in the binary.
  const std::vector<double> a{1.0, 0.0, 0.25}, same_integers{1.0, 0.0, 7.0}, other{1.0, 1.0, 0.25},
      with_nan{nan, 0.0, 0.25};
  EXPECT_TRUE(zorvan::integer_values_equal(zc.get(), a.data(), same_integers.data()));
  EXPECT_FALSE(zorvan::integer_values_equal(zc.get(), a.data(), other.data()));
  // NaN compares unequal even to itself, so a point with a NaN integer does not match its own
  // array.
  EXPECT_FALSE(zorvan::integer_values_equal(zc.get(), with_nan.data(), with_nan.data()));
}

// Every integer variable counts, also one outside its bounds.
TEST_F(Integrality, FractionalIntegers) {
  zc->app_xUpBnds[0] = 2.5;
  const std::vector<double> x{2.5000001, 0.25, 0.5};
  EXPECT_EQ(zorvan::count_fractional_integers(zc.get(), x.data()), 2);
  // Each integer adds its distance to the nearest integer: 3 - 2.5000001 = 0.4999999 and 0.25. The
  // 0.5 of the continuous variable is left out.
  EXPECT_DOUBLE_EQ(zorvan::sum_fractionality(zc.get(), x.data()), 0.4999999 + 0.25);
  const std::vector<double> near{3.000000001, 1.0, 0.5};
  // Without a point argument the functions read app_x. There 3.000000001 lies 1e-9 from 3, inside
  // the tolerance, and so adds exactly zero to the sum.
  std::copy(near.begin(), near.end(), zc->app_x);
  EXPECT_EQ(zorvan::count_fractional_integers(zc.get()), 0);
  EXPECT_EQ(zorvan::sum_fractionality(zc.get()), 0.0);
}

TEST_F(Integrality, RelaxAndRestoreKeepTheBounds) {
  EXPECT_THROW(zorvan::relax_integrality(zc.get()), std::logic_error);  // no saved types
  // Restoring reads the types from app_xTypeSaved, so they have to be copied there before relaxing
  // overwrites app_xType.
  allocInts(zc.get(), &zc->app_xTypeSaved, 3);
  std::copy(zc->app_xType, zc->app_xType + 3, zc->app_xTypeSaved);
  // Bounds narrower than 0 to 1 show that getting the binary type back does not reset them.
  zc->app_xLoBnds[1] = zc->app_xUpBnds[1] = 1.0;  // a binary fixed at 1
  zorvan::relax_integrality(zc.get());
  EXPECT_EQ(std::vector<int>(zc->app_xType, zc->app_xType + 3), (std::vector<int>{0, 0, 0}));
  zorvan::restore_variable_types(zc.get());
  EXPECT_EQ(std::vector<int>(zc->app_xType, zc->app_xType + 3), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(zc->app_xLoBnds[1], 1.0);
}

TEST_F(Integrality, FixIntegerVariables) {
  const std::vector<double> values{3.0, 1.0, 0.5};
  EXPECT_EQ(zorvan::fix_integer_variables(zc.get(), values.data()), 0);
  EXPECT_EQ(zc->app_xLoBnds[0], 3.0);
  EXPECT_EQ(zc->app_xUpBnds[0], 3.0);
  EXPECT_EQ(zc->app_xLoBnds[1], 1.0);
  EXPECT_EQ(zc->app_xLoBnds[2], -20.0);  // continuous: started only
  EXPECT_EQ(zc->app_xUpBnds[2], 20.0);
  EXPECT_EQ(std::vector<double>(zc->app_x, zc->app_x + 3), values);
  EXPECT_EQ(zc->app_xInitGiven[2], 1);
}

}  // namespace
