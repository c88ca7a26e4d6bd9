// Which Hessian the last solve stores, read by the Hessian getters of both
// families.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "zorvan_params.h"

// Which Hessian the last solve stores: none, the application Hessian (exact
// or Gauss-Newton) or the presolved quasi-Newton one. The count getter and
// the values getter both read it, so the count always fits the values.
enum class HessianStore { None, Application, Presolved };

inline HessianStore storedHessian(const ZV_context *zc) {
  const int h = zc->resolvedHessopt;
  if (h == ZV_HESSOPT_PRODUCT_FINDIFF || h == ZV_HESSOPT_PRODUCT || h == ZV_HESSOPT_LBFGS) return HessianStore::None;
  if (h == 7 && zc->gnByProducts != 0) return HessianStore::None;
  if (h == ZV_HESSOPT_BFGS || h == ZV_HESSOPT_SR1) {
    return zc->options.presolve != 0 ? HessianStore::None : HessianStore::Presolved;
  }
  return HessianStore::Application;
}

inline int64_t storedHessianCount(const ZV_context *zc) {
  switch (storedHessian(zc)) {
    case HessianStore::Application: return zc->app_nnzH;
    case HessianStore::Presolved: return zc->pre_hess != nullptr ? zc->pre_nnzH : 0;
    case HessianStore::None: break;
  }
  return 0;
}

