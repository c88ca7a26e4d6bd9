/*
 * Turns a solve's return code into the lines that tell the user why it stopped. printExitText
 * first takes out a range of fatal codes, then switches on single values; codes whose wording
 * depends on options or on the state of the run go to helpers or branch in place. The texts for
 * -100 to -103 and -400 to -402 speak of a feasible point, those for the -2xx codes and -410 to
 * -412 of an infeasible one. The hints in end_hints.cpp rely on the same ranges, so a new code has
 * to fit both.
 */
#include "output/exit_text.h"

#include <cmath>

#include "output/message.h"

namespace {

constexpr int kActiveSetAlgorithm = 3;
constexpr int kSqpAlgorithm = 4;

// Return code 0 covers several outcomes, told apart by the first test that matches. Convexity
// comes last because a run cut short by a negative nlp_algorithm must not be called optimal, even
// when the model is convex.
void printOptimalText(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  // An fstopval smaller than objrange in magnitude counts as a target value. Under multistart the
  // text then covers both outcomes, optimal or target reached, instead of naming one.
  if (o.ms_enable == 1 && std::fabs(o.fstopval) < o.objrange) {
    logMessage(zc, "EXIT: Optimal or satisfactory solution found.\n");
  } else if (zc->fstopvalReached != 0) {
    logMessage(zc, "EXIT: Satisfactory solution found.\n");
    logMessage(zc, zc->objGoal == 1 ? "      The solution estimate is feasible with objective >= %e\n"
                                    : "      The solution estimate is feasible with objective <= %e\n",
               o.fstopval);
  } else if (o.nlp_algorithm == -1) {
    logMessage(zc, "EXIT: Termination after presolve.\n");
  } else if (o.nlp_algorithm == -2) {
    logMessage(zc, "EXIT: Termination after initial point.\n");
  } else if (o.nlp_algorithm < 0) {
    // Taken by -3 and below, since -1 and -2 have matched above.
    logMessage(zc, "EXIT: Unknown termination.\n");
  } else if (zc->convexFlag != 0) {
    logMessage(zc, "EXIT: Optimal solution found.\n");
  } else {
    logMessage(zc, "EXIT: Locally optimal solution found.\n");
  }
}

void printInfeasibleText(ZV_context *zc) {
  if (zc->presolveDone == 0) {
    logMessage(zc, "EXIT: The problem is determined to be infeasible.\n");
  } else if (zc->convexFlag != 0) {
    // In a convex model a local minimum of the infeasibility is a global one, which allows the
    // firm verdict here; the branch below has to stay with "locally".
    logMessage(zc, "EXIT: Convergence to an infeasible point. The problem is determined\n");
    logMessage(zc, "      to be infeasible.\n");
  } else {
    logMessage(zc, "EXIT: Convergence to an infeasible point. Problem appears to be locally\n");
    logMessage(zc, "      infeasible. If problem is believed to be feasible, try multistart \n");
    logMessage(zc, "      to search for feasible points, or decrease infeastol.\n");
  }
}

// Completes a sentence the caller has begun. For -101 the first line ends with "change in", so the
// prefix supplies the missing "solution "; the line for -201 already has that word. With
// xtol_iters 3 the first case gives "solution estimate < xtol for 3 consecutive iterations."
void printXtolSecondLine(ZV_context *zc, const char *prefix) {
  if (zc->options.xtol_iters == 1) {
    logMessage(zc, "      %sestimate < xtol.\n", prefix);
  } else {
    logMessage(zc, "      %sestimate < xtol for %d consecutive iterations.\n", prefix,
               zc->options.xtol_iters);
  }
}

void printDefaultText(ZV_context *zc, int rc) {
  logMessage(zc, "EXIT: Unknown termination code %d.\n", rc);
  logMessage(zc, "      Please notify %s.\n", ZV_SUPPORT_CONTACT);
}

}  // namespace

void printExitText(ZV_context *zc, int rc) {
  const SolverOptions &o = zc->options;
  // Both ends are included, 17 codes in all. The test must stay ahead of the switch, whose default
  // would report them as unknown.
  if (rc <= -505 && rc >= -521) {
    logMessage(zc, "EXIT: Fatal Error, ZVL_RC = %d.  Please check the User Manual.\n", rc);
    return;
  }
  switch (rc) {
    case 0: printOptimalText(zc); break;
    case -100:
      logMessage(zc, "EXIT: Primal feasible solution estimate cannot be improved. It appears to be\n");
      logMessage(zc, "      optimal, but desired accuracy in dual feasibility could not be achieved.\n");
      break;
    case -101:
      logMessage(zc, "EXIT: Primal feasible solution; terminate because the relative change in\n");
      printXtolSecondLine(zc, "solution ");
      break;
    case -102:
      logMessage(zc, "EXIT: Primal feasible solution estimate cannot be improved; desired accuracy\n");
      logMessage(zc, "      in dual feasibility could not be achieved.\n");
      break;
    case -103:
      logMessage(zc, "EXIT: Primal feasible solution; terminate because the relative change in\n");
      logMessage(zc, "      the objective function < %e for %d consecutive feasible iterations.\n",
                 o.ftol, o.ftol_iters);
      logMessage(zc, "      Decrease ftol or increase ftol_iters to try for more accuracy.\n");
      break;
    case -200: printInfeasibleText(zc); break;
    case -201:
      logMessage(zc, "EXIT: Terminate at infeasible point because the relative change in solution\n");
      printXtolSecondLine(zc, "");
      break;
    case -202:
      // The advice to try multistart is left out for convex models, where another start can't lead
      // out of a merely local infeasibility.
      if (zc->convexFlag != 0) {
        logMessage(zc, "EXIT: Current infeasible solution estimate cannot be improved.\n");
      } else {
        logMessage(zc, "EXIT: Current infeasible solution estimate cannot be improved. Problem may\n");
        logMessage(zc, "      be locally infeasible. If problem is believed to be feasible, try\n");
        logMessage(zc, "      multistart to search for feasible points.\n");
      }
      break;
    case -203: logMessage(zc, "MULTISTART: No primal feasible point found.\n"); break;
    case -204:
      logMessage(zc, "EXIT: Problem determined to be infeasible with respect to constraint bounds.\n");
      break;
    case -205:
      logMessage(zc, "EXIT: Problem determined to be infeasible with respect to variable bounds.\n");
      break;
    case -300:
      // Diverging iterates end the run before their objective passes objrange.
      if ((zc->pre_isLinear != 0 &&
           (zc->resolvedAlgorithm == kActiveSetAlgorithm || zc->resolvedAlgorithm == kSqpAlgorithm)) ||
          !(std::fabs(zc->app_f) > zc->options.objrange)) {
        // Short text for linear models under algorithms 3 and 4, and whenever the magnitude of
        // app_f is not above objrange; the negated comparison sends a NaN objective here too. With
        // objrange 1e20 and a nonlinear model, an app_f of -5e12 gives this text and -3e20 the
        // longer one.
        logMessage(zc, "EXIT: Problem appears to be unbounded.\n");
      } else {
        logMessage(zc, "EXIT: Problem appears to be unbounded. Iterate is feasible and objective\n");
        logMessage(zc, "      magnitude > objrange.\n");
      }
      break;
    case -301: logMessage(zc, "EXIT: Problem is unbounded or infeasible.\n"); break;
    case -400: logMessage(zc, "EXIT: Iteration limit reached. Current point is feasible.\n"); break;
    case -401: logMessage(zc, "EXIT: Time limit reached. Current point is feasible.\n"); break;
    case -402:
      logMessage(zc, "EXIT: Function evaluation limit reached. Current point is feasible.\n");
      break;
    case -410: logMessage(zc, "EXIT: Iteration limit reached. Current point is infeasible.\n"); break;
    case -411: logMessage(zc, "EXIT: Time limit reached. Current point is infeasible.\n"); break;
    case -412:
      logMessage(zc, "EXIT: Function evaluation limit reached. Current point is infeasible.\n");
      break;
    case -500: logMessage(zc, "EXIT: Callback function error.\n"); break;
    case -501: logMessage(zc, "EXIT: LP solver error.\n"); break;
    case -502: logMessage(zc, "EXIT: Evaluation error.\n"); break;
    case -503: logMessage(zc, "EXIT: Not enough memory available to solve problem.\n"); break;
    case -504: logMessage(zc, "EXIT: Termination by user.\n"); break;
    case -600: logMessage(zc, "EXIT: Internal Error.  Please notify %s.\n", ZV_SUPPORT_CONTACT); break;
    // A code without a case still yields a message with its number, so it can't pass silently.
    default: printDefaultText(zc, rc); break;
  }
}
