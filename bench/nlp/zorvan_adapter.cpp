// Feeds a problem to Zorvan through its exported C interface only: variables,
// bounds, start point and one evaluation callback with the objective, all
// constraints, their first derivatives and the Lagrangian Hessian; default
// options apart from the tolerances, the wall-time limit, the thread count
// (from OMP_NUM_THREADS, as for Ipopt) and no output.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "common/zorvan_options.h"
#include "solve_result.h"
#include "zorvan.h"

namespace nlpbench {
namespace {

const Problem &problemOf(void *user) { return *static_cast<const Problem *>(user); }

int evalFc(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Problem &p = problemOf(user);
  *res->obj = p.objective(req->x);
  if (p.m > 0) p.constraints(req->x, res->c);
  return 0;
}

int evalGa(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Problem &p = problemOf(user);
  p.gradient(req->x, res->objGrad);
  if (!p.jacRows.empty()) p.jacobian(req->x, res->jac);
  return 0;
}

int evalH(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const Problem &p = problemOf(user);
  const bool noObjective = req->evalType == EVALH_NO_F || req->evalType == EVALHV_NO_F;
  const double sigma = noObjective || req->sigma == nullptr ? 0.0 : *req->sigma;
  std::vector<double> zeros(p.m, 0.0);
  const double *lambda = req->lambda != nullptr ? req->lambda : zeros.data();
  if (req->evalType == EVALH || req->evalType == EVALH_NO_F) {
    p.hessian(req->x, sigma, lambda, res->hess);
    return 0;
  }
  // Hessian-vector product from the assembled upper triangle.
  std::vector<double> h(p.hessRows.size());
  p.hessian(req->x, sigma, lambda, h.data());
  std::fill(res->hessVec, res->hessVec + p.n, 0.0);
  for (size_t e = 0; e < h.size(); ++e) {
    const int i = p.hessRows[e], j = p.hessCols[e];
    res->hessVec[i] += h[e] * req->vec[j];
    if (i != j) res->hessVec[j] += h[e] * req->vec[i];
  }
  return 0;
}

bool ok(int rc) { return rc == 0; }

// numthreads value: as many threads as OMP_NUM_THREADS says, the count Ipopt
// runs with (the default lets the library take every processor).
constexpr int kThreadsFromEnvironment = 0;
constexpr int kStartPointOnly = -2;  // nlp_algorithm value: evaluate the start point, no iterations

}  // namespace

SolveResult solveWithZorvan(const Problem &p, const SolveSettings &settings) {
  SolveResult r;
  ZV_context *zc = nullptr;
  if (ZV_new(&zc) != 0) {
    setStatusText(r, "no context");
    return r;
  }
  std::vector<int> cons(p.m);
  std::iota(cons.begin(), cons.end(), 0);
  EvalCallback *cb = nullptr;
  bool built = ok(ZV_add_vars(zc, p.n, nullptr)) && ok(ZV_set_var_lobnds_all(zc, p.xl.data())) &&
               ok(ZV_set_var_upbnds_all(zc, p.xu.data())) && ok(ZV_set_var_primal_init_values_all(zc, p.x0.data()));
  if (built && p.m > 0)
    built = ok(ZV_add_cons(zc, p.m, nullptr)) && ok(ZV_set_con_lobnds_all(zc, p.gl.data())) &&
            ok(ZV_set_con_upbnds_all(zc, p.gu.data()));
  built = built && ok(ZV_add_eval_callback(zc, 1, p.m, p.m > 0 ? cons.data() : nullptr, evalFc, &cb)) &&
          ok(ZV_set_cb_user_params(zc, cb, const_cast<Problem *>(&p))) &&
          ok(ZV_set_cb_grad(zc, cb, -1, nullptr, static_cast<int64_t>(p.jacRows.size()), p.jacRows.data(),
                            p.jacCols.data(), evalGa));
  // Declared even when empty (a linear problem): the Hessian is exact and zero.
  if (built)
    built = ok(
        ZV_set_cb_hess(zc, cb, static_cast<int64_t>(p.hessRows.size()), p.hessRows.data(), p.hessCols.data(), evalH));
  built = built && ok(ZV_set_int_param_by_name(zc, "outlev", 0)) &&
          ok(ZV_set_int_param_by_name(zc, "numthreads", kThreadsFromEnvironment)) &&
          ok(ZV_set_double_param_by_name(zc, "feastol", settings.tolerance)) &&
          ok(ZV_set_double_param_by_name(zc, "opttol", settings.tolerance)) &&
          ok(ZV_set_double_param_by_name(zc, "maxtime", settings.timeLimit)) &&
          (!settings.startPointOnly || ok(ZV_set_int_param_by_name(zc, "nlp_algorithm", kStartPointOnly)));
  for (const auto &option : settings.zorvanOptions) built = built && benchzorvan::setOption(zc, option.first, option.second);
  if (!built) {
    r.status = -1;
    setStatusText(r, "model rejected");
    ZV_free(&zc);
    return r;
  }
  const double cpuStart = processCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int rc = ZV_solve(zc);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.cpuSeconds = processCpuSeconds() - cpuStart;
  r.status = rc;
  setStatusText(r, benchzorvan::statusName(rc, "CG step not in build"));  // -600: the direct step fell back to it
  r.optimal = rc == 0;
  std::vector<double> x(p.n, 0.0), lambda(p.m + p.n, 0.0);
  int status = 0, iters = 0, fcEvals = 0;
  double obj = 0.0;
  if (ZV_get_solution(zc, &status, &obj, x.data(), lambda.data()) == 0 && rc > -500) {
    r.objective = p.objective(x.data());
    r.reportedObjective = obj;
    r.violation = maxViolation(p, x.data());
    r.hasPoint = true;
  }
  if (ZV_get_number_iters(zc, &iters) == 0) r.iterations = iters;
  if (ZV_get_number_FC_evals(zc, &fcEvals) == 0) r.evaluations = fcEvals;
  ZV_free(&zc);
  return r;
}

}  // namespace nlpbench
