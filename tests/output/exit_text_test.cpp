/*
 * Checks the closing message printed for a solver return code, including the variants that depend
 * on options and on the state of the solve. Rows of a table give the code, a function that adjusts
 * the context, and the full expected text. The loop builds a new model for each row, applies the
 * adjustment, captures what printExitText writes and compares it exactly. Small helpers build the
 * texts that contain the code itself, so rows for unknown and fatal codes need only the number.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "output/exit_text.h"
#include "output/report_fixture.h"

namespace {

using ContextSetup = std::function<void(ZV_context *)>;

// For rows whose text is expected with the model exactly as ReportModel builds it.
const ContextSetup kNone = [](ZV_context *) {};

// Takes the contact from the same macro as the -600 row, so changing the contact does not break
// the expected texts.
std::string notifyLine() { return std::string("      Please notify ") + ZV_SUPPORT_CONTACT + ".\n"; }
// The code is printed as a signed number, which the rows for -1 and 5 both exercise. Codes lying
// between known ones end up here too: -403 and -406 follow the limits -400 to -402 but have no
// text of their own.
std::string unknownCode(int rc) {
  return "EXIT: Unknown termination code " + std::to_string(rc) + ".\n" + notifyLine();
}
// Expected for -505, -515 and -521. The range stops there, since -522 already counts as an unknown
// code, and -500 to -504 have their own messages.
std::string fatal(int rc) {
  return "EXIT: Fatal Error, ZVL_RC = " + std::to_string(rc) + ".  Please check the User Manual.\n";
}

TEST(ExitText, EveryReturnCodeAndVariant) {
  // Code -300 has the subtlest variants. A linear model with algorithm 3 or 4 gets the short text.
  // Otherwise the size of the objective decides: -2e20, or 2e20 when maximising, adds the remark
  // about objrange, while -4e18 does not. The limit in force therefore lies between those
  // magnitudes.
  struct Case {
    // Handed to printExitText as an argument; the setups never store it in the context.
    int rc;
    // Separates rows that share a code. For 0, multistart with fstopval 5 gives "Optimal or
    // satisfactory" but 1e30 gives the ordinary text, and nlp_algorithm -1, -2 and -3 each change
    // the message. For -101 and -201, xtol_iters=1 drops the count of consecutive iterations that
    // 5 or 3 would print. For -200, the longer texts need presolveDone, and convexFlag then turns
    // "locally infeasible" into a definite statement.
    ContextSetup setup;
    // The whole output with its line breaks and trailing blanks, such as the one after "try
    // multistart" in the -200 text.
    std::string text;
  } cases[] = {
      {0, kNone, "EXIT: Locally optimal solution found.\n"},
      {0, [](ZV_context *zc) { zc->options.ms_enable = 1; zc->options.fstopval = 5; },
       "EXIT: Optimal or satisfactory solution found.\n"},
      {0, [](ZV_context *zc) { zc->options.ms_enable = 1; zc->options.fstopval = 1e30; },
       "EXIT: Locally optimal solution found.\n"},
      {0, [](ZV_context *zc) { zc->fstopvalReached = 1; zc->options.fstopval = 1.5; },
       "EXIT: Satisfactory solution found.\n"
       "      The solution estimate is feasible with objective <= 1.500000e+00\n"},
      {0, [](ZV_context *zc) { zc->fstopvalReached = 1; zc->objGoal = 1; zc->options.fstopval = 1.5; },
       "EXIT: Satisfactory solution found.\n"
       "      The solution estimate is feasible with objective >= 1.500000e+00\n"},
      {0, [](ZV_context *zc) { zc->options.nlp_algorithm = -1; }, "EXIT: Termination after presolve.\n"},
      {0, [](ZV_context *zc) { zc->options.nlp_algorithm = -2; }, "EXIT: Termination after initial point.\n"},
      {0, [](ZV_context *zc) { zc->options.nlp_algorithm = -3; }, "EXIT: Unknown termination.\n"},
      {0, [](ZV_context *zc) { zc->convexFlag = 1; }, "EXIT: Optimal solution found.\n"},
      {-100, kNone,
       "EXIT: Primal feasible solution estimate cannot be improved. It appears to be\n"
       "      optimal, but desired accuracy in dual feasibility could not be achieved.\n"},
      {-101, [](ZV_context *zc) { zc->options.xtol_iters = 1; },
       "EXIT: Primal feasible solution; terminate because the relative change in\n"
       "      solution estimate < xtol.\n"},
      {-101, [](ZV_context *zc) { zc->options.xtol_iters = 5; },
       "EXIT: Primal feasible solution; terminate because the relative change in\n"
       "      solution estimate < xtol for 5 consecutive iterations.\n"},
      {-102, kNone,
       "EXIT: Primal feasible solution estimate cannot be improved; desired accuracy\n"
       "      in dual feasibility could not be achieved.\n"},
      {-103, [](ZV_context *zc) { zc->options.ftol = 1e-6; zc->options.ftol_iters = 4; },
       "EXIT: Primal feasible solution; terminate because the relative change in\n"
       "      the objective function < 1.000000e-06 for 4 consecutive feasible iterations.\n"
       "      Decrease ftol or increase ftol_iters to try for more accuracy.\n"},
      {-200, kNone, "EXIT: The problem is determined to be infeasible.\n"},
      {-200, [](ZV_context *zc) { zc->presolveDone = 1; zc->convexFlag = 1; },
       "EXIT: Convergence to an infeasible point. The problem is determined\n"
       "      to be infeasible.\n"},
      {-200, [](ZV_context *zc) { zc->presolveDone = 1; },
       "EXIT: Convergence to an infeasible point. Problem appears to be locally\n"
       "      infeasible. If problem is believed to be feasible, try multistart \n"
       "      to search for feasible points, or decrease infeastol.\n"},
      {-201, [](ZV_context *zc) { zc->options.xtol_iters = 1; },
       "EXIT: Terminate at infeasible point because the relative change in solution\n"
       "      estimate < xtol.\n"},
      {-201, [](ZV_context *zc) { zc->options.xtol_iters = 3; },
       "EXIT: Terminate at infeasible point because the relative change in solution\n"
       "      estimate < xtol for 3 consecutive iterations.\n"},
      {-202, [](ZV_context *zc) { zc->convexFlag = 1; },
       "EXIT: Current infeasible solution estimate cannot be improved.\n"},
      {-202, kNone,
       "EXIT: Current infeasible solution estimate cannot be improved. Problem may\n"
       "      be locally infeasible. If problem is believed to be feasible, try\n"
       "      multistart to search for feasible points.\n"},
      {-203, kNone, "MULTISTART: No primal feasible point found.\n"},
      {-204, kNone, "EXIT: Problem determined to be infeasible with respect to constraint bounds.\n"},
      {-205, kNone, "EXIT: Problem determined to be infeasible with respect to variable bounds.\n"},
      {-300, [](ZV_context *zc) { zc->pre_isLinear = 1; zc->resolvedAlgorithm = 3; },
       "EXIT: Problem appears to be unbounded.\n"},
      {-300, [](ZV_context *zc) { zc->pre_isLinear = 1; zc->resolvedAlgorithm = 4; },
       "EXIT: Problem appears to be unbounded.\n"},
      {-300, [](ZV_context *zc) { zc->pre_isLinear = 1; zc->resolvedAlgorithm = 1; zc->app_f = -2e20; },
       "EXIT: Problem appears to be unbounded. Iterate is feasible and objective\n"
       "      magnitude > objrange.\n"},
      {-300, [](ZV_context *zc) { zc->resolvedAlgorithm = 3; zc->objGoal = 1; zc->app_f = 2e20; },
       "EXIT: Problem appears to be unbounded. Iterate is feasible and objective\n"
       "      magnitude > objrange.\n"},
      // Diverging iterates whose objective has not passed objrange.
      {-300, [](ZV_context *zc) { zc->resolvedAlgorithm = 1; zc->app_f = -4e18; },
       "EXIT: Problem appears to be unbounded.\n"},
      {-301, kNone, "EXIT: Problem is unbounded or infeasible.\n"},
      {-400, kNone, "EXIT: Iteration limit reached. Current point is feasible.\n"},
      {-401, kNone, "EXIT: Time limit reached. Current point is feasible.\n"},
      {-402, kNone, "EXIT: Function evaluation limit reached. Current point is feasible.\n"},
      {-403, kNone, unknownCode(-403)},
      {-406, kNone, unknownCode(-406)},
      {-410, kNone, "EXIT: Iteration limit reached. Current point is infeasible.\n"},
      {-411, kNone, "EXIT: Time limit reached. Current point is infeasible.\n"},
      {-412, kNone, "EXIT: Function evaluation limit reached. Current point is infeasible.\n"},
      {-413, kNone, unknownCode(-413)},
      {-416, kNone, unknownCode(-416)},
      {-500, kNone, "EXIT: Callback function error.\n"},
      {-501, kNone, "EXIT: LP solver error.\n"},
      {-502, kNone, "EXIT: Evaluation error.\n"},
      {-503, kNone, "EXIT: Not enough memory available to solve problem.\n"},
      {-504, kNone, "EXIT: Termination by user.\n"},
      {-505, kNone, fatal(-505)},
      {-515, kNone, fatal(-515)},
      {-521, kNone, fatal(-521)},
      {-522, kNone, unknownCode(-522)},
      {-523, kNone, unknownCode(-523)},
      {-532, kNone, unknownCode(-532)},
      {-600, kNone, std::string("EXIT: Internal Error.  Please notify ") + ZV_SUPPORT_CONTACT + ".\n"},
      {-1, kNone, unknownCode(-1)},
      {5, kNone, unknownCode(5)},
  };
  for (const Case &c : cases) {
    // Built anew for each row, because options and flags set by one row would otherwise select the
    // wrong variant in a later one.
    zvtest::ReportModel m;
    c.setup(m.zc.get());
    zvtest::OutputCapture out(m.zc.get());
    printExitText(m.zc.get(), c.rc);
    // Several rows share a code, so the printed code narrows a failure down and the differing text
    // identifies the row.
    EXPECT_EQ(out.text(), c.text) << "code " << c.rc;
  }
}

}  // namespace
