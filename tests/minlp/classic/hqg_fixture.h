// Fixture of the hybrid method's run tests: a model prepared as the MINLP
// object leaves it for the method (start point evaluated, empty derived
// rows, tree with the solved root relaxation on the active list, one node
// counted), the method's record, the run with the caller's arrays and the
// log it wrote.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "minlp/classic/hqg.h"
#include "minlp/classic/hqg_method.h"
#include "minlp/classic/solver.h"
#include "support/test_support.h"

namespace classictest {

class HqgRunner {
 public:
  HqgRunner() = default;
  HqgRunner(const HqgRunner &) = delete;
  HqgRunner &operator=(const HqgRunner &) = delete;
  ~HqgRunner();
  // builder fills zc; start is the start point.
  void prepare(const std::function<void(ZV_context *)> &builder, const std::vector<double> &start,
               int32_t isLinear = 0);
  int run();
  // The node solve of the run; a test's replacement calls it for the real solve.
  static int32_t realSolve(MINLPnode *node, double x[], double lambda[], double *obj, double c[], void *user,
                           int32_t *iters, double *e0, double *e1, double *e2, double *e3, float *t);
  int32_t masterRows() const;
  bool logHas(const std::string &text) const { return log.find(text) != std::string::npos; }
  // The log lines that hold text.
  std::vector<std::string> linesWith(const std::string &text) const;

  zvtest::ContextFixture zc;
  MINLPsolver *solver = nullptr;
  MINLPhqg *hqg = nullptr;
  std::vector<double> x, lambda, c, objGrad, jac, hess, hessVector;
  double obj = 0.0;
  std::string log;
};

}  // namespace classictest
