// The pump's two sub-problems on clones of M1 (binary) and P11 (general
// integers): the distance problem's shape and its optimal L1 distance, the
// fixed problem's bounds, and the messages of failing builder calls.
#include "minlp/heuristics/feasibility_pump_subproblems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/clone.h"
#include "context/context.h"
#include "minlp/driver/subproblem_steps.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "support/model_builders.h"

namespace {

// A sub-problem clone of the main context as build_context copies it: the
// model, the options and the saved variable types.
class Clone {
 public:
  explicit Clone(ZV_context *main_context)
      : context(cloneSolverInstance(main_context, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM)) {
    copyModelAndParams(main_context, context, 1, 0, 0);
    zorvan::subproblem::save_variable_types(context, main_context);
    EXPECT_EQ(ZV_set_int_param_by_name(context, "outlev", 0), 0);
  }
  ~Clone() { ZV_free(&context); }
  Clone(const Clone &) = delete;
  Clone &operator=(const Clone &) = delete;
  ZV_context *context;
};

struct Solved {
  int rc;
  double objective;
  std::vector<double> x;
};

Solved solve(ZV_context *zc) {
  Solved s{ZV_solve(zc), 0.0, std::vector<double>(static_cast<std::size_t>(zc->app_n))};
  EXPECT_EQ(ZV_get_obj_value(zc, &s.objective), 0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, s.x.data()), 0);
  return s;
}

class PumpSubproblems : public ::testing::Test {
 protected:
  void build(bool binary) {
    if (binary) {
      zvtest::buildBinaryNearestAboveLine(zc.get(), 1.5);
    } else {
      zvtest::buildP11(zc.get());
    }
    heuristictest::prepare_main_context(zc.get());
  }
  const std::int32_t *types() const { return zc->app_xType; }

  zvtest::ContextFixture zc;
};

// Binary variables only: objective terms and a constant, no variable or row;
// from (0, 1) the nearest relaxed point is (0.25, 1) at distance 0.25.
TEST_F(PumpSubproblems, TheBinaryDistanceProblemAddsOnlyObjectiveTerms) {
  build(true);
  const Clone clone(zc.get());
  const double start[] = {0.26, 0.98};
  zorvan::pump::make_distance_problem(clone.context, types(), {0.0, 1.0}, start);
  EXPECT_EQ(clone.context->app_n, 2);
  EXPECT_EQ(clone.context->app_m, 1);
  const Solved s = solve(clone.context);
  EXPECT_EQ(s.rc, 0);
  EXPECT_NEAR(s.objective, 0.25, 1e-7);
  EXPECT_NEAR(s.x[0], 0.25, 1e-6);
  EXPECT_NEAR(s.x[1], 1.0, 1e-6);
}

// A general integer adds two slack variables and one row; from (3, 2) the
// nearest point of x + y <= 3.5 is 1.5 away in L1, whatever the old
// quadratic objective.
TEST_F(PumpSubproblems, AGeneralIntegerAddsTwoVariablesAndOneRow) {
  build(false);
  const Clone clone(zc.get());
  const double start[] = {2.1, 1.4};
  zorvan::pump::make_distance_problem(clone.context, types(), {3.0, 2.0}, start);
  EXPECT_EQ(clone.context->app_n, 6);
  EXPECT_EQ(clone.context->app_m, 3);
  const Solved s = solve(clone.context);
  EXPECT_EQ(s.rc, 0);
  EXPECT_NEAR(s.objective, 1.5, 1e-6);
  EXPECT_NEAR(s.x[0] + s.x[1], 3.5, 1e-6);
  EXPECT_LE(s.x[0], 3.0 + 1e-6);
  EXPECT_LE(s.x[1], 2.0 + 1e-6);
}

// The fixed problem solves the continuous rest at the rounded point: P11 at
// (2, 1) is its optimum 0.65.
TEST_F(PumpSubproblems, TheFixedProblemFixesTheIntegerVariables) {
  build(false);
  const Clone clone(zc.get());
  const double start[] = {2.1, 1.4};
  zorvan::pump::make_fixed_problem(clone.context, types(), {2.0, 1.0}, start);
  const Solved s = solve(clone.context);
  EXPECT_EQ(s.rc, 0);
  EXPECT_NEAR(s.objective, 0.65, 1e-9);
}

template <typename Call>
std::string failure_of(Call call) {
  try {
    call();
  } catch (const std::runtime_error &e) {
    return e.what();
  }
  return "no error";
}

TEST_F(PumpSubproblems, FailingCallsThrowTheirMessages) {
  build(true);
  const double start[] = {0.26, 0.98};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  {
    const Clone clone(zc.get());
    EXPECT_EQ(failure_of([&] { zorvan::pump::make_fixed_problem(clone.context, types(), {nan, 1.0}, start); }),
              "Failed in feasibility pump (ZV_set_var_lobnd)");
  }
  {
    const Clone clone(zc.get());
    clone.context->app_xUpBnds[1] = 2.0;
    EXPECT_EQ(failure_of([&] { zorvan::pump::make_distance_problem(clone.context, types(), {0.0, 1.0}, start); }),
              "Bug here: variable: '1'; lo=: '0.000000 up=: '2.000000");
  }
  EXPECT_EQ(zorvan::pump::builder_failure("Failed to add Feasibility Pump extra constraint; function: 'ZV_add_con'; "
                                          "variable: '",
                                          3, -500),
            "Failed to add Feasibility Pump extra constraint; function: 'ZV_add_con'; variable: '3'; "
            "zorvan_return_code: '-500'.'");
  EXPECT_EQ(zorvan::pump::builder_failure("Failed to set Feasibility Pump objective goal; function: 'ZV_set_obj_goal'; "
                                          "zorvan_return_code: '",
                                          -1, -501),
            "Failed to set Feasibility Pump objective goal; function: 'ZV_set_obj_goal'; zorvan_return_code: '-501'.'");
}

}  // namespace
