// Small models for the augmented Lagrangian tests and the routine that runs
// the method's internal projected-gradient mode through ZV_solve.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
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

// min (x0 - target0)^2 + (x1 - target1)^2 in an evaluation callback, with
// the linear row lo <= x0 + x1 <= up as a model term.
struct CallbackHost {
  SeparableModel model;
  bool nanGradient = false;  // objGrad[1] is NaN
  double failAbove = 1e30;   // the objective routine fails (-502) when x0 exceeds it
  int failures = 0;
};
void buildCallbackModel(ZV_context *zc, CallbackHost *host);

// Runs a test routine in the augmented Lagrangian slot, inside a solve on
// the presolved problem; the routine leaves the solve finished.
class InsideSolve {
 public:
  explicit InsideSolve(std::function<void(ZV_context *)> probe);
  ~InsideSolve();
  InsideSolve(const InsideSolve &) = delete;
  InsideSolve &operator=(const InsideSolve &) = delete;

 private:
  AlgorithmRoutine previous_;
};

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
