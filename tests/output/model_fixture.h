// A small model built through the exported calls and finalised as a solve
// does, for the model writer and model table tests:
//
//   min  x0 - x1 + 2.5 x2 + x0 x1 + 2 x1^2 + 3
//   c0:  1 <= x0 + 3 x3 + 1 <= 5        c1:  x0 + x1 = 2
//   c2:  x0^2 + x1 + x2 <= 4            c3:  -x2 >= -1
//   c4:  0.5 x3 free                    complementarity x0 with x3
//   0 <= x0 <= 10, x1 free, x2 <= 5, x3 >= 1; x2 and x3 enter only linearly.
#pragma once

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace zvtest {

constexpr double kFree = 1e20;

template <typename T>
void fillArray(ZV_context *zc, T **p, std::initializer_list<T> values) {
  void *block = *p;
  allocBytes(zc, &block, sizeof(T) * values.size());
  *p = static_cast<T *>(block);
  std::copy(values.begin(), values.end(), *p);
}

// A list of names owned by the context; nullptr entries stay unnamed.
inline void setNames(char ***names, std::initializer_list<const char *> list) {
  *names = static_cast<char **>(std::calloc(list.size(), sizeof(char *)));
  size_t k = 0;
  for (const char *name : list) (*names)[k++] = name != nullptr ? strdup(name) : nullptr;
}

inline void buildWriterModel(ZV_context *zc) {
  const std::vector<int> v{0, 1, 2, 3};
  EXPECT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0, -kFree, -kFree, 1}.data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{10, kFree, 5, kFree}.data()), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 3, v.data(), std::vector<double>{1, -1, 2.5}.data()), 0);
  EXPECT_EQ(ZV_add_obj_quadratic_struct(zc, 2, std::vector<int>{0, 1}.data(), std::vector<int>{1, 1}.data(),
                                        std::vector<double>{1, 2}.data()),
            0);
  EXPECT_EQ(ZV_add_obj_constant(zc, 3.0), 0);
  EXPECT_EQ(ZV_add_cons(zc, 5, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnds_all(zc, std::vector<double>{1, 2, -kFree, -1, -kFree}.data()), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc, std::vector<double>{5, 2, 4, kFree, kFree}.data()), 0);
  EXPECT_EQ(ZV_add_con_constant(zc, 0, 1.0), 0);
  EXPECT_EQ(ZV_add_con_linear_struct(zc, 7, std::vector<int>{0, 0, 1, 1, 2, 3, 4}.data(),
                                     std::vector<int>{0, 3, 0, 1, 1, 2, 3}.data(),
                                     std::vector<double>{1, 3, 1, 1, 1, -1, 0.5}.data()),
            0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc, 1, 2, std::vector<int>{2}.data(), std::vector<double>{1}.data()), 0);
  EXPECT_EQ(ZV_add_con_quadratic_struct_one(zc, 1, 2, std::vector<int>{0}.data(), std::vector<int>{0}.data(),
                                            std::vector<double>{1}.data()),
            0);
  finalizeAsSolve(zc);
  // Jacobian values of the linear terms, as an evaluation leaves them.
  std::vector<double> objGrad(4);
  std::fill(zc->app_jac, zc->app_jac + zc->app_nnzJ, 0.0);
  evalLinearGA(zc->model->linear, objGrad.data(), zc->app_jac);
  fillArray<int32_t>(zc, &zc->app_xLinearComputed, {0, 0, 1, 1});
  zc->app_ncc = 1;
  fillArray<int32_t>(zc, &zc->app_ccIndexList1, {0});
  fillArray<int32_t>(zc, &zc->app_ccIndexList2, {3});
}

}  // namespace zvtest
