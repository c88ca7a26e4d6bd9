// What a context's last solve left, read through the C interface: its
// counters, primal values and objective.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "zorvan.h"

namespace zvtest {

struct SolveCounts {
  int iters = 0, fc = 0, ga = 0, h = 0;
  void add(const SolveCounts &o) {
    iters += o.iters;
    fc += o.fc;
    ga += o.ga;
    h += o.h;
  }
};

inline SolveCounts solveCounts(ZV_context *zc) {
  SolveCounts c;
  EXPECT_EQ(ZV_get_number_iters(zc, &c.iters), 0);
  EXPECT_EQ(ZV_get_number_FC_evals(zc, &c.fc), 0);
  EXPECT_EQ(ZV_get_number_GA_evals(zc, &c.ga), 0);
  EXPECT_EQ(ZV_get_number_H_evals(zc, &c.h), 0);
  return c;
}

inline std::vector<double> primalValues(ZV_context *zc) {
  int n = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  std::vector<double> x(static_cast<size_t>(n));
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, x.data()), 0);
  return x;
}

inline double objectiveValue(ZV_context *zc) {
  double f = 0.0;
  EXPECT_EQ(ZV_get_obj_value(zc, &f), 0);
  return f;
}

}  // namespace zvtest
