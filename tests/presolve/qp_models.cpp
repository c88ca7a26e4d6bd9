/*
 * Feeds a term-by-term model to the solver and judges the answer without the solver's help.
 * Building and solving pass one return code along, so the first failure skips the remaining model
 * and solve calls and reaches the caller. The first-order check recomputes row activities and the
 * gradient of the Lagrangian from the model's own terms, then tests sides, multiplier signs and
 * stationarity. Multipliers are indexed rows first, then variable bounds.
 */
#include "presolve/qp_models.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace presolvetest {
namespace {

using V = std::vector<double>;

// The format must take one string and then two doubles; text beyond 159 characters is cut off.
std::string describe(const char *format, const std::string &what, double a, double b) {
  char text[160];
  std::snprintf(text, sizeof text, format, what.c_str(), a, b);
  return text;
}

}  // namespace

// Variables and rows are added before the terms, which refer to them by index.
int buildQpModel(ZV_context_ptr zc, const QpModel &model) {
  const int n = static_cast<int>(model.c.size()), m = static_cast<int>(model.cLo.size());
  int rc = ZV_add_vars(zc, n, nullptr);
  if (rc == 0) rc = ZV_set_var_lobnds_all(zc, model.xLo.data());
  if (rc == 0) rc = ZV_set_var_upbnds_all(zc, model.xUp.data());
  if (rc == 0 && m > 0) rc = ZV_add_cons(zc, m, nullptr);
  if (rc == 0 && m > 0) rc = ZV_set_con_lobnds_all(zc, model.cLo.data());
  if (rc == 0 && m > 0) rc = ZV_set_con_upbnds_all(zc, model.cUp.data());
  for (const Term &t : model.terms) {
    if (rc == 0) rc = ZV_add_con_linear_term(zc, t.row, t.var, t.coef);
  }
  for (int j = 0; j < n; ++j) {
    if (rc == 0 && model.c[j] != 0.0) rc = ZV_add_obj_linear_term(zc, j, model.c[j]);
  }
  for (const Product &p : model.products) {
    if (rc != 0) break;
    rc = p.row < 0 ? ZV_add_obj_quadratic_term(zc, p.i, p.j, p.coef)
                   : ZV_add_con_quadratic_term(zc, p.row, p.i, p.j, p.coef);
  }
  for (const auto &[a, b] : model.pairs) {
    if (rc == 0) rc = ZV_add_compcon(zc, ZV_CCTYPE_VAR, a, b, nullptr);
  }
  for (int j : model.honoured) {
    if (rc == 0) rc = ZV_set_var_honorbnd(zc, j, 1);
  }
  if (rc == 0) rc = ZV_set_obj_goal(zc, model.goal);
  return rc;
}

QpSolution solveQpModel(const QpModel &model, const std::vector<std::pair<const char *, int>> &params) {
  QpSolution s;
  ZV_context_ptr zc = nullptr;
  if ((s.rc = ZV_new(&zc)) != 0) return s;
  s.rc = buildQpModel(zc, model);
  // Set before the caller's parameters, so a caller can still turn output on by passing outlev.
  if (s.rc == 0) s.rc = ZV_set_int_param_by_name(zc, "outlev", 0);
  for (const auto &[name, value] : params) {
    if (s.rc == 0) s.rc = ZV_set_int_param_by_name(zc, name, value);
  }
  if (s.rc == 0) s.rc = ZV_solve(zc);
  if (s.rc == 0) {
    // Sized only after a successful solve; on failure x and lambda stay empty, so check rc before
    // indexing them.
    s.x.assign(model.c.size(), 0.0);
    s.lambda.assign(model.c.size() + model.cLo.size(), 0.0);
    int status = 0;
    s.rc = ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data());
  }
  ZV_free(&zc);
  return s;
}

std::vector<std::string> firstOrderViolations(const QpModel &model, const V &x, const V &lambda, double feasTol,
                                              double tol) {
  std::vector<std::string> out;
  const size_t n = model.c.size(), m = model.cLo.size();
  V r = model.c, activity(m, 0.0);
  for (const Term &t : model.terms) {
    r[t.var] += t.coef * lambda[t.row];
    activity[t.row] += t.coef * x[t.var];
  }
  for (const Product &p : model.products) {
    const double weight = p.row < 0 ? 1.0 : lambda[p.row];
    // For a square, i equals j and both lines add to the same entry, which gives the factor 2:
    // coef 2 at x = 3 adds 6 + 6 = 12, the derivative of 2 x^2.
    r[p.i] += weight * p.coef * x[p.j];
    r[p.j] += weight * p.coef * x[p.i];
    if (p.row >= 0) activity[p.row] += p.coef * x[p.i] * x[p.j];
  }
  const double sigma = model.goal == 0 ? 1.0 : -1.0;
  auto checkSide = [&](const std::string &what, double v, double value, double lo, double up) {
    const double scaledTol = tol * std::max(1.0, std::fabs(value));
    const double scaledFeasTol = feasTol * std::max(1.0, std::fabs(value));
    if (value < lo - scaledFeasTol) out.push_back(describe("%s = %g is below its lower side %g", what, value, lo));
    if (value > up + scaledFeasTol) out.push_back(describe("%s = %g is above its upper side %g", what, value, up));
    const double w = sigma * v;
    // After the sign change, a negative w belongs to the lower side for either goal. With w = -2,
    // value 1.5, lo 1 and tol 1e-5 the product is 1, far above 3e-5, so it is reported. An absent
    // side at -DBL_MAX is hugely distant, so a multiplier on it is reported too.
    if (w < -tol && -w * (value - lo) > scaledTol * std::max(1.0, -w)) {
      out.push_back(describe("%s has a lower-side multiplier %g at %g", what, v, value));
    }
    if (w > tol && w * (up - value) > scaledTol * std::max(1.0, w)) {
      out.push_back(describe("%s has an upper-side multiplier %g at %g", what, v, value));
    }
  };
  for (size_t i = 0; i < m; ++i) {
    checkSide("c" + std::to_string(i), lambda[i], activity[i], model.cLo[i], model.cUp[i]);
  }
  for (size_t j = 0; j < n; ++j) r[j] += lambda[m + j];
  // A pair (a, b) adds nu grad(x_a x_b) with nu >= 0; the larger side gives nu.
  for (const auto &[a, b] : model.pairs) {
    const double xa = x[a], xb = x[b];
    double nu = 0.0;
    // Chosen to cancel r[b], so the bound multipliers must already be in r. With sigma 1, xa = 2,
    // xb = 0 and r[b] = -6, nu is 3 and r[b] becomes 0. A negative nu is clamped to 0 below, which
    // leaves the residual to be reported.
    if (xa > xb && xa > DBL_EPSILON) nu = -sigma * r[b] / xa;
    if (xb > xa && xb > DBL_EPSILON) nu = -sigma * r[a] / xb;
    nu = std::max(nu, 0.0);
    r[a] += sigma * nu * xb;
    r[b] += sigma * nu * xa;
  }
  for (size_t j = 0; j < n; ++j) {
    const std::string name = "x" + std::to_string(j);
    // Unlike the side checks, this compares with tol unscaled, so the caller has to fit tol to the
    // size of the costs and multipliers.
    if (std::fabs(r[j]) > tol) out.push_back(describe("stationarity of %s: residual %g (tolerance %g)", name, r[j], tol));
    checkSide(name, lambda[m + j], x[j], model.xLo[j], model.xUp[j]);
  }
  return out;
}

}  // namespace presolvetest
