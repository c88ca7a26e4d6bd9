#include "interior_solve_helpers.h"

#include <algorithm>

#include "support/test_support.h"

namespace zvtest {

Outcome solveInterior(ZV_context *zc, int n, int m) {
  Outcome out;
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2), 0);
  OutputCapture capture(zc);
  out.rc = ZV_solve(zc);
  out.log = capture.text();
  if (out.rc == kNotAvailable) return out;
  out.x.assign(static_cast<size_t>(n), 0.0);
  out.lambda.assign(static_cast<size_t>(std::max(m, 1)), 0.0);
  ZV_get_obj_value(zc, &out.f);
  ZV_get_var_primal_values_all(zc, out.x.data());
  if (m > 0) ZV_get_con_dual_values_all(zc, out.lambda.data());
  ZV_get_rel_feas_error(zc, &out.relFeas);
  ZV_get_abs_feas_error(zc, &out.absFeas);
  ZV_get_number_iters(zc, &out.iters);
  return out;
}

void setInt(ZV_context *zc, const char *name, int value) { ASSERT_EQ(ZV_set_int_param_by_name(zc, name, value), 0); }

}  // namespace zvtest
