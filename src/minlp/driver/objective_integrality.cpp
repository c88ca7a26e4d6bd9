// Whether the objective takes integer values at every integer point: a
// constant, linear or quadratic objective whose constant and coefficients
// are integers and whose terms involve integer variables only.
#include <cmath>
#include <cstdint>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

namespace {

constexpr std::int32_t kConstantObjective = -1;
constexpr std::int32_t kLinearObjective = 1;
constexpr std::int32_t kQuadraticObjective = 2;

// Rounded half away from zero; a NaN is never integral.
bool is_integral_value(double value) { return value == std::round(value); }

bool is_integer_variable(const ZV_context *zc, std::int32_t j) {
  return zc->app_xType != nullptr && is_integer_type(zc->app_xType[j]);
}

bool linear_terms_integral(const ZV_context *zc, const LinearStore *store) {
  if (store == nullptr) return true;
  for (std::int64_t k = 0; k < store->nObjTerms; ++k) {
    if (!is_integer_variable(zc, store->objVars[k]) || !is_integral_value(store->objCoefs[k])) return false;
  }
  return true;
}

// Stored coefficients of a square are twice the host's (the Hessian's
// diagonal), so they are halved first.
bool quadratic_terms_integral(const ZV_context *zc, const QuadraticStore *store) {
  if (store == nullptr || store->objRange == nullptr || store->coefs == nullptr) return true;
  for (std::int64_t k = store->objRange[0]; k < store->objRange[1]; ++k) {
    const std::int32_t a = store->vars1[k];
    const std::int32_t b = store->vars2[k];
    if (!is_integer_variable(zc, a) || !is_integer_variable(zc, b)) return false;
    if (!is_integral_value(a == b ? store->coefs[k] / 2.0 : store->coefs[k])) return false;
  }
  return true;
}

}  // namespace

bool is_objective_integral(ZV_context *zc) {
  if (zc->objType != kConstantObjective && zc->objType != kLinearObjective && zc->objType != kQuadraticObjective)
    return false;
  const ModelInstance *model = zc->model;
  if (model == nullptr) return false;
  if (model->cste != nullptr && !is_integral_value(*model->cste)) return false;
  return linear_terms_integral(zc, model->linear) && quadratic_terms_integral(zc, model->quadratic);
}

}  // namespace zorvan
