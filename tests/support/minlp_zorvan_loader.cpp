// Builds a parsed MINLP model in a Zorvan context: linear terms and constants
// as structure, the nonlinear rest of the objective and the rows through one
// evaluation callback with exact gradients and Lagrangian Hessian (upper
// triangle). Also the objective and the violation of a point.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "support/minlp_text_model.h"

namespace zvtest {
namespace {

// Loads a parsed model into a context and evaluates its nonlinear rest on request. loadMinlpModel
// passes bounds, linear terms and constants directly, then has newParts collect the nonlinear
// functions and their sparsity patterns into a NonlinearParts that becomes the callbacks' user
// pointer. The callbacks must write their results in the order of those patterns, so newParts and
// the evaluation routines have to change together. minlpObjective and minlpViolation work on the
// model alone, without a context.
constexpr int kMaximiseGoal = 1;
constexpr int kDomainError = -502;  // the callback cannot evaluate at this point

// The nonlinear parts one callback serves, with their derivative patterns.
struct NonlinearParts {
  const MinlpModel *model = nullptr;
  bool objective = false;
  std::vector<int> rows;                  // rows with a nonlinear part
  std::vector<int> gradVars;              // objective gradient entries
  std::vector<int> jacRows, jacVars;      // Jacobian entries, row by row
  std::vector<int> hessRows, hessCols;    // Hessian entries (row <= column)
  // Maps a (row, column) pair to its position in hessRows and hessCols, so functions sharing a
  // variable pair add into one entry.
  std::map<std::pair<int, int>, size_t> hessIndex;
  MinlpEvalFault fault;  // may be empty

  // The routine's code after an evaluation that returned code.
  int outcome(int code, EvalRequest *req, EvalResult *res) const {
    // The fault hook runs only after success; a domain error is passed on unchanged.
    return code == 0 && fault ? fault(*req, *res) : code;
  }

  // Adds the upper-triangle pairs not yet present. An objective over variables {0,2} creates
  // (0,0), (0,2), (2,2) at positions 0 to 2; a row over {2,3} then reuses (2,2) and adds (2,3) and
  // (3,3) at 3 and 4.
  void addHessian(const MinlpFunction &f) {
    for (int a : f.nonlinearVars)
      for (int b : f.nonlinearVars)
        if (a <= b && hessIndex.emplace(std::make_pair(a, b), hessRows.size()).second) {
          hessRows.push_back(a);
          hessCols.push_back(b);
        }
  }
  // Adds scale times the Hessian of f's nonlinear part at x into hess.
  bool accumulateHessian(const MinlpFunction &f, const double *x, double scale, double *hess) const {
    // A zero weight skips the evaluation, so a function that contributes nothing cannot raise a
    // domain error here.
    if (scale == 0.0) return true;
    double v = 0.0;
    std::vector<double> g, h;
    if (!nonlinearSecondOrder(f, x, v, g, h)) return false;
    const size_t k = f.nonlinearVars.size();
    // Starting j at i visits the upper triangle. As nonlinearVars is sorted, the pair is always in
    // the row <= column order of hessIndex; at() would throw for a pair not registered by
    // addHessian.
    for (size_t i = 0; i < k; ++i)
      for (size_t j = i; j < k; ++j)
        hess[hessIndex.at({f.nonlinearVars[i], f.nonlinearVars[j]})] += scale * h[i * k + j];
    return true;
  }
};

NonlinearParts &partsOf(void *user) { return *static_cast<NonlinearParts *>(user); }

int values(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const NonlinearParts &p = partsOf(user);
  if (p.objective && !nonlinearValue(p.model->objective, req->x, *res->obj)) return kDomainError;
  // Results are indexed by k, the position among the nonlinear rows, not by the model's row
  // number.
  for (size_t k = 0; k < p.rows.size(); ++k)
    if (!nonlinearValue(p.model->rows[p.rows[k]].f, req->x, res->c[k])) return kDomainError;
  return 0;
}

int gradients(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const NonlinearParts &p = partsOf(user);
  double v = 0.0;
  std::vector<double> g, h;
  if (p.objective) {
    if (!nonlinearSecondOrder(p.model->objective, req->x, v, g, h)) return kDomainError;
    std::copy(g.begin(), g.end(), res->objGrad);
  }
  // A running cursor: each row writes its gradient right behind the previous one, matching the
  // order in which newParts fills jacRows and jacVars.
  double *jac = res->jac;
  for (int r : p.rows) {
    if (!nonlinearSecondOrder(p.model->rows[r].f, req->x, v, g, h)) return kDomainError;
    jac = std::copy(g.begin(), g.end(), jac);
  }
  return 0;
}

int hessian(ZV_context_ptr, EvalCallback *, EvalRequest *req, EvalResult *res, void *user) {
  const NonlinearParts &p = partsOf(user);
  const bool noObjective = req->evalType == EVALH_NO_F || req->evalType == EVALHV_NO_F;
  // The objective gets weight zero when the request excludes it or gives no sigma.
  const double sigma = noObjective || req->sigma == nullptr ? 0.0 : *req->sigma;
  // The sum is built in a local buffer because both the matrix and the product request need it,
  // and concurrent calls must not share it.
  std::vector<double> hess(p.hessRows.size(), 0.0);
  if (p.objective && !p.accumulateHessian(p.model->objective, req->x, sigma, hess.data())) return kDomainError;
  for (int r : p.rows) {
    // Unlike res->c, lambda is indexed by the model's row number.
    const double weight = req->lambda != nullptr ? req->lambda[r] : 0.0;
    if (!p.accumulateHessian(p.model->rows[r].f, req->x, weight, hess.data())) return kDomainError;
  }
  if (req->evalType == EVALH || req->evalType == EVALH_NO_F) {
    std::copy(hess.begin(), hess.end(), res->hess);
    return 0;
  }
  // Other request types get the Hessian times vec, as a dense vector over all n variables that has
  // to be zeroed before summing.
  const int n = p.model->n();
  std::fill(res->hessVec, res->hessVec + n, 0.0);
  for (size_t e = 0; e < hess.size(); ++e) {
    const int i = p.hessRows[e], j = p.hessCols[e];
    res->hessVec[i] += hess[e] * req->vec[j];
    // Only one triangle is stored, so an off-diagonal entry also acts mirrored. With entry (0,2) =
    // 5 and vec = (1,0,3), hessVec[0] gains 15 and hessVec[2] gains 5. A diagonal entry must count
    // once.
    if (i != j) res->hessVec[j] += hess[e] * req->vec[i];
  }
  return 0;
}

int evalValues(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *req, EvalResult *res, void *user) {
  return partsOf(user).outcome(values(zc, cb, req, res, user), req, res);
}

int evalGradients(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *req, EvalResult *res, void *user) {
  return partsOf(user).outcome(gradients(zc, cb, req, res, user), req, res);
}

int evalHessian(ZV_context_ptr zc, EvalCallback *cb, EvalRequest *req, EvalResult *res, void *user) {
  return partsOf(user).outcome(hessian(zc, cb, req, res, user), req, res);
}

// Stores a pointer to the model, not a copy. Rows are visited in ascending order, and linear ones
// are left out of the callback entirely.
std::shared_ptr<NonlinearParts> newParts(const MinlpModel &model) {
  auto p = std::make_shared<NonlinearParts>();
  p->model = &model;
  p->objective = !model.objective.isLinear();
  if (p->objective) {
    p->gradVars = model.objective.nonlinearVars;
    p->addHessian(model.objective);
  }
  for (int r = 0; r < model.m(); ++r) {
    const MinlpFunction &f = model.rows[r].f;
    if (f.isLinear()) continue;
    p->rows.push_back(r);
    for (int v : f.nonlinearVars) {
      p->jacRows.push_back(r);
      p->jacVars.push_back(v);
    }
    p->addHessian(f);
  }
  return p;
}

int vartype(MinlpVarType t) {
  if (t == MinlpVarType::Binary) return ZVL_VARTYPE_BINARY;
  return t == MinlpVarType::Integer ? ZVL_VARTYPE_INTEGER : ZVL_VARTYPE_CONTINUOUS;
}

// A magnitude of 1e20 or more counts as no bound.
bool finite(double bound) { return std::fabs(bound) < kMinlpInfinity; }

}  // namespace

// Linear terms and callback patterns use the model's own indices, so zc has to number the new
// variables and rows from 0 in the same order.
int loadMinlpModel(ZV_context *zc, const MinlpModel &model, std::shared_ptr<void> &callbackData,
                   MinlpEvalFault fault) {
  int rc = 0;
  // Keeps the first nonzero code; later ones cannot overwrite it.
  auto call = [&rc](int code) {
    if (rc == 0) rc = code;
    return rc == 0;
  };
  // Infinite bounds are the builders' defaults and are left unset.
  for (const MinlpVariable &v : model.vars) {
    int j = -1;
    if (!call(ZV_add_var(zc, &j)) || !call(ZV_set_var_type(zc, j, vartype(v.type))) ||
        (finite(v.lower) && !call(ZV_set_var_lobnd(zc, j, v.lower))) ||
        (finite(v.upper) && !call(ZV_set_var_upbnd(zc, j, v.upper))))
      return rc;
    if (v.hasStart && !call(ZV_set_var_primal_init_value(zc, j, v.start))) return rc;
  }
  for (const auto &term : model.objective.linear)
    if (!call(ZV_add_obj_linear_term(zc, term.first, term.second))) return rc;
  if (model.objective.constant != 0.0 && !call(ZV_add_obj_constant(zc, model.objective.constant))) return rc;
  if (model.maximize && !call(ZV_set_obj_goal(zc, kMaximiseGoal))) return rc;
  // For 2*x + 3 <= 10 the upper bound passed is 7. Finiteness is tested on the unshifted bound, so
  // the constant cannot make an open side look finite.
  for (const MinlpRow &row : model.rows) {
    int r = -1;
    // The row's constant moves into its bounds.
    if (!call(ZV_add_con(zc, &r)) || (finite(row.lower) && !call(ZV_set_con_lobnd(zc, r, row.lower - row.f.constant))) ||
        (finite(row.upper) && !call(ZV_set_con_upbnd(zc, r, row.upper - row.f.constant))))
      return rc;
    for (const auto &term : row.f.linear)
      if (!call(ZV_add_con_linear_term(zc, r, term.first, term.second))) return rc;
  }
  const std::shared_ptr<NonlinearParts> parts = newParts(model);
  // A fully linear model needs no callback: callbackData stays as it was and fault is not used.
  if (!parts->objective && parts->rows.empty()) return rc;
  parts->fault = std::move(fault);
  // The context receives just the raw pointer, so this shared owner is what keeps the parts alive
  // after the return.
  callbackData = parts;
  EvalCallback *cb = nullptr;
  const int nRows = static_cast<int>(parts->rows.size());
  if (!call(ZV_add_eval_callback(zc, parts->objective ? 1 : 0, nRows, nRows > 0 ? parts->rows.data() : nullptr,
                                 evalValues, &cb)) ||
      !call(ZV_set_cb_user_params(zc, cb, parts.get())))
    return rc;
  call(ZV_set_cb_grad(zc, cb, static_cast<int>(parts->gradVars.size()), parts->gradVars.data(),
                      static_cast<int64_t>(parts->jacRows.size()), parts->jacRows.data(), parts->jacVars.data(),
                      evalGradients));
  call(ZV_set_cb_hess(zc, cb, static_cast<int64_t>(parts->hessRows.size()), parts->hessRows.data(),
                      parts->hessCols.data(), evalHessian));
  return rc;
}

bool minlpObjective(const MinlpModel &model, const double *x, double &objective) {
  return functionValue(model.objective, x, objective);
}

// Returns the largest single violation in absolute terms, not a sum. Starting at 0 keeps slack
// from showing as a negative result.
double minlpViolation(const MinlpModel &model, const double *x) {
  double worst = 0.0;
  for (int j = 0; j < model.n(); ++j) {
    const MinlpVariable &v = model.vars[j];
    worst = std::max({worst, v.lower - x[j], x[j] - v.upper});
    // The distance to the nearest integer: 2.9 counts as 0.1.
    if (v.type != MinlpVarType::Continuous) worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
  }
  for (const MinlpRow &row : model.rows) {
    double c = 0.0;
    // A row that cannot be evaluated makes the point infinitely bad. The value c includes the
    // row's constant, so it is compared with the unshifted bounds.
    if (!functionValue(row.f, x, c)) return HUGE_VAL;
    worst = std::max({worst, row.lower - c, c - row.upper});
  }
  return worst;
}

}  // namespace zvtest
