// What a lazy-constraint routine may add to the sub-problem it is given,
// through ZV_solve: linear rows become lazy constraints of the search; a
// quadratic row, a norm row, an evaluation callback or a new variable is
// refused at the call with -515 and a message to the host, and the search
// goes on without it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

// max 3 x0 + 2 x1, x0 + x1 <= 4.5, x0 <= 2.7, x integer in [0, 10]:
// optimum 10 at (2, 2); with x0 <= 1 as a lazy row, 9 at (1, 3).
void build_model(ZV_context *zc) {
  int j = 0, r = 0;
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(ZV_add_var(zc, &j), 0);
    ASSERT_EQ(ZV_set_var_type(zc, j, ZVL_VARTYPE_INTEGER), 0);
    ASSERT_EQ(ZV_set_var_lobnd(zc, j, 0.0), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, j, 10.0), 0);
  }
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 1, 2.0), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, 1), 0);
  ASSERT_EQ(ZV_add_con(zc, &r), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, r, 4.5), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, r, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, r, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_con(zc, &r), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, r, 2.7), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, r, 0, 1.0), 0);
}

enum class Addition { LinearRow, QuadraticRow, NormRow, EvalCallback, Variable };

struct Routine {
  Addition addition;
  int calls = 0;
  std::vector<int> codes;  // what the refused or accepted call returned
};

int no_evaluation(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *, void *) { return 0; }

// Adds x0 <= 1 where x0 > 1.5 (a linear row), or x0 + x0^2 <= 2 by its
// linear term and then one nonlinear addition, or a variable.
int add_rows(ZV_context_ptr sub, const double *x, const double *, void *user) {
  auto &routine = *static_cast<Routine *>(user);
  ++routine.calls;
  if (x[0] <= 1.5) return 0;
  if (routine.addition == Addition::Variable) {
    int j = -1;
    routine.codes.push_back(ZV_add_var(sub, &j));
    return 0;
  }
  const bool linear = routine.addition == Addition::LinearRow;
  int r = -1;
  if (ZV_add_con(sub, &r) != 0 || ZV_set_con_upbnd(sub, r, linear ? 1.0 : 2.0) != 0) return 0;
  routine.codes.push_back(ZV_add_con_linear_term(sub, r, 0, 1.0));
  switch (routine.addition) {
    case Addition::QuadraticRow:
      routine.codes.push_back(ZV_add_con_quadratic_term(sub, r, 0, 0, 1.0));
      break;
    case Addition::NormRow: {
      const int coords[] = {0}, vars[] = {0};
      const double coefs[] = {1.0}, constants[] = {0.0};
      routine.codes.push_back(ZV_add_con_L2norm(sub, r, 1, 1, coords, vars, coefs, constants));
      break;
    }
    case Addition::EvalCallback: {
      EvalCallback *cb = nullptr;
      routine.codes.push_back(ZV_add_eval_callback(sub, 0, 1, &r, no_evaluation, &cb));
      break;
    }
    default:
      break;
  }
  return 0;
}

struct Result {
  int rc = 0;
  double objective = 0.0;
  double x[2] = {0.0, 0.0};
  std::string output;
};

Result solve_with(Routine &routine) {
  Result result;
  zvtest::ContextFixture zc;
  build_model(zc.get());
  EXPECT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_numthreads", 1), 0);
  EXPECT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), add_rows, &routine), 0);
  const zvtest::OutputCapture capture(zc.get());
  result.rc = ZV_solve(zc.get());
  result.output = capture.text();
  EXPECT_EQ(ZV_get_obj_value(zc.get(), &result.objective), 0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc.get(), result.x), 0);
  return result;
}

TEST(LazyRoutineRows, ALinearRowIsALazyConstraint) {
  Routine routine{Addition::LinearRow, 0, {}};
  const Result r = solve_with(routine);
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 9.0, 1e-6);
  EXPECT_NEAR(r.x[0], 1.0, 1e-6);
  EXPECT_NEAR(r.x[1], 3.0, 1e-6);
  EXPECT_FALSE(routine.codes.empty());
  for (const int code : routine.codes) EXPECT_EQ(code, 0);
}

// The refused additions change nothing the search reads: it ends normally
// at the optimum without them (x0 <= 2 holds there), and tells the host why.
TEST(LazyRoutineRows, OtherAdditionsAreRefusedAtTheCall) {
  struct Case {
    Addition addition;
    const char *call;
  };
  for (const Case &c : {Case{Addition::QuadraticRow, "ZV_add_con_quadratic_struct"},
                        Case{Addition::NormRow, "ZV_add_con_L2norm"},
                        Case{Addition::EvalCallback, "ZV_add_eval_callback"},
                        Case{Addition::Variable, "ZV_add_vars"}}) {
    SCOPED_TRACE(c.call);
    Routine routine{c.addition, 0, {}};
    const Result r = solve_with(routine);
    EXPECT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 10.0, 1e-6);
    ASSERT_FALSE(routine.codes.empty());
    // The linear term of a row is taken, the nonlinear addition refused.
    for (const int code : routine.codes) EXPECT_TRUE(code == -515 || (code == 0 && c.addition != Addition::Variable));
    EXPECT_EQ(routine.codes.back(), -515);
    EXPECT_NE(r.output.find(std::string("ERROR: ") + c.call +
                            "() cannot be called from a lazy-constraint or user-cut routine, which may\n"
                            "       only add linear constraints to the sub-problem it is given.\n"),
              std::string::npos)
        << r.output;
  }
}

}  // namespace
