// The small helpers of the tasks: multistart solve counts and random start
// points, number texts and array copies.
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <string>
#include <vector>

#include "minlp/driver/array_copies.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/random_point.h"
#include "support/test_support.h"

namespace {

// With option 0 the count follows the number of variables, ten per variable up to 100: 3 variables
// give 30, while 10 and 25 both give 100. A positive option is taken as it is, so 7 wins over the
// 100 that 25 variables would get.
TEST(TaskHelpers, MultistartSolves) {
  struct Case {
    int variables, option;
    zorvan::Counter solves;
  };
  for (const Case &c : std::vector<Case>{{3, 0, 30}, {10, 0, 100}, {25, 0, 100}, {25, 7, 7}}) {
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), c.variables, nullptr), 0);
    zc->options.ms_maxsolves = c.option;
    EXPECT_EQ(zorvan::get_ms_maxsolves(zc.get()), c.solves);
  }
}

TEST(TaskHelpers, NumberTexts) {
  struct Case {
    double value;
    const char *number, *plain;
  };
  const std::vector<Case> cases = {{0.5, "0.500000", "0.5"},          {123456.0, "123456.", "123456"},
                                   {0.05, "5.00000e-02", "0.05"},     {1000000.0, "1.00000e+06", "1e+06"},
                                   {0.1, "1.00000e-01", "0.1"},       {-2.25, "-2.25000", "-2.25"},
                                   {0.0, "0.00000e+00", "0"}};
  for (const Case &c : cases) {
    EXPECT_EQ(zorvan::format_number(c.value), c.number);
    EXPECT_EQ(zorvan::format_double(c.value), c.plain);
  }
}

TEST(TaskHelpers, ArrayCopies) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  const std::vector<double> values{1.5, -2.0, 4.0, 8.0};
  const auto copy = zorvan::copy_double_array(zc.get(), values.data(), 4);
  EXPECT_EQ(std::vector<double>(copy.get(), copy.get() + 4), values);
  // No length is passed here: the context's three variables set it, so the fourth value, 8.0, is
  // left out.
  const auto variables = zorvan::copy_variable_vector(zc.get(), values.data());
  EXPECT_EQ(std::vector<double>(variables.get(), variables.get() + 3), (std::vector<double>{1.5, -2.0, 4.0}));
  const auto from_vector = zorvan::copy_vector_to_array(zc.get(), values);
  EXPECT_EQ(std::vector<double>(from_vector.get(), from_vector.get() + 4), values);
  // A null source or an empty vector yields a null pointer, not an array of length zero.
  EXPECT_EQ(zorvan::copy_double_array(zc.get(), nullptr, 4), nullptr);
  EXPECT_EQ(zorvan::copy_variable_vector(zc.get(), nullptr), nullptr);
  EXPECT_EQ(zorvan::copy_vector_to_array(zc.get(), {}), nullptr);
}

// x0 in [0, 10], x1 fixed at 3 by its tightened bounds, x2 free.
class RandomPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_typed_variables(zc.get(), {0, 0, 0}, -1e30, 1e30);
    const std::vector<double> lower{0.0, 3.0, -1e30}, upper{10.0, 3.0, 1e30};
    // The tightened bounds are written after the variables exist, since their arrays belong to the
    // context. They differ from the declared -1e30 and 1e30, so the tests can tell which pair
    // limits a draw.
    std::copy(lower.begin(), lower.end(), zc->app_xLoTight);
    std::copy(upper.begin(), upper.end(), zc->app_xUpTight);
  }
  // The generator is taken by reference and advances with each call, so repeating a point needs a
  // second engine with the same seed.
  std::vector<double> draw(std::mt19937_64 &generator) const {
    const auto point = zorvan::generate_random_point(zc.get(), centre.data(), generator);
    return std::vector<double>(point.get(), point.get() + 3);
  }
  zvtest::ContextFixture zc;
  const std::vector<double> centre{5.0, 3.0, 100.0};
};

TEST_F(RandomPoint, RepeatsForASeedAndDrawsNothingForAFixedVariable) {
  std::mt19937_64 first(17), second(17);
  const std::vector<double> a = draw(first);
  EXPECT_EQ(draw(second), a);
  EXPECT_EQ(a[1], 3.0);
  // Two draws were made, the fixed variable took none.
  std::mt19937_64 reference(17);
  // The order matters: the first raw value belongs to x0 and the second to x2. A value spent on x1
  // would shift x2 and break the last check.
  const double u0 = static_cast<double>(reference());
  const double u2 = static_cast<double>(reference());
  // Scaling by 2^-64 maps the raw 64-bit value to a fraction of the range; a raw 2^63 would give
  // 0.5 and so x0 = 5. The comparison is exact, so the arithmetic must round just as the
  // generator's does.
  EXPECT_EQ(a[0], 0.0 + u0 * 0x1p-64 * 10.0);
  const double half = zc->options.ms_maxbndrange / 2.0;  // infinite bounds: a window around the centre
  EXPECT_EQ(a[2], (100.0 - half) + u2 * 0x1p-64 * (2.0 * half));
}

TEST_F(RandomPoint, NarrowStartRangeWindowsWideBounds) {
  zc->options.ms_startptrange = 4.0;  // below bndrange: ranges wider than 4 get a window of 4
  std::mt19937_64 generator(5);
  const std::vector<double> a = draw(generator);
  // The window reaches 2 to either side of the centre: 5 gives [3, 7] and 100 gives [98, 102].
  EXPECT_GE(a[0], 3.0);
  EXPECT_LE(a[0], 7.0);
  EXPECT_GE(a[2], 98.0);
  EXPECT_LE(a[2], 102.0);
}

}  // namespace
