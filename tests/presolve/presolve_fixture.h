// Model set-ups shared by the presolve tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "support/test_support.h"

namespace presolvetest {

// Stands in for the solve's model preparation: finalises the model store
// and classifies the bounds of variables and constraints (bound kinds, the
// ranged-constraint counts, the linear-constraint count).
void prepareModel(ZV_context *zc);

// x0 + x1 free, 1 <= x0 + 2 x1 <= 3, x1 + x2 <= 4 over three variables.
void buildFreeAndRangedModel(ZV_context *zc);

// Writes values into a context-owned array of n entries.
void setValues(double *dst, const std::vector<double> &values);

template <typename T>
std::vector<T> asVector(const T *p, int64_t n) {
  return p == nullptr ? std::vector<T>{} : std::vector<T>(p, p + n);
}

// A context that prepares and presolves its model with presolve 0.
class PresolveModel : public ::testing::Test {
 protected:
  ZV_context *ctx() const { return zc.get(); }
  // prepareModel, then presolveAnalyze, which must return 1.
  void presolve();

  zvtest::ContextFixture zc;
};

}  // namespace presolvetest
