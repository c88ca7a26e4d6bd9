#include "minlp/heuristics/sub_mip_models.h"

#include <gtest/gtest.h>

namespace heuristictest {

void load_m3(ZV_context *zc) {
  searchtest::LinearModel m;
  m.objective = {8, 11, 6, -2};
  m.rows.push_back({-searchtest::kInfinite, 15.98, {5, 7, 4, -1}});
  searchtest::load(zc, m);
  ASSERT_EQ(ZV_set_var_type(zc, 3, ZVL_VARTYPE_CONTINUOUS), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 3, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 3, 10.0), 0);
  // The heuristics need the fractional root (x2 = 0.995): strengthening the
  // row's coefficient of x2, which the node relaxations take from the main
  // presolve, makes the root integral.
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolveop_coeff_tightening", 0), 0);
}

void load_p1(ZV_context *zc) { searchtest::load(zc, searchtest::knapsack()); }

void load_integer_beside_binary(ZV_context *zc, const std::vector<double> &a, double rhs, double y_upper) {
  searchtest::LinearModel m;
  m.objective = {1, 1};
  m.rows.push_back({-searchtest::kInfinite, rhs, a});
  searchtest::load(zc, m);
  ASSERT_EQ(ZV_set_var_type(zc, 0, ZVL_VARTYPE_INTEGER), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 0, y_upper), 0);
}

}  // namespace heuristictest
