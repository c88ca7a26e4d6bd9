#include "io/exp_cone_callbacks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <vector>

#include "context/model_instance.h"
#include "io/exp_cone_data.h"

namespace {

constexpr double kE = 2.718281828459045;
constexpr double kInf = DBL_MAX;
// Above this ratio the exponential is not evaluated.
constexpr double kMaxRatio = 705.0;

// One cone at the request's point: z = (z0, z1, z2), and for the dual cone
// the roles of z1 and z2 swapped in the ratio r = top / bottom.
struct ConeAt {
  double z0, z1, z2;
  bool dual;
  double bottom() const { return dual ? z2 : z1; }
  double ratio() const { return dual ? z1 / z2 : z2 / z1; }
  // A NaN ratio counts as regular, so NaN inputs give NaN outputs.
  bool regular() const { return bottom() != 0.0 && !(ratio() > kMaxRatio); }
};

ConeAt coneAt(const ExpConeData &cones, int32_t i, const double *x) {
  const int32_t s = cones.firstVars[i];
  return {x[s], x[s + 1], x[s + 2], cones.dualFlags[i] != 0};
}

// At an irregular point the value is the limit on the closed cone's
// boundary (z1 = 0, z2 <= 0 for EXP; z2 = 0, z1 >= 0 for EXP*) and INF,
// violated, everywhere else.
double coneValue(const ConeAt &z) {
  if (!z.regular()) {
    if (!z.dual) return z.z1 == 0.0 && z.z2 <= 0.0 ? -z.z0 : kInf;
    return z.z2 == 0.0 && z.z1 >= 0.0 ? -kE * z.z0 : kInf;
  }
  const double w = std::exp(z.ratio());
  return z.dual ? -z.z2 * w - kE * z.z0 : z.z1 * w - z.z0;
}

void coneGradient(const ConeAt &z, double *g) {
  if (!z.regular()) {
    g[0] = g[1] = g[2] = kInf;
    return;
  }
  const double r = z.ratio();
  const double w = std::exp(r);
  if (z.dual) {
    g[0] = -kE;
    g[1] = -w;
    g[2] = (r - 1.0) * w;
  } else {
    g[0] = -1.0;
    g[1] = (1.0 - r) * w;
    g[2] = w;
  }
}

// Entries (z1, z1), (z1, z2), (z2, z2) times the multiplier.
void coneHessian(const ConeAt &z, double lambda, double *h) {
  if (!z.regular()) {
    h[0] = h[1] = h[2] = kInf;
    return;
  }
  const double w = std::exp(z.ratio()) * lambda;
  if (z.dual) {
    h[0] = -(w / z.z2);
    h[1] = (z.z1 / (z.z2 * z.z2)) * w;
    h[2] = -(z.z1 * z.z1 / (z.z2 * z.z2 * z.z2)) * w;
  } else {
    h[0] = (z.z2 * z.z2 / (z.z1 * z.z1 * z.z1)) * w;
    h[1] = -(z.z2 / (z.z1 * z.z1)) * w;
    h[2] = (w / z.z1);
  }
}

// The cone record of the context called, or NULL after the routine's
// message when the request type is not served (or there is no record).
const ExpConeData *conesFor(ZV_context_ptr zc, const EvalRequest *request, const char *routine, int type1,
                            int type2) {
  if (request->evalType != type1 && request->evalType != type2) {
    std::printf("*** %s incorrectly called with eval type %d\n", routine, request->evalType);
    return nullptr;
  }
  const ExpConeData *cones = zc->model != nullptr ? zc->model->cbfExpCones : nullptr;
  if (cones == nullptr) std::printf("*** %s called on a model without exponential cones\n", routine);
  return cones;
}

}  // namespace

int expCallbackEvalFC(ZV_context_ptr zc, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const ExpConeData *cones = conesFor(zc, request, "expCallbackEvalFC", EVALFC, EVALFC);
  if (cones == nullptr) return -1;
  for (int32_t i = 0; i < cones->count; ++i) result->c[i] = coneValue(coneAt(*cones, i, request->x));
  return 0;
}

int expCallbackEvalGA(ZV_context_ptr zc, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const ExpConeData *cones = conesFor(zc, request, "expCallbackEvalGA", EVALGA, EVALGA);
  if (cones == nullptr) return -1;
  for (int32_t i = 0; i < cones->count; ++i) coneGradient(coneAt(*cones, i, request->x), result->jac + 3 * i);
  return 0;
}

int expCallbackEvalH(ZV_context_ptr zc, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const ExpConeData *cones = conesFor(zc, request, "expCallbackEvalH", EVALH, EVALH_NO_F);
  if (cones == nullptr) return -1;
  for (int32_t i = 0; i < cones->count; ++i) {
    coneHessian(coneAt(*cones, i, request->x), request->lambda[cones->cons[i]], result->hess + 3 * i);
  }
  return 0;
}

int registerExpConeCallback(ZV_context *zc, const ExpConeData &cones) {
  const int g = cones.count;
  const size_t entries = 3 * static_cast<size_t>(g);
  std::vector<int> jacCons(entries), jacVars(entries), hessVars1(entries), hessVars2(entries);
  for (int i = 0; i < g; ++i) {
    const int s = cones.firstVars[i];
    const size_t e = 3 * static_cast<size_t>(i);
    for (int k = 0; k < 3; ++k) {
      jacCons[e + k] = cones.cons[i];
      jacVars[e + k] = s + k;
    }
    const int pairs[3][2] = {{s + 1, s + 1}, {s + 1, s + 2}, {s + 2, s + 2}};
    for (int k = 0; k < 3; ++k) {
      hessVars1[e + k] = pairs[k][0];
      hessVars2[e + k] = pairs[k][1];
    }
  }
  EvalCallback *cb = nullptr;
  if (int rc = ZV_add_eval_callback(zc, 0, g, cones.cons, expCallbackEvalFC, &cb)) return rc;
  const auto n = static_cast<int64_t>(entries);
  if (int rc = ZV_set_cb_grad(zc, cb, 0, nullptr, n, jacCons.data(), jacVars.data(), expCallbackEvalGA)) return rc;
  return ZV_set_cb_hess(zc, cb, n, hessVars1.data(), hessVars2.data(), expCallbackEvalH);
}
