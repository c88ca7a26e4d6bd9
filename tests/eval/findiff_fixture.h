// A smooth test model for the finite differences and the derivative checker,
// built through the exported calls, with its analytic derivatives.
//
//   f(x)  = sum_i exp(0.1 (i + 1) x_i) + x_0 x_(n-1)
//   c0(x) = sum_i sin(x_i)
//   c1(x) = x_0^2 x_1 (n >= 2)
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "context/context.h"
#include "eval/eval_callback.h"
#include "support/test_support.h"

namespace fdtest {

struct SmoothHost {
  // A code for the point (for example -502 where the host cannot evaluate); 0 by default.
  std::function<int(const double *x)> codeAt;
  // Changes the objective value at a point (noise, wrong values).
  std::function<double(const double *x, double f)> objectiveAt;
  // Every point evaluated, when recording.
  bool record = false;
  std::vector<std::vector<double>> points;
  std::mutex lock;
  // A wrong gradient: added to objGrad[wrongVar] of the gradient routine
  // (at the points where wrongAt holds, when given).
  int wrongVar = -1;
  double wrongBy = 0.0;
  std::function<bool(const double *x)> wrongAt;
  // A wrong Hessian: added to the (0, 0) element.
  double hessWrongBy = 0.0;
  int n = 0;
};

double smoothF(const double *x, int n);
void smoothGrad(const double *x, int n, double *g);
// The constraint gradients as dense rows: jac[j * n + i] = d c_j / d x_i.
void smoothJac(const double *x, int n, double *jac);

// Routine for EVALFC, EVALGA (dense patterns), EVALH (upper triangle, row
// by row) and EVALHV of the smooth model; user data: SmoothHost.
int smoothRoutine(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *request, EvalResult *result, void *userParams);

// A context with the smooth model over n variables and two constraints
// (dense Jacobian): one callback with the given gradient option and, for
// gradopt exact, the gradient and Hessian routine.
class SmoothModel {
 public:
  void build(int n, int gradopt, bool withConstraints = true);
  // Bounds [lo, up] on variable j (before finish()).
  void bound(int j, double lo, double up);
  // Finalises as a solve would: patterns, bound kinds, bound copies, the
  // gradient kinds of the callbacks.
  void finish();
  double jacAt(int con, int var) const;

  ZV_context *ctx() const { return zc.get(); }
  zvtest::ContextFixture zc;
  EvalCallback *cb = nullptr;
  SmoothHost host;
  int n = 0;
};

// What a solve sets up before the finite differences: the bound kinds and
// the copies of the bounds, and the callbacks' gradient kinds.
void prepareAsSolve(ZV_context *zc);

}  // namespace fdtest
