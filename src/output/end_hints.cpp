/*
 * Prints advice paragraphs to the message log after a solve, each behind its own test on options,
 * return code and resolved settings in the context. printEndHints runs the tests in a fixed order;
 * they don't exclude each other, so one solve can give several hints or none. Tests that need more
 * work sit in the helpers above it, which read the context and keep no state, so the order decides
 * just the layout of the log.
 */
#include "output/end_hints.h"

#include <algorithm>
#include <cmath>

#include "linalg/timers.h"
#include "output/message.h"

namespace {

constexpr int kTimerSlotConvexityCheck = 48;
constexpr int kParallelLinsolverFirst = 6;
constexpr int kAugLagAlgorithm = 6;
constexpr int kLargeProblemSize = 100000;

// Sorts return codes into two disjoint sets. -200 to -299 and the limit codes -410 to -412 end at
// an infeasible point; endedFeasible takes -199 and above plus -400 to -402. Codes such as -300 or
// -500 fall in neither, and for them no best-feasible hint appears.
bool endedInfeasible(int rc) { return (rc >= -412 && rc <= -410) || (rc >= -299 && rc <= -200); }
bool endedFeasible(int rc) { return rc >= -199 || (rc >= -402 && rc <= -400); }

void printBestIterateLines(ZV_context *zc) {
  logMessage(zc, "      Use API function ZV_get_best_feasible_iterate to retrieve this iterate\n");
  logMessage(zc, "      or set user option soltype=1 (bestfeas).\n");
}

void printBestFeasibleHint(ZV_context *zc) {
  const int rc = zc->returnCode;
  if (endedInfeasible(rc)) {
    logMessage(zc, "\nHINT: Zorvan terminated at an infeasible point, but had previously found a\n");
    logMessage(zc, "      feasible point during the optimization with objective value=%e\n", zc->bestFeasObj);
    logMessage(zc, "      (with feasibility error=%8.2e).\n", zc->bestFeasFeasError);
    printBestIterateLines(zc);
    return;
  }
  if (!endedFeasible(rc)) return;
  const double finalObj = zc->app_f;
  // The gain has to reach 5% of the final objective, and at least 0.05 so that an objective near
  // zero doesn't make the bar tiny. A final value of 100 gives 5: when minimising, an earlier 94
  // (gain 6) prints the hint and 96 (gain 4) doesn't.
  const double threshold = 0.05 * std::max(1.0, std::fabs(finalObj));
  const bool maximise = zc->objGoal == 1;
  const double gain = maximise ? zc->bestFeasObj - finalObj : finalObj - zc->bestFeasObj;
  // Written as a negated >= so that a NaN gain also ends without a hint.
  if (!(gain >= threshold)) return;
  logMessage(zc, "\nHINT: Zorvan terminated at a feasible point with objective value=%e,\n", finalObj);
  logMessage(zc, "      but had previously found a feasible point during the optimization with\n");
  logMessage(zc, maximise ? "      a higher objective value=%e (with feasibility error=%8.2e).\n"
                          : "      a lower objective value=%e (with feasibility error=%8.2e).\n",
             zc->bestFeasObj, zc->bestFeasFeasError);
  printBestIterateLines(zc);
}

bool looksLikeLeastSquares(const ZV_context *zc) {
  // At least one equality is required, and a single inequality, complementarity or identified cone
  // rules the form out.
  const ProblemClassCounts &c = zc->probClass;
  const int32_t inequalities = c.nLinIneq + c.nQuadIneq + c.nGenIneq;
  return zc->pre_objType == -1 && inequalities == 0 && c.nEq > 0 && zc->app_ncc == 0 &&
         zc->numConesIdentified == 0;
}

void printConvexityTimeHint(ZV_context *zc) {
  const float checkTime = zc->timers->wallTotal[kTimerSlotConvexityCheck];
  // Share of the time in timer slot 0: 3 s of checking in 150 s gives 2% and prints, 1 s gives
  // 0.67% and doesn't. A NaN from 0 / 0 fails the test below as well.
  const float percent = 100.0f * checkTime / timerElapsed(zc->timers, 0);
  if (!(percent >= 1.0f)) return;
  logMessage(zc, "\nHINT: Zorvan spent %5.1f%% of solution time (%f secs) checking model\n", percent,
             checkTime);
  logMessage(zc, "      convexity. To skip the automatic convexity checker for QPs and QCQPs,\n");
  logMessage(zc, "      explicity set the user option convex=0 or convex=1.\n");
}

}  // namespace

void printEndHints(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  const bool quadratic = zc->pre_isQuadratic != 0 || zc->pre_isQcqp != 0;
  if (zc->fdErrTerminated != 0) {
    logMessage(zc, "\nHINT: Stopped because error in finite-difference gradient approximation exceeds\n");
    logMessage(zc, "      optimality tolerance.  Use findiff_terminate option to control\n");
    logMessage(zc, "      termination when using finite-differencing.\n");
  }
  if (zc->msRuleStopped != 0) {
    logMessage(zc, "\nHINT: Multi-start stopped because of a low estimated probability of finding\n");
    logMessage(zc, "      an unobserved solution. Set ms_terminate=0 to disable multi-start rule-based\n");
    logMessage(zc, "      termination procedure.\n");
  }
  // With soltype 1 the best feasible iterate is already the one returned, so pointing to it would
  // tell the user nothing new.
  if (o.soltype != 1 && zc->bestFeasFound != 0) printBestFeasibleHint(zc);
  if (zc->numConesIdentified > 0 && o.bar_conic_enable == 0) {
    logMessage(zc, "\nHINT: Cone constraints were identified, but option bar_conic_enable=0.\n");
    logMessage(zc, "      Setting bar_conic_enable=1 may improve performance.\n");
  }
  if (looksLikeLeastSquares(zc)) {
    logMessage(zc, "\nHINT: The problem seems to be a least-squares model (i.e. the objective\n");
    logMessage(zc, "      function is constant and there are no general inequality constraints).\n");
    logMessage(zc, "      Using the Zorvan least-squares interface may improve performance.\n");
  }
  // Widening to 64 bits before adding keeps the sum of variables and constraints from overflowing.
  // 60000 variables and 40000 constraints just reach the limit.
  if (zc->resolvedLinsolver < kParallelLinsolverFirst &&
      static_cast<int64_t>(zc->app_n) + zc->app_m >= kLargeProblemSize &&
      (zc->resolvedAlgorithm < kAugLagAlgorithm || o.al_method == 3)) {
    logMessage(zc, "\nHINT: For large problems, one of the parallel linear solvers available in \n");
    logMessage(zc, "      Zorvan (e.g., linsolver=6, 7, or 8) may improve performance.\n");
  }
  // The helper dereferences the timers, so the null test has to stay in front of it.
  if (quadratic && o.convex == -1 && zc->timers != nullptr) printConvexityTimeHint(zc);
  // Return code 0 suppresses this hint, as do multistart and an initialization strategy other than
  // 0, because the advice is to try another start.
  if (quadratic && zc->convexFlag == 0 && zc->resolvedNcvxQcqpInit == 0 && zc->integerModel == 0 &&
      o.ms_enable <= 0 && zc->returnCode != 0) {
    logMessage(zc, "\nHINT: The problem appears to be a non-convex QP or QCQP.  It is advised to\n");
    logMessage(zc, "      experiment with different initialization strategies via the user option\n");
    logMessage(zc, "      ncvx_qcqp_init to try to improve performance or the solution quality.\n");
  }
  if (o.mip_method == 1 && o.mip_multistart <= 0 && zc->convexFlag == 0 && zc->integerModel != 0) {
    logMessage(zc, "\nHINT: The problem may be a non-convex mixed-integer problem.  Set\n");
    logMessage(zc, "      mip_multistart=1 to enable a mixed-integer multistart heuristic,\n");
    logMessage(zc, "      which may improve the chances of finding the global solution.\n");
  }
  if (o.mip_method == 3 && o.mip_multistart <= 0 && o.ms_enable <= 0 && zc->integerModel != 0) {
    logMessage(zc, "\nHINT: The MISQP algorithm is just a heuristic for mixed-integer problems.\n");
    logMessage(zc, "      Use ms_enable=1 to enable a multistart heuristic, which may improve\n");
    logMessage(zc, "      the chances of finding the global solution.\n");
  }
}
