// The least-squares entries of the older loader: the variables go through
// the shared loader, then the residual Jacobian pattern is stored (sparse
// when both index arrays and a non-zero count are given, else dense by
// residuals). Its values start at 1.0.
#include "context/alloc.h"
#include "context/api_call.h"
#include "context/older/pattern_checks.h"
#include "context/older/problem_loader.h"
#include "linalg/vector_kernels.h"
#include "zorvan.h"

namespace {

// Borrows the host's index arrays, which are read only while the loading call runs.
struct ResidualPattern {
  int nR;
  int64_t nnzJ;
  const int *jacIndexVars;
  const int *jacIndexRsds;
};

// Needs app_n, so the variables must be loaded first.
int storeResidualPattern(const ApiCall &call, const ResidualPattern &r) {
  ZV_context *zc = call.zc;
  const int n = zc->app_n;
  // A missing index array or a zero count selects the dense form, in which nnzJ is ignored; a
  // negative count is therefore an error only when both arrays are given.
  const bool sparse = r.nnzJ != 0 && r.jacIndexVars != nullptr && r.jacIndexRsds != nullptr;
  if (r.nR < 0 || (sparse && r.nnzJ < 0)) {
    return call.error(r.nR < 0 ? -507 : -508, "ERROR: %s given a bad problem size.\n", call.fn);
  }
  zc->rsd_n = r.nR;
  // The cast widens before multiplying: 100000 variables by 50000 residuals is 5000000000 entries,
  // too many for a 32-bit int.
  zc->rsd_nnzJ = sparse ? r.nnzJ : static_cast<int64_t>(n) * r.nR;
  const auto nnz = static_cast<uint64_t>(zc->rsd_nnzJ);
  allocDoubles(zc, &zc->rsd_r, static_cast<uint64_t>(r.nR));
  allocDoubles(zc, &zc->rsd_jac, nnz);
  allocInt64s(zc, &zc->rsd_jacIndexRsds, nnz);
  allocInt64s(zc, &zc->rsd_jacIndexVars, nnz);
  if (sparse) {
    // Host indices are checked before they are copied; dense indices are generated below and need
    // no check.
    const int indexRc = checkJacobianIndices(zc, n, r.nR, r.nnzJ, r.jacIndexRsds, r.jacIndexVars);
    if (int rc = recordPatternErrors(call, indexRc, "Jacobian", -508, n, r.nR, r.nnzJ, r.jacIndexRsds,
                                     r.jacIndexVars)) {
      return rc;
    }
  }
  vecDfill_64(zc, zc->rsd_nnzJ, 1.0, zc->rsd_jac, 1);
  for (int64_t k = 0; k < zc->rsd_nnzJ; ++k) {
    // Dense entries run residual by residual: with n = 3, k = 4 is residual 1, variable 1. With n
    // = 0 the count is 0, so the division is never reached.
    zc->rsd_jacIndexRsds[k] = sparse ? r.jacIndexRsds[k] : k / n;
    zc->rsd_jacIndexVars[k] = sparse ? r.jacIndexVars[k] : k % n;
  }
  return 0;
}

// The context check runs before the lock is taken. Inside it, variables and residual pattern load
// as one unit, and a non-zero code from the first step skips the second.
int loadLeastSquares(ZV_context *zc, const char *fn, int n, const double *xLoBnds, const double *xUpBnds,
                     const ResidualPattern &residuals, const double *xInitial, const double *lambdaInitial) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  return call.lockedGrowth([&] {
    return loadAllOrNothing(zc, [&] {
      zc->leastSquares = 1;
      OlderProblem p{};
      p.n = n;
      p.xLoBnds = xLoBnds;
      p.xUpBnds = xUpBnds;
      p.xInitial = xInitial;
      p.lambdaInitial = lambdaInitial;
      if (int rc = loadProblem(zc, p)) return rc;
      // Errors found in the residual pattern are reported under this name, whichever entry point
      // was called; the context check above uses fn.
      return storeResidualPattern(ApiCall{zc, "ZVL_init_problem"}, residuals);
    });
  });
}

}  // namespace

extern "C" {

// The unnamed pointer argument is ignored.
ZV_API int ZVL_lsq_init_problem64(ZV_context_ptr zc, int n, const double *xLoBnds, const double *xUpBnds, int nR,
                                  const void *, int64_t nnzJ, const int *jacIndexVars, const int *jacIndexRsds,
                                  const double *xInitial, const double *lambdaInitial) {
  return loadLeastSquares(zc, "ZVL_lsq_init_problem64", n, xLoBnds, xUpBnds, {nR, nnzJ, jacIndexVars, jacIndexRsds},
                          xInitial, lambdaInitial);
}

// The int count widens to 64 bits with its sign kept, so a negative count still meets the size
// check.
ZV_API int ZVL_lsq_init_problem(ZV_context_ptr zc, int n, const double *xLoBnds, const double *xUpBnds, int nR,
                                const void *, int nnzJ, const int *jacIndexVars, const int *jacIndexRsds,
                                const double *xInitial, const double *lambdaInitial) {
  return loadLeastSquares(zc, "ZVL_lsq_init_problem", n, xLoBnds, xUpBnds, {nR, nnzJ, jacIndexVars, jacIndexRsds},
                          xInitial, lambdaInitial);
}

}  // extern "C"
