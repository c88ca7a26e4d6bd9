/*
 * Builds a host context call by call and turns it into a local-search model, checking the return
 * code of each ZV_ call against 0. Variables and rows have to come first, since the term calls
 * take their indices; build then runs ZV_update and reads the model out of the updated context.
 * The checks are EXPECTs, so a failed call is reported and the building goes on.
 */
#include "host_model.h"

#include <gtest/gtest.h>

namespace lstest {

int HostModel::variable(double lo, double up, int type) {
  int j = -1;
  EXPECT_EQ(ZV_add_var(get(), &j), 0);
  // Type 0 makes no type call: the variable keeps the type ZV_add_var gave it.
  if (type != 0) {
    EXPECT_EQ(ZV_set_var_type(get(), j, type), 0);
  }
  EXPECT_EQ(ZV_set_var_lobnd(get(), j, lo), 0);
  EXPECT_EQ(ZV_set_var_upbnd(get(), j, up), 0);
  return j;
}

int HostModel::row(double lo, double up) {
  int r = -1;
  EXPECT_EQ(ZV_add_con(get(), &r), 0);
  EXPECT_EQ(ZV_set_con_lobnd(get(), r, lo), 0);
  EXPECT_EQ(ZV_set_con_upbnd(get(), r, up), 0);
  return r;
}

void HostModel::linear(int row, int variable, double coefficient) {
  EXPECT_EQ(ZV_add_con_linear_term(get(), row, variable, coefficient), 0);
}

void HostModel::quadratic(int row, int a, int b, double coefficient) {
  EXPECT_EQ(ZV_add_con_quadratic_term(get(), row, a, b, coefficient), 0);
}

void HostModel::objective_linear(int variable, double coefficient) {
  EXPECT_EQ(ZV_add_obj_linear_term(get(), variable, coefficient), 0);
}

void HostModel::objective_quadratic(int a, int b, double coefficient) {
  EXPECT_EQ(ZV_add_obj_quadratic_term(get(), a, b, coefficient), 0);
}

zorvan::LocalSearchModel HostModel::build(const zorvan::LocalSearchParameters &parameters, double incumbent,
                                          std::string *printed) {
  testing::internal::CaptureStdout();  // the update's warnings
  EXPECT_EQ(ZV_update(get()), 0);
  testing::internal::GetCapturedStdout();
  zorvan::LocalSearchModel model;
  // A second capture, opened after the first is closed, keeps the update's warnings out of
  // printed.
  testing::internal::CaptureStdout();
  zorvan::build_local_search_model(model, parameters, get(), get(), incumbent);
  const std::string text = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = text;
  return model;
}

}  // namespace lstest
