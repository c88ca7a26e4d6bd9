// Whether the objective takes integer values at integer points.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/integrality.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// Checks when an objective counts as integral: its constant and coefficients must give integers,
// and the variables it uses must be integer or binary. Each case takes a fresh context with three
// variables, adds one objective piece, finalizes the model and then asks for the answer.
TEST(ObjectiveIntegrality, Cases) {
  struct Case {
    const char *what;
    std::function<void(ZV_context *)> objective;  // over x0, x1 integer and x2 continuous
    bool integral;
  };
  // A square is stored as twice its coefficient and halved again, so the stored value alone
  // misleads: 1.5 x0^2 is stored as the integer 3 but is worth 1.5 at x0 = 1.
  const std::vector<Case> cases = {
      {"constant 2", [](ZV_context *zc) { ZV_add_obj_constant(zc, 2.0); }, true},
      {"constant 0.5", [](ZV_context *zc) { ZV_add_obj_constant(zc, 0.5); }, false},
      {"integer coefficients", [](ZV_context *zc) { ZV_add_obj_linear_term(zc, 0, -3.0); }, true},
      {"fractional coefficient", [](ZV_context *zc) { ZV_add_obj_linear_term(zc, 1, 0.5); }, false},
      {"continuous variable", [](ZV_context *zc) { ZV_add_obj_linear_term(zc, 2, 1.0); }, false},
      {"3 x0 x1 (stored 3)", [](ZV_context *zc) { ZV_add_obj_quadratic_term(zc, 0, 1, 3.0); }, true},
      {"2 x0^2 (stored 4, halved)", [](ZV_context *zc) { ZV_add_obj_quadratic_term(zc, 0, 0, 2.0); }, true},
      {"1.5 x0^2 (stored 3, halved)", [](ZV_context *zc) { ZV_add_obj_quadratic_term(zc, 0, 0, 1.5); }, false},
      {"square of a continuous variable", [](ZV_context *zc) { ZV_add_obj_quadratic_term(zc, 2, 2, 2.0); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_BINARY, ZVL_VARTYPE_CONTINUOUS},
                                    0.0, 1.0);
    c.objective(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    EXPECT_EQ(zorvan::is_objective_integral(zc.get()), c.integral);
  }
}

TEST(ObjectiveIntegrality, AGeneralObjectiveIsNot) {
  zvtest::ContextFixture zc;
  zvtest::buildRosenbrock(zc.get());
  // With both variables made integer, only the general form of the objective is left to make the
  // answer false.
  ASSERT_EQ(ZV_set_var_type(zc.get(), 0, ZVL_VARTYPE_INTEGER), 0);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 1, ZVL_VARTYPE_INTEGER), 0);
  zvtest::finalizeAsSolve(zc.get());
  EXPECT_FALSE(zorvan::is_objective_integral(zc.get()));
}

}  // namespace
