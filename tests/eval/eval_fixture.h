// Host routines and model set-ups shared by the evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "eval/eval_callback.h"
#include "support/test_support.h"

namespace evaltest {

// A host routine driven by its user data: it writes the given values into
// the result arrays the request provides, records what it was asked, and
// returns `code`.
struct HostScript {
  int code = 0;
  std::vector<double> obj, c, objGrad, jac, hess, hessVec, rsd, rsdJac;
  std::vector<int> types;      // evalType of each call
  std::vector<double> sigmas;  // *sigma of each Hessian call
  std::vector<bool> gotDerivatives;  // objGrad and jac provided, per call
};

int scriptedRoutine(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result,
                    void *userParams);

// Adds r residuals and marks the model as a least-squares one.
void addResiduals(ZV_context *zc, int r);

// A context with n variables and m constraints made through the exported calls.
class EvalModel : public ::testing::Test {
 protected:
  void make(int n, int m);
  // A callback for the objective (evalObj) and the constraints `cons`,
  // driven by `script`.
  EvalCallback *callback(int evalObj, std::vector<int> cons, HostScript *script);
  ZV_context *ctx() const { return zc.get(); }

  zvtest::ContextFixture zc;
};

}  // namespace evaltest
