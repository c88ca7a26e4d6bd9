// Models and a test-only algorithm for the solve-road tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "solve/algorithm_registry.h"
#include "support/test_support.h"

namespace solvetest {

inline bool has(const std::string &text, const std::string &fragment) {
  return text.find(fragment) != std::string::npos;
}

// The host routines' behaviour, driven through the callback's user pointer.
struct BoxHost {
  int n = 4;
  double lo = 0.0;
  double up = 2.5;
  int failingEvals = 0;       // the first k objective evaluations return -502
  double gradientError = 0;   // added to the first gradient entry
  int funcCalls = 0;
  std::function<void()> duringFirstEval;  // run inside the first objective evaluation
};

// min sum_j (x_j - (j+1))^2 over the box [lo, up]^n, the objective in an
// evaluation callback with its gradient and Hessian routines.
void buildBoxModel(ZV_context *zc, BoxHost *host);

// The box optimum: x_j = min(max(j+1, lo), up).
std::vector<double> boxOptimum(const BoxHost &host);

// A projected-gradient loop in the presolved, scaled space that evaluates
// through the dispatchers; it reports bound multipliers -g_j at active
// bounds and the projected-gradient norm as optimality error.
void projectedGradient(ZV_context *zc, int mode);

// Installs the projected-gradient loop as the interior-point entry for the
// lifetime of the object.
class InstalledAlgorithm {
 public:
  InstalledAlgorithm() : previous_(installAlgorithm(ALGORITHM_BARRIER, projectedGradient)) {}
  ~InstalledAlgorithm() { installAlgorithm(ALGORITHM_BARRIER, previous_); }
  InstalledAlgorithm(const InstalledAlgorithm &) = delete;
  InstalledAlgorithm &operator=(const InstalledAlgorithm &) = delete;

 private:
  AlgorithmRoutine previous_;
};

// A context with the box model, its output captured.
class BoxSolve : public ::testing::Test {
 protected:
  void SetUp() override;
  ZV_context *ctx() const { return zc.get(); }
  const std::string &out() const { return capture->text(); }
  // The solution read back through the getter is the box optimum.
  void expectBoxOptimum() const;

  BoxHost host;
  zvtest::ContextFixture zc;
  std::unique_ptr<zvtest::OutputCapture> capture;
};

}  // namespace solvetest
