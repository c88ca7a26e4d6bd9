/*
 * Provides a smooth model whose values and derivatives are known in closed form, for comparison
 * with finite differences. SmoothModel::build registers smoothRoutine with the host settings,
 * bound() may then add bounds, and finish() finalises the model and fills the bound and gradient
 * kinds. During evaluations the routine consults SmoothHost to record points, fail at chosen ones
 * or falsify results.
 */
#include "findiff_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "support/model_builders.h"

namespace fdtest {

double smoothF(const double *x, int n) {
  // For n = 1 this product is x0 squared, and the derivative routines have to reproduce that case
  // too.
  double f = x[0] * x[n - 1];
  for (int i = 0; i < n; ++i) f += std::exp(0.1 * (i + 1) * x[i]);
  return f;
}

void smoothGrad(const double *x, int n, double *g) {
  for (int i = 0; i < n; ++i) g[i] = 0.1 * (i + 1) * std::exp(0.1 * (i + 1) * x[i]);
  // The product's share is added after the loop, which assigns. For n = 1 both lines hit g[0] and
  // give 2 x0, the derivative of x0 squared.
  g[0] += x[n - 1];
  g[n - 1] += x[0];
}

// jac must have room for 2 n values even when the model has fewer constraints. For n = 1 the
// second row stays zero.
void smoothJac(const double *x, int n, double *jac) {
  for (int i = 0; i < n; ++i) {
    jac[i] = std::cos(x[i]);
    jac[n + i] = 0.0;
  }
  if (n >= 2) {
    jac[n] = 2.0 * x[0] * x[1];
    jac[n + 1] = x[0] * x[0];
  }
}

int smoothRoutine(ZV_context_ptr, EvalCallback *cb, EvalRequest *rq, EvalResult *rs, void *userParams) {
  auto *host = static_cast<SmoothHost *>(userParams);
  const int n = host->n;
  const double *x = rq->x;
  if (host->record) {
    // The lock keeps the list intact when evaluations run on several threads. Recording comes
    // before codeAt, so points that fail are listed as well.
    const std::lock_guard<std::mutex> guard(host->lock);
    host->points.emplace_back(x, x + n);
  }
  if (host->codeAt) {
    // A nonzero code returns before any result is written.
    if (const int code = host->codeAt(x)) return code;
  }
  const int m = cb->nC;
  switch (rq->evalType) {
    case EVALFC: {
      double f = smoothF(x, n);
      if (host->objectiveAt) f = host->objectiveAt(x, f);
      *rs->obj = f;
      if (m > 0) {
        rs->c[0] = 0.0;
        for (int i = 0; i < n; ++i) rs->c[0] += std::sin(x[i]);
      }
      if (m > 1) rs->c[1] = x[0] * x[0] * x[1];
      return 0;
    }
    case EVALGA: {
      smoothGrad(x, n, rs->objGrad);
      // A negative wrongVar switches the error off; an empty wrongAt applies it at every point.
      if (host->wrongVar >= 0 && (!host->wrongAt || host->wrongAt(x))) rs->objGrad[host->wrongVar] += host->wrongBy;
      std::vector<double> jac(2 * n);
      smoothJac(x, n, jac.data());
      // Copies the first m rows of the two computed, so models with 0, 1 or 2 constraints share
      // the same code.
      for (int k = 0; k < m * n; ++k) rs->jac[k] = jac[k];
      return 0;
    }
    default: {  // sigma f'' + lambda0 c0'' + lambda1 c1'': upper triangle by rows, or times vec
      const double s = *rq->sigma;
      const double l0 = m > 0 ? rq->lambda[0] : 0.0;
      const double l1 = m > 1 ? rq->lambda[1] : 0.0;
      std::vector<double> h(n * n, 0.0);
      for (int i = 0; i < n; ++i) {
        h[i * n + i] = s * 0.01 * (i + 1) * (i + 1) * std::exp(0.1 * (i + 1) * x[i]) - l0 * std::sin(x[i]);
      }
      // The mixed derivative of x0 x(n-1) goes into both triangles, since the product with vec
      // below needs the full matrix. For n = 1 both lines add to h[0], giving the 2 sigma of x0
      // squared.
      h[n - 1] += s;
      h[(n - 1) * n] += s;
      if (n >= 2) {
        h[0] += l1 * 2.0 * x[1];
        h[1] += l1 * 2.0 * x[0];
        h[n] += l1 * 2.0 * x[0];
      }
      h[0] += host->hessWrongBy;
      if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
        for (int i = 0; i < n; ++i) {
          rs->hessVec[i] = 0.0;
          for (int j = 0; j < n; ++j) rs->hessVec[i] += h[i * n + j] * rq->vec[j];
        }
        return 0;
      }
      int k = 0;
      // This order must match the pairs registered in build(): for n = 3 it is (0,0), (0,1),
      // (0,2), (1,1), (1,2), (2,2).
      for (int i = 0; i < n; ++i) {
        for (int j = i; j < n; ++j) rs->hess[k++] = h[i * n + j];
      }
      return 0;
    }
  }
}

void SmoothModel::build(int count, int gradopt, bool withConstraints) {
  n = count;
  host.n = count;
  ZV_context *z = ctx();
  ASSERT_EQ(ZV_add_vars(z, n, nullptr), 0);
  // The second constraint uses x1, so a model with one variable gets just the first.
  const int m = withConstraints ? (n >= 2 ? 2 : 1) : 0;
  if (m > 0) {
    ASSERT_EQ(ZV_add_cons(z, m, nullptr), 0);
  }
  std::vector<int> cons{0, 1};
  ASSERT_EQ(ZV_add_eval_callback(z, 1, m, cons.data(), smoothRoutine, &cb), 0);
  ASSERT_EQ(ZV_set_cb_user_params(z, cb, &host), 0);
  const bool exact = gradopt == ZV_GRADOPT_EXACT;
  // The counts -1 and -2 with null index arrays ask for dense patterns, which fits the row-by-row
  // Jacobian of smoothRoutine. Without the exact option no gradient routine is passed.
  ASSERT_EQ(ZV_set_cb_grad(z, cb, -1, nullptr, m > 0 ? -2 : 0, nullptr, nullptr, exact ? smoothRoutine : nullptr), 0);
  if (exact) {
    std::vector<int> rows;
    std::vector<int> cols;
    for (int i = 0; i < n; ++i) {
      for (int j = i; j < n; ++j) {
        rows.push_back(i);
        cols.push_back(j);
      }
    }
    ASSERT_EQ(ZV_set_cb_hess(z, cb, static_cast<int>(rows.size()), rows.data(), cols.data(), smoothRoutine), 0);
  }
  ASSERT_EQ(ZV_set_cb_gradopt(z, cb, gradopt), 0);
}

void SmoothModel::bound(int j, double lo, double up) {
  ASSERT_EQ(ZV_set_var_lobnds(ctx(), 1, &j, &lo), 0);
  ASSERT_EQ(ZV_set_var_upbnds(ctx(), 1, &j, &up), 0);
}

// Bounds must be set before this call, because the kinds and copies made here do not follow later
// changes.
void SmoothModel::finish() {
  zvtest::finalizeAsSolve(ctx());
  prepareAsSolve(ctx());
}

double SmoothModel::jacAt(int con, int var) const {
  ZV_context *z = ctx();
  for (int64_t k = 0; k < z->app_nnzJ; ++k) {
    if (z->app_jacIndexCons[k] == con && z->app_jacIndexVars[k] == var) return z->app_jac[k];
  }
  // A missing entry fails the test but still returns 0, so the caller runs on.
  ADD_FAILURE() << "no Jacobian entry (" << con << ", " << var << ")";
  return 0.0;
}

void prepareAsSolve(ZV_context *zc) {
  const int n = zc->app_n;
  const double big = zc->options.bndrange;
  allocInts(zc, &zc->app_xBoundKind, static_cast<uint64_t>(n) + 1);
  allocDoubles(zc, &zc->app_xLoOrig, static_cast<uint64_t>(n) + 1);
  allocDoubles(zc, &zc->app_xUpOrig, static_cast<uint64_t>(n) + 1);
  for (int j = 0; j < n; ++j) {
    const double lo = zc->app_xLoBnds[j];
    const double up = zc->app_xUpBnds[j];
    const bool hasLo = lo > -big;
    const bool hasUp = up < big;
    // Kinds are 0 free, 1 lower bound, 2 upper bound, 3 both and 4 fixed. Bounds 0 and 5 within
    // the range give 3; 2 and 2 give 4.
    zc->app_xBoundKind[j] = hasLo && hasUp ? (lo == up ? 4 : 3) : hasLo ? 1 : hasUp ? 2 : 0;
    zc->app_xLoOrig[j] = lo;
    zc->app_xUpOrig[j] = up;
  }
  ModelInstance *model = zc->model;
  model->fdGradientKinds = 0;
  model->anyExactGradient = model->nCallbacks == 0 ? 1 : 0;
  for (int k = 0; k < model->nCallbacks; ++k) {
    const int g = model->callbacks[k]->gradopt;
    // The kinds are bits, so forward and central callbacks together give 3. The user difference
    // options count as exact gradients instead.
    if (g == ZV_GRADOPT_FORWARD) model->fdGradientKinds |= 1;
    if (g == ZV_GRADOPT_CENTRAL) model->fdGradientKinds |= 2;
    if (g == ZV_GRADOPT_EXACT || g == ZV_GRADOPT_USER_FORWARD || g == ZV_GRADOPT_USER_CENTRAL) {
      model->anyExactGradient = 1;
    }
  }
}

}  // namespace fdtest
