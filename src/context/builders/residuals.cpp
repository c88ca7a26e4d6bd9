// Residuals of a least-squares model and their constant terms.
#include <climits>
#include <cmath>

#include "context/builders/item_shapes.h"
#include "context/model_growth.h"
#include "context/model_instance.h"
#include "zorvan.h"

namespace {

// Residuals are created before the first solve only.
int addRsds(ZV_context *zc, int nR, int *indexRsds) {
  const ApiCall call{zc, "ZV_add_rsds"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::NotAfterSolve)) return rc;
  ModelInstance *model = zc->model;
  // A count of 0 still sets rsdsAdded, then returns without growing anything.
  if (nR == 0) {
    model->rsdsAdded = 1;
    return 0;
  }
  // Subtracting from INT_MAX keeps the test itself from overflowing: with 2147483000 residuals
  // present, 647 more are accepted and 648 are refused.
  if (nR < 0 || nR > INT_MAX - model->nRsds) return call.error(-526, "ERROR: ZV_add_rsds given a bad problem size.\n");
  return call.lockedGrowth([&] {
    const int32_t oldN = zc->rsd_n;
    const int64_t newN = int64_t{oldN} + nR;
    ModelGrowth g(zc);
    // rsd_r only gets room. The two arrays below also get starting values: 0.0 for the constant,
    // so that later additions start from zero, and -1 for the type.
    g.grow(&zc->rsd_r, oldN, newN);
    g.extend(&zc->rsd_constants, oldN, newN, 0.0);
    g.extend(&zc->rsd_type, oldN, newN, -1);
    g.commit();
    model->rsdsAdded = 1;
    // The counts rise only after the arrays have room, so an index below rsd_n has storage behind
    // it.
    model->nRsds += nR;
    zc->rsd_n = model->nRsds;
    // The index array is optional. With 5 residuals present and nR of 3 it receives 5, 6 and 7.
    if (indexRsds != nullptr) {
      for (int k = 0; k < nR; ++k) indexRsds[k] = oldN + k;
    }
    return 0;
  });
}

// Constants add up; there is no call that deletes or replaces one.
const SetterFamily kAddConstants{"ZV_add_rsd_constants_all", "ZV_add_rsd_constants", Items::Rsds, SolveGuard::None,
                                 "constants"};

// Here i is the residual and k its place in the caller's list, which only the error report needs.
// Adding 1.5 and later 2.0 to a new residual leaves 3.5.
int addConstantOp(const ApiCall &call, int i, int k, double value) {
  if (!std::isfinite(value)) return call.undefinedConstant(Items::Rsds, k, i);
  call.zc->rsd_constants[i] += value;
  return 0;
}

int addConstants(ZV_context *zc, int nR, const int *indexRsds, const double *constants) {
  return setItems(kAddConstants, zc, nR, indexRsds, constants, addConstantOp);
}

}  // namespace

extern "C" {

ZV_API int ZV_add_rsds(ZV_context_ptr zc, const int nR, int *indexRsds) { return addRsds(zc, nR, indexRsds); }
ZV_API int ZV_add_rsd(ZV_context_ptr zc, int *indexRsd) { return addRsds(zc, 1, indexRsd); }

ZV_API int ZV_add_rsd_constants_all(ZV_context_ptr zc, const double *constants) {
  return setAllItems(kAddConstants, zc, [&](int n, const int *idx) { return addConstants(zc, n, idx, constants); });
}
ZV_API int ZV_add_rsd_constants(ZV_context_ptr zc, const int nR, const int *indexRsds, const double *constants) {
  return addConstants(zc, nR, indexRsds, constants);
}
ZV_API int ZV_add_rsd_constant(ZV_context_ptr zc, const int indexRsd, const double constant) {
  return setItem(kAddConstants, zc, indexRsd, constant, addConstantOp);
}

ZV_API int ZV_get_number_rsds(ZV_context_ptr zc, int *nR) {
  if (checkContextPointer(zc, 0, "ZV_get_number_rsds") != 0) return -516;
  // The context is checked before this call object uses it, and nR before it is written through.
  if (int rc = ApiCall{zc, "ZV_get_number_rsds", CallKind::Query}.notNull(nR, "nR")) return rc;
  *nR = zc->rsd_n;
  return 0;
}

}  // extern "C"
