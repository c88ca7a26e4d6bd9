/*
 * Supplies a host routine that plays back a script, and the helpers that build small models around
 * it. EvalModel::callback registers the routine with a HostScript as user data; each call then
 * logs the request in that script and takes its answers from it. The script must therefore outlive
 * the evaluations.
 */
#include "eval_fixture.h"

#include "context/alloc.h"
#include "context/model_instance.h"

namespace evaltest {

namespace {

// A null target means the request did not provide that array. An empty script vector leaves the
// target untouched.
void write(double *into, const std::vector<double> &values) {
  if (into == nullptr) return;
  for (size_t k = 0; k < values.size(); ++k) into[k] = values[k];
}

}  // namespace

int scriptedRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *userParams) {
  auto *s = static_cast<HostScript *>(userParams);
  s->types.push_back(request->evalType);
  if (request->sigma != nullptr) s->sigmas.push_back(*request->sigma);
  s->gotDerivatives.push_back(result->objGrad != nullptr && result->jac != nullptr);
  write(result->obj, s->obj);
  write(result->c, s->c);
  write(result->objGrad, s->objGrad);
  write(result->jac, s->jac);
  write(result->hess, s->hess);
  write(result->hessVec, s->hessVec);
  write(result->rsd, s->rsd);
  write(result->rsdJac, s->rsdJac);
  return s->code;
}

void addResiduals(ZV_context *zc, int r) {
  ASSERT_EQ(ZV_add_rsds(zc, r, nullptr), 0);
  zc->leastSquares = 1;  // as the solve finds it
}

void EvalModel::make(int n, int m) {
  ASSERT_EQ(ZV_add_vars(ctx(), n, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(ctx(), m, nullptr), 0);
}

EvalCallback *EvalModel::callback(int evalObj, std::vector<int> cons, HostScript *script) {
  EvalCallback *cb = nullptr;
  // EXPECT is used because the ASSERT macros need a function returning void.
  EXPECT_EQ(ZV_add_eval_callback(ctx(), evalObj, static_cast<int>(cons.size()), cons.data(), scriptedRoutine, &cb),
            0);
  EXPECT_EQ(ZV_set_cb_user_params(ctx(), cb, script), 0);
  return cb;
}

}  // namespace evaltest
