#include "support/model_builders.h"

#include <gtest/gtest.h>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"

namespace zvtest {

void finalizeAsSolve(ZV_context *zc) {
  finalizeModelStore(zc);
  zc->modelChangeLevel = -1;
}

namespace {

void addObjLinear(ZV_context *zc, const std::vector<int> &vars, const std::vector<double> &coefs) {
  zc->model->objAdded = 1;
  appendLinearObjTerms(zc->model->linear, static_cast<int64_t>(vars.size()), vars.data(), coefs.data());
}

void addConLinear(ZV_context *zc, const std::vector<int> &cons, const std::vector<int> &vars,
                  const std::vector<double> &coefs) {
  appendLinearConTerms(zc->model->linear, static_cast<int64_t>(vars.size()), cons.data(), vars.data(),
                       coefs.data());
}

}  // namespace

KnownModel buildSmallLp(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0.0, 0.0}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{4.0, 6.0}.data()), 0);
  addObjLinear(zc, {0, 1}, {-1.0, -1.0});
  addConLinear(zc, {0, 0, 1, 1}, {0, 1, 0, 1}, {1.0, 2.0, 3.0, 1.0});
  return {{1.6, 1.2}, -2.8, {0.4, 0.2}};
}

KnownModel buildSmallQp(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  EXPECT_EQ(ZV_add_con(zc, nullptr), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  addObjLinear(zc, {0, 1}, {-2.0, -4.0});
  const std::vector<int> obj{-1, -1};
  const std::vector<int> vars{0, 1};
  const std::vector<double> coefs{1.0, 1.0};
  appendQuadraticTerms(zc->model->quadratic, 2, obj.data(), vars.data(), vars.data(), coefs.data());
  addConLinear(zc, {0, 0}, {0, 1}, {1.0, 1.0});
  return {{0.5, 1.5}, -4.5, {1.0}};
}

}  // namespace zvtest
