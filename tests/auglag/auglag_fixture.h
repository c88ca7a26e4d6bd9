// Small models for the augmented Lagrangian tests and the routine that runs
// the method's internal projected-gradient mode through ZV_solve.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "solve/algorithm_registry.h"
#include "support/test_support.h"

namespace altest {

// min sum_j (x_j - target_j)^2 subject to lo <= sum_j x_j <= up.
struct SeparableModel {
  std::array<double, 2> target;
  double lo;
  double up;
};

void buildSeparableModel(ZV_context *zc, const SeparableModel &model);

// Installs, for the lifetime of the object, a routine in the augmented
// Lagrangian slot that runs the method in mode 5.
class ProjectedGradientMode {
 public:
  ProjectedGradientMode();
  ~ProjectedGradientMode();
  ProjectedGradientMode(const ProjectedGradientMode &) = delete;
  ProjectedGradientMode &operator=(const ProjectedGradientMode &) = delete;

 private:
  AlgorithmRoutine previous_;
};

// A context with its output captured, set to run the augmented Lagrangian
// method without presolve.
class AugLagrSolve : public ::testing::Test {
 protected:
  void SetUp() override;
  ZV_context *ctx() const { return zc.get(); }
  const std::string &out() const { return capture->text(); }
  std::vector<double> solution() const;

  zvtest::ContextFixture zc;
  std::unique_ptr<zvtest::OutputCapture> capture;
};

}  // namespace altest
