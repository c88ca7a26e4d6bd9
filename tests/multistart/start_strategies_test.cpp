// The plan of start-point strategies of a multistart run and what each
// strategy sets on a solve's sub-context.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "context/context.h"
#include "multistart/initial_point_strategy.h"
#include "multistart/multistart_fixtures.h"
#include "multistart/start_point.h"
#include "support/test_support.h"

namespace {

using zorvan::multistart::InitialPointStrategy;

// One model and option setting with the plan it should produce. In expected, 0 is the solver's
// start, 1 the user's start, 2 a random point, and 3 to 6 are the four quadratic initialisations.
struct StrategyCase {
  const char *name;
  bool host_start;
  bool quadratic;  // a QCQP
  bool integer;
  bool convex;
  int ncvx_qcqp_init;
  int ms_maxsolves;
  int variables;
  std::vector<int> expected;  // empty: check only the count
  std::size_t count;
};

TEST(StartStrategies, FollowTheModelAndTheOptions) {
  // A plan opens with the user's start if there is one, else with the solver's. The four quadratic
  // initialisations follow only for a continuous, non-convex quadratic model with ncvx_qcqp_init
  // at -1, and random points fill the rest. The solve count cuts the plan off: three solves of a
  // QCQP give 0, 3, 4 and no random point.
  const std::vector<StrategyCase> cases = {
      {"host start, general model", true, false, false, false, -1, 4, 2, {1, 2, 2, 2}, 4},
      {"solver start, non-convex QCQP", false, true, false, false, -1, 8, 2, {0, 3, 4, 5, 6, 2, 2, 2}, 8},
      {"host start, non-convex QCQP", true, true, false, false, -1, 6, 2, {1, 3, 4, 5, 6, 2}, 6},
      {"three solves of the QCQP", false, true, false, false, -1, 3, 2, {0, 3, 4}, 3},
      {"mixed-integer QCQP", false, true, true, false, -1, 4, 2, {0, 2, 2, 2}, 4},
      {"convex QCQP", false, true, false, true, -1, 4, 2, {0, 2, 2, 2}, 4},
      {"QCQP with a chosen initialisation", false, true, false, false, 2, 4, 2, {0, 2, 2, 2}, 4},
      {"one solve", true, true, false, false, -1, 1, 2, {1}, 1},
      {"automatic count, 3 variables", false, false, false, false, -1, 0, 3, {}, 30},
      {"automatic count, 20 variables", false, false, false, false, -1, 0, 20, {}, 100},
  };
  for (const StrategyCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), c.variables, nullptr), 0);
    if (c.host_start) {
      const std::vector<double> x(static_cast<std::size_t>(c.variables), 0.5);
      ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), x.data()), 0);
    }
    // The model has variables only; its class is given by these flags, so they have to be set
    // before the plan is made.
    zc->pre_isQcqp = c.quadratic ? 1 : 0;
    zc->integerModel = c.integer ? 1 : 0;
    zc->convexFlag = c.convex ? 1 : 0;
    zc->options.ncvx_qcqp_init = c.ncvx_qcqp_init;
    zc->options.ms_maxsolves = c.ms_maxsolves;
    const std::vector<InitialPointStrategy> strategies = zorvan::multistart::make_start_strategies(zc.get());
    ASSERT_EQ(strategies.size(), c.count);
    // For an automatic count (ms_maxsolves 0) the plan is too long to list: 30 entries for 3
    // variables, 100 for 20. The size is asserted first, so that front() is valid and a wrong
    // count ends the test here.
    if (c.expected.empty()) {
      EXPECT_EQ(strategies.front(), InitialPointStrategy::SOLVER_START_POINT);
      for (std::size_t k = 1; k < strategies.size(); ++k) EXPECT_EQ(strategies[k], InitialPointStrategy::RANDOM_POINT);
      continue;
    }
    std::vector<int> values;
    // Compared as numbers, so that a mismatch prints the strategy values.
    for (const InitialPointStrategy s : strategies) values.push_back(static_cast<int>(s));
    EXPECT_EQ(values, c.expected);
  }
}

TEST(StartStrategies, AQpCountsAsQuadraticToo) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  // Only the QP flag is set here, not the QCQP one. Five solves are just enough for the opening
  // start and all four initialisations, so index 4 is the last of them.
  zc->pre_isQuadratic = 1;
  zc->options.ms_maxsolves = 5;
  const auto strategies = zorvan::multistart::make_start_strategies(zc.get());
  ASSERT_EQ(strategies.size(), 5u);
  EXPECT_EQ(strategies[1], InitialPointStrategy::NCVX_QCQP_LINEAR);
  EXPECT_EQ(strategies[4], InitialPointStrategy::NCVX_QCQP_CVXQUAD);
}

// The strategies that need no random draw: the sub-context's start or its
// quadratic initialisation, no rejections, the row's point untouched. The
// user's start is the one of the machine's construction, not the best point
// a pass installed into the user's context since.
TEST(SetStartPoint, FixedStrategiesSetTheSubContext) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  // The start has to be given before the machine is constructed, since that is when the machine
  // takes it over. The temporary array lives only until the call returns.
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), std::vector<double>{1.5, -2.5}.data()), 0);
  mstest::StateMachine machine(zc.get());
  machine.set_time_stamp(0);
  // Differs from both the user's start and the 9.0 written below, so each expected start shows
  // which source was read.
  machine.initial_point_.reset(new double[2]{0.25, 0.75});
  zc->app_x[0] = zc->app_x[1] = 9.0;  // as install_best_solution writes it
  std::mt19937_64 generator(7);
  const struct {
    InitialPointStrategy strategy;
    std::vector<double> start;
    int ncvx_qcqp_init;
  } cases[] = {
      {InitialPointStrategy::SOLVER_START_POINT, {0.25, 0.75}, -1},
      {InitialPointStrategy::USER_START_POINT, {1.5, -2.5}, -1},
      {InitialPointStrategy::NCVX_QCQP_LINEAR, {1.5, -2.5}, 1},
      {InitialPointStrategy::NCVX_QCQP_HYBRID, {1.5, -2.5}, 2},
      {InitialPointStrategy::NCVX_QCQP_PENALTY, {1.5, -2.5}, 3},
      {InitialPointStrategy::NCVX_QCQP_CVXQUAD, {1.5, -2.5}, 4},
  };
  // The quadratic strategies begin at the user's start too and differ only in the ncvx_qcqp_init
  // they set, 1 to 4. The two plain starts leave that option at -1.
  for (const auto &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.strategy));
    // A new sub-context for each case, so that an initialisation set by one strategy cannot carry
    // over into the next.
    mstest::SubContext sub = mstest::make_sub_context(machine);
    std::vector<double> row_point(2, 0.0);
    EXPECT_EQ(zorvan::multistart::set_start_point(machine, machine.current(), c.strategy, row_point, generator,
                                                  sub.get()),
              0);
    EXPECT_EQ(std::vector<double>(sub->app_x, sub->app_x + 2), c.start);
    EXPECT_EQ(sub->options.ncvx_qcqp_init, c.ncvx_qcqp_init);
    // The row's point is written only for random draws; here it keeps its zeros.
    EXPECT_EQ(row_point, std::vector<double>(2, 0.0));
  }
}

TEST(SetStartPoint, WithoutTheRootPointTheTaskFails) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  // initial_point_ is deliberately left unset on this machine, unlike in the test above.
  mstest::StateMachine machine(zc.get());
  machine.set_time_stamp(0);
  mstest::SubContext sub = mstest::make_sub_context(zc.get());
  std::vector<double> row_point(1, 0.0);
  std::mt19937_64 generator(1);
  // Both strategies need the root point: one starts from it, the other passes it to the random
  // generator. The missing point must surface as an exception from set_start_point, not as a start
  // read through a null pointer.
  for (const InitialPointStrategy s : {InitialPointStrategy::SOLVER_START_POINT, InitialPointStrategy::RANDOM_POINT}) {
    EXPECT_THROW(zorvan::multistart::set_start_point(machine, machine.current(), s, row_point, generator, sub.get()),
                 std::runtime_error);
  }
}

}  // namespace
