// One application-space evaluation of objective and constraints through the
// host routines and the model's terms, the solve state kept.
#include "minlp/driver/point_evaluation.h"

#include "context/api_guard.h"
#include "context/context.h"
#include "context/scratch_array.h"
#include "eval/dispatchers.h"

namespace zorvan {

namespace {

// evaluate(arrays) with the context's solve state and return code kept.
template <typename Evaluation>
int evaluate_keeping_state(ZV_context *zc, double *x, double *objective, double *c, double *gradient,
                           double *jacobian, Evaluation evaluate) {
  const ContextServingScope serving(zc);
  EvalArrays arrays{};
  arrays.x = x;
  arrays.obj = objective;
  arrays.c = c;
  arrays.objGrad = gradient;
  arrays.jac = jacobian;
  const std::int32_t solve_state = zc->solveState;
  const std::int32_t return_code = zc->returnCode;
  const int code = evaluate(arrays);
  zc->solveState = solve_state;
  zc->returnCode = return_code;
  return code;
}

}  // namespace

int evaluate_model_at(ZV_context *zc, double *x, double *objective, double *c) {
  Scratch<double> gradient(zc, zc->app_n);
  Scratch<double> jacobian(zc, zc->app_nnzJ);
  return evaluate_keeping_state(zc, x, objective, c, gradient.get(), jacobian.get(), [zc](const EvalArrays &a) {
    return ZvEvaluateAppFC(zc, a, zc->runControl, 0);
  });
}

int evaluate_model_derivatives_at(ZV_context *zc, double *x, double *objective, double *c, double *gradient,
                                  double *jacobian) {
  return evaluate_keeping_state(zc, x, objective, c, gradient, jacobian, [zc](const EvalArrays &a) {
    return evalFCGAApp(zc, a, zc->runControl, 0, 1);
  });
}

}  // namespace zorvan
