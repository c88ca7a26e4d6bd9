#include "presolve/presolve_fixture.h"

#include <algorithm>

#include "context/alloc.h"
#include "presolve/classify.h"
#include "presolve/presolve_driver.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {

void prepareModel(ZV_context *zc) {
  zvtest::finalizeAsSolve(zc);
  const double range = zc->options.bndrange;
  allocInts(zc, &zc->app_xBoundKind, static_cast<uint64_t>(std::max(zc->app_n, 1)));
  allocInts(zc, &zc->app_cBoundKind, static_cast<uint64_t>(std::max(zc->app_m, 1)));
  for (int32_t j = 0; j < zc->app_n; ++j) {
    zc->app_xBoundKind[j] = boundKindOf(zc->app_xLoBnds[j], zc->app_xUpBnds[j], range);
  }
  zc->nRangedCons = zc->nLinearCons = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    zc->app_cBoundKind[i] = boundKindOf(zc->app_cLoBnds[i], zc->app_cUpBnds[i], range);
    zc->nRangedCons += zc->app_cBoundKind[i] == BOUND_RANGE ? 1 : 0;
    zc->nLinearCons += zc->app_cType[i] == 1 ? 1 : 0;
  }
  zc->nnzJRanged = 0;
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    zc->nnzJRanged += zc->app_cBoundKind[zc->app_jacIndexCons[k]] == BOUND_RANGE ? 1 : 0;
  }
}

void buildFreeAndRangedModel(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnd(zc, 1, 1.0), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 1, 3.0), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 2, 4.0), 0);
  const std::vector<int> cons{0, 0, 1, 1, 2, 2}, vars{0, 1, 0, 1, 1, 2};
  const std::vector<double> coefs{1.0, 1.0, 1.0, 2.0, 1.0, 1.0};
  EXPECT_EQ(ZV_add_con_linear_struct(zc, 6, cons.data(), vars.data(), coefs.data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(),
                                     std::vector<double>{1.0, 1.0, 1.0}.data()),
            0);
}

void setValues(double *dst, const std::vector<double> &values) { std::copy(values.begin(), values.end(), dst); }

void PresolveModel::presolve() {
  prepareModel(ctx());
  ASSERT_EQ(presolveAnalyze(ctx()), 1);
}

}  // namespace presolvetest
