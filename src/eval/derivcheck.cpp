/*
 * Compares the host's derivatives with difference quotients of its own values and gradients, and
 * logs the elements that disagree. derivativeCheck picks the point, makes the reference arrays,
 * runs the first-derivative check and then the Hessian check, and folds their results into one
 * code. The first check moves one coordinate at a time; the second differences the Lagrangian
 * gradient along unit vectors or a single random direction. Both work in zc->derivCheck, whose
 * refC the Hessian check overwrites as scratch space, so the arrays have to be made before either
 * check and released after both.
 */
#include "eval/derivcheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "eval/derivcheck_report.h"
#include "eval/eval_protocol.h"
#include "eval/findiff_step.h"
#include "linalg/blas.h"
#include "linalg/random.h"
#include "linalg/tolerance.h"
#include "linalg/work_array.h"
#include "output/message.h"

namespace {

// Base steps for differencing gradients. The forward one is the square root of DBL_EPSILON, which
// balances truncation error (order s) against rounding (order eps / s); the central one is close
// to the cube root, since a central quotient's truncation error shrinks with s squared.
constexpr double kForwardSecondStep = 1.4901161193847656e-8;  // 2^-26
constexpr double kCentralSecondStep = 6.055527206397526e-6;

const char *const kRule = "-------------------------------------------------------------------------\n";

// The code of a failed evaluation: -502 for an evaluation error (which the
// evaluation does not store), else the stored return code.
int failureCode(const ZV_context *zc, int code) {
  // The evaluation flag comes first, so an evaluation error wins over a stored returnCode. The
  // result is negative on every path, even for a code that is not: code 3 with returnCode 0 gives
  // -500. Callers rely on this to tell a failure from the results 0 and 1.
  if (zc->fcEvalOk == 0 || code == -502) return -502;
  return zc->returnCode < 0 ? zc->returnCode : (code < 0 ? code : -500);
}

// Members not set here stay zero or null from the value initialization, and callers pass nullptr
// for outputs they do not want. The struct borrows the pointers, so the arrays must outlive the
// evaluation.
EvalArrays pointArrays(double *x, const double *lambda, double *f, double *c, double *objGrad, double *jac) {
  EvalArrays a{};
  a.x = x;
  a.lambda = const_cast<double *>(lambda);
  a.obj = f;
  a.c = c;
  a.objGrad = objGrad;
  a.jac = jac;
  return a;
}

// Objective and values at x.
int valuesAt(ZV_context *zc, double *x, double *f, double *c, const void *runControl) {
  return ZvEvaluateAppFC(zc, pointArrays(x, nullptr, f, c, nullptr, nullptr), runControl, 0);
}

// Values and first derivatives at x: 0, or the failure of evalFCGAApp.
int valuesAndDerivativesAt(ZV_context *zc, double *x, double *f, double *c, double *objGrad, double *jac,
                           const void *runControl) {
  return evalFCGAApp(zc, pointArrays(x, nullptr, f, c, objGrad, jac), runControl, 0, 1);
}

// g = objective gradient + the multiplier-weighted constraint gradients
// (values: space for the values the derivatives may be formed with).
bool lagrangianGradientAt(ZV_context *zc, double *x, const double *lambda, double *objGrad, double *jac, double *g,
                          double *values, const void *runControl) {
  double f = 0.0;
  if (evalFCGAApp(zc, pointArrays(x, lambda, &f, values, objGrad, jac), runControl, 0, 0) != 0) return false;
  std::copy(objGrad, objGrad + zc->app_n, g);
  // Adds the transposed Jacobian times lambda entry by entry, so several entries of one variable
  // accumulate. With an objective gradient element of 1, multipliers 2 and 3 and Jacobian entries
  // 4 and -1, the sum is 1 + 8 - 3 = 6.
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) g[zc->app_jacIndexVars[k]] += lambda[zc->app_jacIndexCons[k]] * jac[k];
  return true;
}

// A point inside the bounds from the seeded generator (the same for the
// same model every time).
void randomCheckPoint(ZV_context *zc, double *x) {
  int32_t state = 0;
  const double big = zc->options.bndrange;
  for (int32_t i = 0; i < zc->app_n; ++i) {
    const double lo = zc->app_xLoBnds[i];
    const double up = zc->app_xUpBnds[i];
    // Bounds that agree up to rounding mean a fixed variable, which takes the bound itself. No
    // random number is drawn for it, so fixing a variable shifts the draws of those after it.
    if (relativeEqual(lo, up, 2.0 * DBL_EPSILON) != 0) {
      x[i] = up;
      continue;
    }
    const double u = randomUniform(&state);
    const bool hasLo = lo > -big;
    const bool hasUp = up < big;
    if (hasLo && hasUp) {
      x[i] = lo + u * (up - lo);
    } else if (hasLo) {
      // The draw itself is used when it lies above the bound, otherwise it is added to the bound:
      // with u = 0.3, lo = -5 gives 0.3 and lo = 2 gives 2.3. The case of an upper bound alone
      // mirrors this, so up = -4 gives -4.3.
      x[i] = u > lo ? u : lo + u;
    } else if (hasUp) {
      x[i] = u < up ? u : up - u;
    } else {
      x[i] = u;
    }
  }
}

void printHeader(ZV_context *zc, const double *x0, int scheme, double relTol) {
  const SolverOptions &o = zc->options;
  const char *kind = scheme == DERIVCHECK_CENTRAL ? "central" : "forward";
  logMessage(zc, "%s", kRule);
  logMessage(zc, "Zorvan Derivative Check Information\n\n");
  if (o.derivcheck == ZV_DERIVCHECK_FIRST) {
    logMessage(zc, "Checking 1st derivatives with %s finite differences.\n", kind);
  } else if (o.derivcheck == ZV_DERIVCHECK_SECOND) {
    logMessage(zc, "Checking 2nd derivatives (Hessian) with %s finite differences.\n", kind);
  } else {
    logMessage(zc, "Checking all derivatives with %s finite differences.\n", kind);
  }
  if (x0 != nullptr) {
    logMessage(zc, "Derivative check performed at user-supplied initial 'x' point.\n");
  } else {
    logMessage(zc, "Derivative check performed at randomly generated 'x' point.\n");
  }
  if (o.derivcheck == ZV_DERIVCHECK_SECOND || o.derivcheck == ZV_DERIVCHECK_ALL) {
    if (zc->dualInitMissing == 1) {
      logMessage(zc, "Derivative check performed at randomly generated 'lambda'.\n");
    } else {
      logMessage(zc, "Derivative check performed at user-supplied initial 'lambda'.\n");
    }
  }
  if (o.findiff_relstepsize != 0.0) {
    logMessage(zc, "Using findiff_relstepsize = %e.\n", o.findiff_relstepsize);
  } else {
    logMessage(zc, "Using default finite-difference stepsize.\n");
  }
  logMessage(zc, "Printing relative differences > %12.4e.\n", relTol);
}

int secondDerivativePart(ZV_context *zc, double *x, const double *lambda, int scheme, double *maxH,
                         const void *runControl, double relTol) {
  const int32_t hessopt = zc->resolvedHessopt;
  // The other settings leave no host Hessian to compare with. The code -1 marks a skipped check,
  // which derivativeCheck keeps apart from the failure codes below it.
  if (hessopt != ZV_HESSOPT_EXACT && hessopt != ZV_HESSOPT_PRODUCT) {
    logMessage(zc, "\nWARNING: Hessian derivative check requires user-supplied Hessian option.\n");
    logMessage(zc, "         Skipping the Hessian derivative check.\n");
    return -1;
  }
  const int64_t count = int64_t{zc->app_n} + zc->app_m;
  WorkArray<double> random(zc, count);
  // lambda may be redirected to random, so that array has to live until the check returns. Adding
  // 1 keeps the multipliers away from zero for nonnegative draws, so that no constraint drops out
  // of the Lagrangian.
  if (zc->dualInitMissing == 1 || lambda == nullptr) {
    int32_t state = 0;
    for (int64_t k = 0; k < count; ++k) random[k] = 1.0 + randomUniform(&state);
    lambda = random.data();
  }
  return checkSecondDerivatives(zc, x, lambda, scheme, maxH, runControl, relTol);
}

}  // namespace

void makeDerivCheckArrays(ZV_context *zc) {
  // Sized for both the constraint and the residual form of the model.
  DerivCheckState &dc = zc->derivCheck;
  // Releasing first lets this run again over arrays left from an earlier check, whose sizes may
  // differ. The floor of 1 below keeps the lengths nonzero for a model without rows or entries.
  releaseDerivCheckArrays(zc);
  allocDoubles(zc, &dc.refC, static_cast<uint64_t>(std::max({zc->rsd_n, zc->app_m, 1})));
  allocDoubles(zc, &dc.refGrad, static_cast<uint64_t>(std::max(zc->app_n, 1)));
  allocDoubles(zc, &dc.refJac, static_cast<uint64_t>(std::max<int64_t>({zc->rsd_nnzJ, zc->app_nnzJ, 1})));
}

void releaseDerivCheckArrays(ZV_context *zc) {
  DerivCheckState &dc = zc->derivCheck;
  freeDoubles(&dc.refC);
  freeDoubles(&dc.refGrad);
  freeDoubles(&dc.refJac);
}

int checkFirstDerivatives(ZV_context *zc, double *x, int scheme, int applyAbs, double *maxObj, double *maxJac,
                          const void *runControl, double absTol, double relTol) {
  DerivCheckState &dc = zc->derivCheck;
  if (valuesAndDerivativesAt(zc, x, &dc.refObj, dc.refC, dc.refGrad, dc.refJac, runControl) != 0) {
    const bool evalError = zc->fcEvalOk == 0;
    logMessage(zc, evalError ? "WARNING: Evaluation error in derivative check.\n" : "WARNING: Error in derivative check.\n");
    logMessage(zc, "         Terminating derivative check.\n");
    return evalError ? -502 : failureCode(zc, -500);
  }
  // Groups the Jacobian entries by variable once, so the loop reads a column directly instead of
  // scanning the whole pattern for each variable.
  CheckJacobian jac(zc, evaluatesResiduals(zc));
  WorkArray<double> first(zc, jac.rows);
  WorkArray<double> second(zc, jac.rows);
  const bool forward = scheme == DERIVCHECK_FORWARD;
  int result = 0;
  for (int32_t i = 0; i < zc->app_n; ++i) {
    const double h = fdStepSize(zc, nullptr, i, x, 1, forward ? 1 : 0);
    const double xi = x[i];
    // Starts out as the forward scheme: the reference is the base point already held in dc and the
    // divisor is h. The central branch replaces the reference and the divisor.
    FirstDiffPoints p{dc.refObj, 0.0, dc.refC, second.data(), h};
    int code = 0;
    if (!forward) {
      x[i] = xi + h;
      code = valuesAt(zc, x, &p.fRef, first.data(), runControl);
      p.cRef = first.data();
      // The plus point is the reference and the minus point comes second, hence the negative
      // divisor. For f = x^2 at 3 with h = 0.5 the quotient is (6.25 - 12.25) / -1 = 6.
      p.divisor = -2.0 * h;
      x[i] = xi - h;
    } else {
      x[i] = xi + h;
    }
    // Skipped when the plus point failed, so that its code survives. The coordinate is put back
    // before the code is tested, which leaves x intact on the failure return too.
    if (code == 0) code = valuesAt(zc, x, &p.fSecond, second.data(), runControl);
    x[i] = xi;
    if (code != 0) return failureCode(zc, code);
    result |= reportFirstDerivativeDiff(jac, i, applyAbs, dc.refGrad, dc.refJac, p, absTol, relTol, maxObj, maxJac);
  }
  return result;
}

int checkSecondDerivatives(ZV_context *zc, double *x, const double *lambda, int scheme, double *maxH,
                           const void *runControl, double relTol) {
  const int32_t n = zc->app_n;
  const bool product = zc->resolvedHessopt == ZV_HESSOPT_PRODUCT;
  WorkArray<double> user(zc, product ? n : zc->app_nnzH);
  WorkArray<double> v(zc, n);
  EvalArrays h = pointArrays(x, lambda, nullptr, nullptr, nullptr, nullptr);
  if (product) {
    int32_t state = 0;
    for (int32_t j = 0; j < n; ++j) v[j] = randomUniform(&state);
    // The evaluation takes the direction in user, which is later read as the product. v keeps its
    // own copy because the gradient must be differenced along the same direction.
    std::copy(v.data(), v.data() + n, user.data());
    h.hessVec = user.data();
  } else {
    h.hess = user.data();
  }
  // Zero means failure here, whereas the gradient evaluation returns zero on success.
  if (ZvEvaluateAppH(zc, product ? EVALHV : EVALH, h) == 0) return failureCode(zc, -500);

  WorkArray<double> objGrad(zc, n);
  WorkArray<double> jac(zc, zc->app_nnzJ);
  WorkArray<double> gRef(zc, n);
  WorkArray<double> gFirst(zc, n);
  WorkArray<double> gSecond(zc, n);
  if (!lagrangianGradientAt(zc, x, lambda, objGrad.data(), jac.data(), gRef.data(), zc->derivCheck.refC, runControl)) return failureCode(zc, -500);

  const bool forward = scheme == DERIVCHECK_FORWARD;
  const double base = forward ? kForwardSecondStep : kCentralSecondStep;
  CheckHessian hess(zc);
  WorkArray<double> saved(zc, n);
  std::copy(x, x + n, saved.data());
  // The quotient along direction d (x + s d, and x - s d when central).
  auto quotient = [&](const double *d, double s, int32_t column) {
    // Each point is built from saved rather than by undoing the previous step, so rounding does
    // not build up in x from column to column.
    for (int32_t j = 0; j < n; ++j) x[j] = saved[j] + s * d[j];
    bool done = lagrangianGradientAt(zc, x, lambda, objGrad.data(), jac.data(), gSecond.data(), zc->derivCheck.refC, runControl);
    const double *ref = gRef.data();
    double divisor = s;
    if (done && !forward) {
      // The plus gradient moves to gFirst because the next evaluation writes into gSecond again.
      std::copy(gSecond.data(), gSecond.data() + n, gFirst.data());
      for (int32_t j = 0; j < n; ++j) x[j] = saved[j] - s * d[j];
      done = lagrangianGradientAt(zc, x, lambda, objGrad.data(), jac.data(), gSecond.data(), zc->derivCheck.refC, runControl);
      ref = gFirst.data();
      divisor = -2.0 * s;
    }
    std::copy(saved.data(), saved.data() + n, x);
    if (!done) return failureCode(zc, -500);
    return reportSecondDerivativeDiff(hess, column, product ? EVALHV : EVALH, ref, gSecond.data(), user.data(),
                                      relTol, divisor, maxH);
  };

  if (product) {
    // One step serves the whole direction, scaled by the length of x: a norm of 3 gives a forward
    // step of 4 * 1.49e-8, about 5.96e-8. The column argument 0 is not read for products.
    const double eps = (1.0 + blasDnrm2(zc, n, x, 1)) * base;
    return quotient(v.data(), eps, 0);
  }
  WorkArray<double> unit(zc, n);
  int result = 0;
  for (int32_t i = 0; i < n; ++i) {
    // The step grows with large coordinates so that it is not lost in rounding: at x[i] = 200 the
    // central step is about 1.21e-3.
    const double s = std::fabs(x[i]) > 1.0 ? base * std::fabs(x[i]) : base;
    // unit has to be zero elsewhere, so the element is cleared again after the quotient. Nothing
    // fills unit beforehand; the loop counts on WorkArray starting out zeroed.
    unit[i] = 1.0;
    const int rc = quotient(unit.data(), s, i);
    unit[i] = 0.0;
    // A negative code must leave before the OR below, which would mix its bits into result.
    if (rc < 0) return rc;
    result |= rc;
  }
  return result;
}

int derivativeCheck(ZV_context *zc, const double *x0, const double *lambda, int scheme, const void *runControl,
                    double absTol, double relTol) {
  if (zc->model == nullptr || zc->model->anyExactGradient == 0) return 0;
  const SolverOptions &o = zc->options;
  printHeader(zc, x0, scheme, relTol);
  makeDerivCheckArrays(zc);
  WorkArray<double> x(zc, zc->app_n);
  if (x0 != nullptr) {
    std::copy(x0, x0 + zc->app_n, x.data());
  } else {
    randomCheckPoint(zc, x.data());
  }
  const bool first = o.derivcheck == ZV_DERIVCHECK_FIRST || o.derivcheck == ZV_DERIVCHECK_ALL;
  const bool second = o.derivcheck == ZV_DERIVCHECK_SECOND || o.derivcheck == ZV_DERIVCHECK_ALL;
  double maxObj = 0.0;
  double maxJac = 0.0;
  double maxH = 0.0;
  int firstResult = 0;
  int hessResult = 0;
  if (first) firstResult = checkFirstDerivatives(zc, x.data(), scheme, 0, &maxObj, &maxJac, runControl, absTol, relTol);
  if (second) hessResult = secondDerivativePart(zc, x.data(), lambda, scheme, &maxH, runControl, relTol);

  // After a failed evaluation the maximum would cover just the variables reached so far, so it is
  // not printed.
  if (first && firstResult >= 0) {
    logMessage(zc, "\nMaximum relative difference in the objective gradient = %12.4e.\n", maxObj);
    const int32_t rows = evaluatesResiduals(zc) ? zc->rsd_n : zc->app_m;
    if (rows > 0) logMessage(zc, "Maximum relative difference in the Jacobian           = %12.4e.\n", maxJac);
  }
  if (second && hessResult >= 0) {
    if (o.derivcheck == ZV_DERIVCHECK_SECOND) logMessage(zc, "\n");
    if (zc->resolvedHessopt == ZV_HESSOPT_EXACT) {
      logMessage(zc, "Maximum relative difference in the Hessian            = %12.4e.\n", maxH);
    } else {
      logMessage(zc, "Maximum relative difference in the Hessian product    = %12.4e.\n", maxH);
    }
  }
  // A discrepancy in either part decides the verdict. A skipped Hessian check still lets the check
  // pass, while a failed evaluation without a discrepancy prints no verdict.
  if (firstResult > 0 || hessResult > 0) {
    logMessage(zc, "Derivative check failed.\n");
    zc->returnCode = -523;
  } else if (firstResult == 0 && hessResult >= -1) {
    logMessage(zc, "Derivative check passed.\n");
  }
  logMessage(zc, "%s", kRule);
  logMessage(zc, "\n");
  releaseDerivCheckArrays(zc);
  if (firstResult < 0) return firstResult;
  // A Hessian check that could not evaluate fails the check; a skipped one (-1) does not.
  if (hessResult < -1) return hessResult;
  // firstResult is 0 or 1 here, so adding 2 yields 2 or 3 and the caller can tell which part
  // disagreed.
  return hessResult > 0 ? firstResult + 2 : firstResult;
}
