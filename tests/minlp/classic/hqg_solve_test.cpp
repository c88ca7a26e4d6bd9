// The hybrid method through ZV_solve with mip_method 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/context.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

int collect(const char *line, void *self) {
  *static_cast<std::string *>(self) += line;
  return 0;
}

TEST(HqgSolve, Explore) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackMiqp(zc.get());
  std::string log;
  ASSERT_EQ(ZV_set_puts_callback(zc.get(), collect, &log), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_METHOD, 2), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 1), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTINTERVAL, 1), 0);
  std::vector<double> x0(2, 0.5);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), x0.data()), 0);
  const int rc = ZV_solve(zc.get());
  double f = 0;
  ZV_get_obj_value(zc.get(), &f);
  std::printf("rc %d f %g tol %g %g\n%s\n", rc, f, zc->mipImproveTolAbs, zc->mipImproveTolRel, log.c_str());
}

}  // namespace
