// One application-space evaluation of objective and constraints through the
// host routines and the model's terms, the solve state kept.
#include "minlp/driver/point_evaluation.h"

#include "context/api_guard.h"
#include "context/context.h"
#include "context/scratch_array.h"
#include "eval/dispatchers.h"

namespace zorvan {

int evaluate_model_at(ZV_context *zc, double *x, double *objective, double *c) {
  const ContextServingScope serving(zc);
  Scratch<double> gradient(zc, zc->app_n);
  Scratch<double> jacobian(zc, zc->app_nnzJ);
  EvalArrays arrays{};
  arrays.x = x;
  arrays.obj = objective;
  arrays.c = c;
  arrays.objGrad = gradient.get();
  arrays.jac = jacobian.get();
  const std::int32_t solve_state = zc->solveState;
  const std::int32_t return_code = zc->returnCode;
  const int code = ZvEvaluateAppFC(zc, arrays, zc->runControl, 0);
  zc->solveState = solve_state;
  zc->returnCode = return_code;
  return code;
}

}  // namespace zorvan
