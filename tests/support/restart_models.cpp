/*
 * Fills an empty context with a small model through the C interface. Variables and constraints are
 * added before the bounds and terms that index them, and the start point comes last. The literal
 * indices take for granted that the context held no variables or constraints before. ASSERT_EQ
 * leaves the builder at the first failing call, so the model may then be incomplete.
 */
#include "support/restart_models.h"

#include <gtest/gtest.h>

#include <vector>

#include "zorvan.h"

namespace zvtest {

void buildInfeasibleRing(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 4.0), 0);
  // Passing vars for both factors makes each entry a square, so both rows hold x0^2 + x1^2.
  const int cons[] = {0, 0, 1, 1}, vars[] = {0, 1, 0, 1};
  const double ones[] = {1.0, 1.0, 1.0, 1.0};
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc, 4, cons, vars, vars, ones), 0);
  const int objVars[] = {0, 1};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, objVars, ones), 0);
  // The squares sum to 0.5 here: within the upper bound 1, but 3.5 short of the lower bound 4.
  const double start[] = {0.5, 0.5};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
}

void buildTrappedStart(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 1, 0.0), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 2, 0.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  // The constant 0.5 sits on the right-hand side, as the row has only linear terms.
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 0.5), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 1, -1.0), 0);
  const int cons[] = {1, 1}, vars[] = {0, 2};
  const double coefs[] = {1.0, -1.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 2, cons, vars, coefs), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc, 0, 1.0), 0);
  // The rows give 4 - 1 = 3 against 1 and -2 - 1 = -3 against 0.5.
  const double start[] = {-2.0, 1.0, 1.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
}

void buildConeRestart(ZV_context *zc, int blocks) {
  const int n = 3 * blocks;
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, blocks, nullptr), 0);
  std::vector<double> start;
  for (int k = 0; k < blocks; ++k) {
    // Block k owns variables 3k to 3k + 2 and constraint k; block 2 has variables 6, 7, 8.
    const int a = 3 * k, b = a + 1, t = a + 2;
    const int norm = k;
    ASSERT_EQ(ZV_set_con_upbnd(zc, norm, 0.0), 0);
    const int coords[] = {0, 1}, vars[] = {a, b};
    const double coefs[] = {1.0, 1.0}, constants[] = {0.0, 0.0};
    ASSERT_EQ(ZV_add_con_L2norm(zc, norm, 2, 2, coords, vars, coefs, constants), 0);
    ASSERT_EQ(ZV_add_con_linear_term(zc, norm, t, -1.0), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, t, 1.0), 0);
    const int sq[] = {a, b};
    const double w[] = {-10.0, -10.0};
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, sq, sq, w), 0);
    // The norm is about 0.54 and t is 1, so the start is strictly inside the cone with t on its
    // bound.
    start.insert(start.end(), {0.5, -0.2, 1.0});
  }
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start.data()), 0);
}

}  // namespace zvtest
