// Comparisons of value arrays and context-owned copies of test values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "context/alloc.h"

namespace zvtest {

// Every entry within tol relative to max(1, |want|).
inline void expectValuesNear(const std::vector<double> &got, const std::vector<double> &want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    EXPECT_NEAR(got[k], want[k], tol * std::max(1.0, std::fabs(want[k]))) << "entry " << k;
  }
}

// *p := a context-owned block holding the values.
inline void ownValues(ZV_context *zc, double **p, const std::vector<double> &values) {
  allocDoubles(zc, p, values.size());
  std::copy(values.begin(), values.end(), *p);
}

}  // namespace zvtest
