// Hessian-vector products of the active-set method by the resolved hessopt:
// the stored (exact or dense quasi-Newton) matrix, differences of Lagrangian
// gradients, the host's product, the compact L-BFGS matrix or the
// Gauss-Newton J^T J. Outcome 0, or 1 when an evaluation failed or a value
// was not finite (-502, solve state 5). A failed difference gradient in a
// crossover first takes the crossover exit.
#include <algorithm>
#include <cmath>

#include "activeset/active_set_derivatives.h"
#include "activeset/final_multipliers.h"
#include "activeset/quasinewton/lbfgs.h"
#include "activeset/presolved_evaluation.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_hv.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

// Differences the Lagrangian gradient g - J^T lambda between x and a point displaced along v, with
// the multipliers held fixed, and divides by fdEpsilon. The old parts come from as.gradient and
// rowJacValues, so both must belong to x. pre_x, pre_objGrad and pre_jac serve the displaced point
// and are not put back here.
int finiteDifferenceProduct(ZV_context *zc, ActiveSetState &as, int32_t n, const double *x,
                            const double *rowMult, const double *v, double *out) {
  zc->solveState = EVALGA;
  if (zc->pre_isLinear != 0) {
    std::fill(out, out + n, 0.0);
    return 0;
  }
  finDiffHvPoint(zc, n, x, v, zc->pre_x, &as.fdEpsilon);
  if (evaluateGradientsAtPresolvedPoint(zc) == 0) {
    // A crossover whose derivatives fail gives up with the interior-point result.
    if (zc->crossoverMode != 0) {
      crossoverExit(zc, as);
      zc->solveState = SOLVE_STATE_DONE;
    }
    return 1;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double g = zc->pre_objGrad[i];
    if (!std::isfinite(g)) {
      undefinedDerivative(zc, "ERROR: Objective gradient element objGrad[%lld] undefined at perturbed point.\n", i);
      return 1;
    }
    out[i] = g - as.gradient[i];
  }
  const OneSidedRowForm &rows = as.rows;
  const WorkArray<int32_t> fill(zc, n);
  int64_t bad = -1;
  forEachOneSidedEntry(zc, rows, fill.data(), [&](int64_t k, int32_t j, int64_t pos, int32_t row, double sign) {
    const double value = zc->pre_jac[k];
    if (!std::isfinite(value)) {
      // Returning here leaves only the lambda, so the first bad index is remembered and the error
      // raised after the loop.
      if (bad < 0) bad = k;
      return;
    }
    // Only the change of the entry enters. With sign -1, a new value of 2.5, a stored one-sided
    // value of -2 and multiplier 4, the change is -0.5 and out[j] grows by 2.
    out[j] -= (sign * value - rows.rowJacValues[pos]) * rowMult[row];
  });
  if (bad >= 0) {
    undefinedDerivative(zc, "ERROR: Jacobian element jac[%lld] undefined at perturbed point.\n", bad);
    return 1;
  }
  for (int32_t i = 0; i < n; ++i) out[i] /= as.fdEpsilon;
  zc->returnCode = 0;
  return 0;
}

int hostProduct(ZV_context *zc, int evalType, int32_t n, const double *x, const double *v, double *out) {
  zc->solveState = EVALHV;
  // pre_hvVector carries v in and the product out, so v has to be written again before each call.
  std::copy(v, v + n, zc->pre_hvVector);
  std::copy(x, x + n, zc->pre_x);
  const int ok = evaluateHessianAtPresolvedPoint(zc, evalType);
  int failed = ok == 1 ? 0 : 1;
  if (ok == 1) {
    for (int32_t i = 0; i < zc->app_n; ++i) {
      if (std::isfinite(zc->app_hessVec[i])) continue;
      undefinedDerivative(zc, "ERROR: Hessian-vector element Hv[%lld] undefined at current point.\n", i);
      failed = 1;
      break;
    }
  }
  std::copy(zc->pre_hvVector, zc->pre_hvVector + n, out);
  return failed;
}

// J^T (J v) with the presolved residual Jacobian; false without it.
bool gaussNewtonProduct(ZV_context *zc, int32_t n, const double *v, double *out) {
  // out is untouched on this path, and hessianVectorProduct falls back to the stored matrix.
  if (zc->pre_rsdJacRowStart == nullptr || zc->pre_rsdJac == nullptr) return false;
  const int32_t nr = zc->pre_rsd_n;
  const WorkArray<double> t(zc, nr);
  csrMatVec(zc, 0, 1, n, nr, zc->pre_rsd_nnzJ, nullptr, zc->pre_rsdJac, zc->pre_rsdJacRowStart,
            zc->pre_rsdJacIndexVars, v, t.data());
  csrMatTransVec(zc, 0, 1, n, nr, zc->pre_rsd_nnzJ, nullptr, zc->pre_rsdJac, zc->pre_rsdJacRowStart,
                 zc->pre_rsdJacIndexVars, t.data(), out);
  return true;
}

}  // namespace

// A view of the presolved arrays with nothing copied: it sees in-place changes to pre_hess but
// goes stale when an array is reallocated.
StoredHessian presolvedHessian(const ZV_context *zc) {
  return StoredHessian{zc->pre_nnzH, zc->pre_hess, zc->pre_hessIndexVars1, zc->pre_hessRowStart,
                       zc->pre_hessIndexVars2, zc->pre_hessIndexVars2_64};
}

void sparseHessianTimesVector(ZV_context *zc, const OneSidedRowForm &rows, int32_t n, const StoredHessian &h,
                              const double *rowMult, const double *v, double *out) {
  // Null row starts mean coordinate storage, with first and second as the index pair of each
  // entry; otherwise the matrix is in compressed rows and first is not read.
  if (h.rowStarts == nullptr) {
    cooSymMatVec(zc, 0, n, h.nnz, h.values, h.first, h.second, v, out);
  } else if (zc->options.blasoption == ZV_BLASOPTION_INTEL && h.second64 != nullptr) {
    void *handle = nullptr;
    csrSymMatVec_64(zc, 0, 1, n, &handle, h.values, h.rowStarts, h.second64, v, out);
  } else {
    csrSymMatVec(zc, 0, n, h.values, h.rowStarts, h.second, v, out);
  }
  const int hessopt = zc->resolvedHessopt;
  if (rows.hasCompCons == 0 || (hessopt != ZV_HESSOPT_EXACT && hessopt != HESSOPT_GAUSS_NEWTON)) return;
  // The complementarity rows are the last numCompCons rows. Each adds its multiplier at (a, b) and
  // (b, a), as a product of two variables does in a Hessian: mu = 2 and v[b] = 5 add 10 to out[a].
  // v and out must not overlap, as out[a] is written before v[a] is read.
  const int32_t first = rows.nRows - rows.numCompCons;
  for (int32_t i = 0; i < rows.numCompCons; ++i) {
    const int32_t a = rows.compConsVar1[i], b = rows.compConsVar2[i];
    const double mu = rowMult[first + i];
    out[a] += mu * v[b];
    out[b] += mu * v[a];
  }
}

// Which arguments count depends on hessopt: x matters to the difference and host products, h to
// the stored forms and the Gauss-Newton fallback. hostProduct takes no rowMult, so its multipliers
// must already be in pre_l. Only the difference and host products can return 1.
int hessianVectorProduct(ZV_context *zc, ActiveSetState &as, int evalType, int32_t n, const StoredHessian &h,
                         const double *x, const double *rowMult, const double *v, double *out) {
  switch (zc->resolvedHessopt) {
    case ZV_HESSOPT_EXACT:
    case ZV_HESSOPT_BFGS:
    case ZV_HESSOPT_SR1:
      sparseHessianTimesVector(zc, as.rows, n, h, rowMult, v, out);
      return 0;
    case ZV_HESSOPT_PRODUCT_FINDIFF:
      return finiteDifferenceProduct(zc, as, n, x, rowMult, v, out);
    case ZV_HESSOPT_PRODUCT:
      return hostProduct(zc, evalType, n, x, v, out);
    case ZV_HESSOPT_LBFGS:
      // Without a store the approximation is the identity.
      if (zc->lbfgsMemory == nullptr) {
        std::copy(v, v + n, out);
      } else {
        lbfgsHessVecProduct(zc, *zc->lbfgsMemory, n, v, out);
      }
      return 0;
    case HESSOPT_GAUSS_NEWTON:
      if (!gaussNewtonProduct(zc, n, v, out)) sparseHessianTimesVector(zc, as.rows, n, h, rowMult, v, out);
      return 0;
    default:
      return 0;
  }
}

// The gradient at v of g'v + v'Hv/2. The product is written to out first, so g must not share
// storage with out; after a return of 1, out holds no usable gradient.
int quadModelGradient(ZV_context *zc, ActiveSetState &as, int32_t n, const StoredHessian &h, const double *v,
                      const double *g, double *out) {
  if (hessianVectorProduct(zc, as, EVALHV, n, h, as.x, as.rows.rowMultipliers, v, out) != 0) return 1;
  for (int32_t i = 0; i < n; ++i) out[i] += g[i];
  return 0;
}
