// The older interface's derivative check and its per-variable step setter.
#include <algorithm>
#include <cmath>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/call_checks.h"
#include "eval/derivcheck.h"
#include "eval/derivcheck_report.h"
#include "eval/dispatchers.h"
#include "output/message.h"
#include "output/release.h"
#include "zorvan.h"

namespace {

constexpr const char *kCheckName = "ZVL_check_first_ders";
const char *const kShortRule = "-----------------------------------------------------\n";

// The arrays the host passed with one reverse-communication call.
struct HostValues {
  // Nonzero ends the running check with -502 before the other members are looked at.
  int evalError;
  double f;
  const double *c;
  const double *objGrad;
  const double *jac;
};

// Depends on nothing but the method and the coordinate, so step can compute it again from
// savedCoord and get the very step that startVariable used. A coordinate of 200 with the central
// method gives about 1.21e-3; one of 0.5 gives the base step.
double stepFor(int method, double coordinate) {
  const double base = method == DERIVCHECK_FORWARD ? 1.4901161193847656e-8 : 6.055527206397526e-6;
  return base * std::max(1.0, std::fabs(coordinate));
}

void printHeader(ZV_context *zc, int method, double absTol, double relTol) {
  logMessage(zc, "\n");
  logMessage(zc, "%s", kShortRule);
  logMessage(zc, "                 %s\n", ZV_RELEASE_TEXT);
  if (method == DERIVCHECK_FORWARD) {
    logMessage(zc, "Check 1st Derivatives with Forward Finite Differences\n");
  } else {
    logMessage(zc, "Check 1st Derivatives with Central Finite Differences\n");
  }
  logMessage(zc, "    Print absolute differences > %12.4e\n", absTol);
  logMessage(zc, "      and relative differences > %12.4e\n", relTol);
  logMessage(zc, "%s\n", kShortRule);
}

// The check of the reverse-communication protocol, one host call at a time.
class ReverseCheck {
 public:
  // Lives for one host call. What must last between calls sits in zc->derivCheck, and x is the
  // host's array, in which the next point is left for it to evaluate.
  ReverseCheck(ZV_context *zc, double *x, const HostValues &in) : zc_(zc), dc_(zc->derivCheck), x_(x), in_(in) {}

  // Returns what the host must do next at the current x: 1 asks for the objective and constraint
  // values, 2 for the derivatives, 0 means finished and a negative code means the check was ended.
  // With two variables the forward method answers 1, 2, 1, 1, 0 counting firstCall, and the
  // central one 2, 1, 1, 1, 1, 0. The host must leave the other coordinates of x alone between
  // calls, since just the moved one is saved.
  int step() {
    if (in_.evalError != 0) return end(-502);
    const bool forward = dc_.method == DERIVCHECK_FORWARD;
    switch (dc_.state) {
      case 1:
        // The forward method needs the base values as its reference, so they are kept before the
        // derivatives are requested. The central method has no use for them and starts with the
        // derivatives.
        if (forward) {
          if (!keepValues()) return end(-517);
          dc_.state = 2;
          return 2;
        }
        if (!keepDerivatives()) return end(-517);
        dc_.state = 2;
        return startVariable(0, forward);
      case 2:
        if (forward) {
          if (!keepDerivatives()) return end(-517);
          return startVariable(0, forward);
        }
        // These values belong to the plus point and become the reference, so refC is overwritten
        // for each variable. The minus point follows, which makes the divisor negative.
        if (!keepValues()) return end(-517);
        x_[dc_.index] = dc_.savedCoord - stepFor(dc_.method, dc_.savedCoord);
        dc_.divisor = -2.0 * stepFor(dc_.method, dc_.savedCoord);
        dc_.state = 3;
        return 1;
      default:
        if (!hasValues()) return end(-517);
        report();
        // Restored before the next variable moves, so that a quotient reflects a change in one
        // coordinate alone.
        x_[dc_.index] = dc_.savedCoord;
        if (dc_.index + 1 >= zc_->app_n) return end(0);
        // The central method goes back to state 2 because the plus point of the next variable has
        // to be kept first. The forward one reuses the base values and stays in state 3.
        dc_.state = forward ? 3 : 2;
        return startVariable(dc_.index + 1, forward);
    }
  }

 private:
  // A null array is accepted when the model has no elements of that kind; otherwise the check ends
  // with -517.
  bool hasValues() const { return in_.c != nullptr || zc_->app_m == 0; }
  bool hasDerivatives() const {
    return (in_.objGrad != nullptr || zc_->app_n == 0) && (in_.jac != nullptr || zc_->app_nnzJ == 0);
  }

  // Copies into dc because the values are compared during a later call, when the host may have
  // reused its arrays.
  bool keepValues() {
    if (!hasValues()) return false;
    dc_.refObj = in_.f;
    if (zc_->app_m > 0) std::copy(in_.c, in_.c + zc_->app_m, dc_.refC);
    return true;
  }

  bool keepDerivatives() {
    if (!hasDerivatives()) return false;
    if (zc_->app_n > 0) std::copy(in_.objGrad, in_.objGrad + zc_->app_n, dc_.refGrad);
    if (zc_->app_nnzJ > 0) std::copy(in_.jac, in_.jac + zc_->app_nnzJ, dc_.refJac);
    return true;
  }

  // Moves variable i to its first point: x_i + s.
  int startVariable(int32_t i, bool forward) {
    // A model without variables finishes here at once, before x is touched.
    if (i >= zc_->app_n) return end(0);
    dc_.index = i;
    dc_.savedCoord = x_[i];
    const double s = stepFor(dc_.method, dc_.savedCoord);
    x_[i] = dc_.savedCoord + s;
    if (forward) {
      dc_.divisor = s;
      dc_.state = 3;
    }
    return 1;
  }

  // Column groups are rebuilt for each variable because this object does not outlast the call.
  // Discrepancies go to the log alone; the two maxima are dropped.
  void report() {
    CheckJacobian jac(zc_, false);
    double maxObj = 0.0;
    double maxJac = 0.0;
    const FirstDiffPoints p{dc_.refObj, in_.f, dc_.refC, in_.c, dc_.divisor};
    reportFirstDerivativeDiff(jac, dc_.index, 1, dc_.refGrad, dc_.refJac, p, dc_.absTol, dc_.relTol, &maxObj,
                              &maxJac);
  }

  // Setting the state to 0 makes the next call of ZVL_check_first_ders start a new check through
  // firstCall.
  int end(int code) {
    releaseDerivCheckArrays(zc_);
    dc_.state = 0;
    return code;
  }

  ZV_context *zc_;
  DerivCheckState &dc_;
  double *x_;
  const HostValues &in_;
};

int checkWithRoutines(ZV_context *zc, double *x, int method, double absTol, double relTol) {
  double maxObj = 0.0;
  double maxJac = 0.0;
  // Runs the whole check within one call, with the absolute tolerance applied as well. A result of
  // 1 becomes 0, so discrepancies show up in the log and not in the return code.
  const int rc = checkFirstDerivatives(zc, x, method, 1, &maxObj, &maxJac, zc->runControl, absTol, relTol);
  releaseDerivCheckArrays(zc);
  return rc < 0 ? rc : 0;
}

int firstCall(ZV_context *zc, double *x, int method, double absTol, double relTol) {
  if (x == nullptr) {
    logMessage(zc, "ERROR: ZVL_check_first_ders given a NULL pointer for x.\n");
    return -515;
  }
  if (method != DERIVCHECK_FORWARD && method != DERIVCHECK_CENTRAL) {
    logMessage(zc, "ERROR: Bad value %d for 'finiteDiffMethod' in ZVL_check_first_ders.\n", method);
    return -515;
  }
  // Both routines must come from the same interface width: a 32-bit function callback with a
  // 64-bit gradient callback forms no pair and is refused below as partial.
  const bool pair32 = zc->oldFuncCallback != nullptr && zc->oldGradCallback != nullptr;
  const bool pair64 = zc->oldFuncCallback64 != nullptr && zc->oldGradCallback64 != nullptr;
  // The routines are evaluated through the model's evaluation callbacks; a
  // problem loaded by the older calls alone has none (as in the solve).
  if ((pair32 || pair64) && zc->model == nullptr) {
    printNoModelEvaluationError(zc);
    return -600;
  }
  if ((pair32 || pair64) && refuseStaleModel(zc, kCheckName)) return -515;
  printHeader(zc, method, absTol, relTol);
  // The refusals above come before this allocation and need no cleanup; the later exits have to
  // release the arrays, except the last one, whose arrays serve the following calls.
  makeDerivCheckArrays(zc);
  if (pair32 || pair64) return checkWithRoutines(zc, x, method, absTol, relTol);
  if (zc->oldFuncCallback != nullptr || zc->oldGradCallback != nullptr || zc->oldFuncCallback64 != nullptr ||
      zc->oldGradCallback64 != nullptr) {
    logMessage(zc, "ERROR: ZVL_check_first_ders cannot run with partial callbacks.\n");
    logMessage(zc, "       Must set both func_callback and grad_callback, or neither.\n");
    releaseDerivCheckArrays(zc);
    return -500;
  }
  DerivCheckState &dc = zc->derivCheck;
  // Method and tolerances are stored now, and the values passed with later calls of this check are
  // ignored.
  dc.state = 1;
  dc.method = method;
  dc.absTol = absTol;
  dc.relTol = relTol;
  return method == DERIVCHECK_FORWARD ? 1 : 2;
}

// Refusals before the lock: -516 for a bad context, -515 for a sticky error,
// a problem not loaded yet (with the message beforeLoad, when given) or a
// running solve. A problem loaded by the older calls has no model instance
// and is loaded all the same.
int refused(const ApiCall &call, const char *beforeLoad, const char *whileSolving) {
  if (int rc = call.enter()) return rc;
  ZV_context *zc = call.zc;
  if (zc->problemLoaded == 0) {
    if (beforeLoad != nullptr) logMessage(zc, "%s", beforeLoad);
    return -515;
  }
  if (zc->inSolve != 0) {
    logMessage(zc, "%s", whileSolving);
    return -515;
  }
  return 0;
}

}  // namespace

extern "C" {

ZV_API int ZVL_check_first_ders(ZV_context_ptr zc, double *x, int finiteDiffMethod, double absThreshold,
                                double relThreshold, int evalError, double f, const double *c,
                                const double *objGrad, const double *jac, void *) {
  const ApiCall call{zc, kCheckName};
  if (int rc = refused(call, nullptr, "WARNING: Cannot call ZVL_check_first_ders while solving.\n")) return rc;
  return call.locked([&] {
    // State 0 means no check is in progress. The first call reads x, the method and the tolerances
    // but none of the host's values, since it has yet to ask for them.
    if (zc->derivCheck.state == 0) return firstCall(zc, x, finiteDiffMethod, absThreshold, relThreshold);
    const HostValues in{evalError, f, c, objGrad, jac};
    return ReverseCheck(zc, x, in).step();
  });
}

ZV_API int ZVL_set_findiff_relstepsizes(ZV_context_ptr zc, const double *relStepSizes) {
  const ApiCall call{zc, "ZVL_set_findiff_relstepsizes"};
  if (int rc = refused(call,
                       "ERROR: Cannot call ZVL_set_findiff_relstepsizes before ZVL_init_problem/ZVL_mip_init_problem.\n",
                       "ERROR: Cannot call ZVL_set_findiff_relstepsizes while solving.\n")) {
    return rc;
  }
  return call.locked([&] {
    // NULL drops the stored steps. Otherwise app_n values are copied, so the host may free its
    // array after the call.
    if (relStepSizes == nullptr) {
      freeDoubles(&zc->app_xRelStepSizes);
      return 0;
    }
    allocDoubles(zc, &zc->app_xRelStepSizes, static_cast<uint64_t>(std::max(zc->app_n, 1)));
    std::copy(relStepSizes, relStepSizes + zc->app_n, zc->app_xRelStepSizes);
    return 0;
  });
}

}  // extern "C"
