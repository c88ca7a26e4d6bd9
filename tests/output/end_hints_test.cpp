/*
 * Checks which hints follow a solve, and their exact wording, by setting context fields directly
 * instead of solving. A table pairs a setup function with the expected text; the loop gives each
 * row a new model, applies the setup, captures the output and compares the whole of it. An empty
 * expected text means silence, so rows that suppress a hint sit beside rows that print it and
 * differ in a few fields.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "linalg/timers.h"
#include "output/end_hints.h"
#include "output/report_fixture.h"

namespace {

using ContextSetup = std::function<void(ZV_context *)>;

// Closing lines shared by the hints about an earlier feasible point, kept once so the expected
// texts cannot drift apart.
const std::string kBestIterateLines =
    "      Use API function ZV_get_best_feasible_iterate to retrieve this iterate\n"
    "      or set user option soltype=1 (bestfeas).\n";

// A solve that ended feasibly with objective `final`, having seen `best` earlier.
ContextSetup bestFeasible(int rc, int goal, double finalObj, double best) {
  // Captures by value, because the returned function runs in the test loop, long after these
  // parameters are gone.
  return [=](ZV_context *zc) {
    zc->returnCode = rc;
    zc->objGoal = goal;
    zc->app_f = finalObj;
    zc->bestFeasFound = 1;
    zc->bestFeasObj = best;
    zc->bestFeasFeasError = 2.5e-7;
  };
}

TEST(EndHints, EachHintAndItsConditions) {
  // Matches the setups with a final objective of 10 and an earlier best of 9.5; the 2.5e-7 is the
  // feasibility error that bestFeasible stores.
  const std::string lowerHint =
      "\nHINT: Zorvan terminated at a feasible point with objective value=1.000000e+01,\n"
      "      but had previously found a feasible point during the optimization with\n"
      "      a lower objective value=9.500000e+00 (with feasibility error=2.50e-07).\n" +
      kBestIterateLines;
  // For feasible ends the earlier point must be better by at least 5%: from 10, a best of 9.5 is
  // exactly 5% lower and prints, while 9.6 is 4% and does not. Maximising turns the comparison
  // round, so 10.5 prints and 9.0 does not. After the infeasible end -411 the objectives are not
  // weighed, and a best of 3 is reported although the final value was 1. Code -500 prints nothing
  // even with a far better best.
  struct Case {
    const char *what;
    ContextSetup setup;
    std::string text;
  } cases[] = {
      {"nothing", [](ZV_context *) {}, ""},
      {"finite differences", [](ZV_context *zc) { zc->fdErrTerminated = 1; },
       "\nHINT: Stopped because error in finite-difference gradient approximation exceeds\n"
       "      optimality tolerance.  Use findiff_terminate option to control\n"
       "      termination when using finite-differencing.\n"},
      {"multistart rule", [](ZV_context *zc) { zc->msRuleStopped = 1; },
       "\nHINT: Multi-start stopped because of a low estimated probability of finding\n"
       "      an unobserved solution. Set ms_terminate=0 to disable multi-start rule-based\n"
       "      termination procedure.\n"},
      {"ended infeasible", bestFeasible(-411, 0, 1.0, 3.0),
       "\nHINT: Zorvan terminated at an infeasible point, but had previously found a\n"
       "      feasible point during the optimization with objective value=3.000000e+00\n"
       "      (with feasibility error=2.50e-07).\n" +
           kBestIterateLines},
      {"exactly 5% lower", bestFeasible(0, 0, 10.0, 9.5), lowerHint},
      {"ended at a limit, 5% lower", bestFeasible(-401, 0, 10.0, 9.5), lowerHint},
      {"less than 5% lower", bestFeasible(0, 0, 10.0, 9.6), ""},
      {"maximising, higher", bestFeasible(-100, 1, 10.0, 10.5),
       "\nHINT: Zorvan terminated at a feasible point with objective value=1.000000e+01,\n"
       "      but had previously found a feasible point during the optimization with\n"
       "      a higher objective value=1.050000e+01 (with feasibility error=2.50e-07).\n" +
           kBestIterateLines},
      {"maximising, lower best", bestFeasible(0, 1, 10.0, 9.0), ""},
      {"other code", bestFeasible(-500, 0, 10.0, 1.0), ""},
      {"soltype bestfeas",
       [](ZV_context *zc) {
         // Calls the function that bestFeasible returns at once on this context, then adds
         // soltype=1. That option already asks for the best feasible point, so no advice follows.
         bestFeasible(-200, 0, 1.0, 3.0)(zc);
         zc->options.soltype = 1;
       },
       ""},
      {"cones", [](ZV_context *zc) { zc->numConesIdentified = 2; zc->options.bar_conic_enable = 0; },
       "\nHINT: Cone constraints were identified, but option bar_conic_enable=0.\n"
       "      Setting bar_conic_enable=1 may improve performance.\n"},
      {"least squares",
       [](ZV_context *zc) {
         // The value -1 goes with the constant objective named in the hint. The next row keeps
         // both settings and adds one general inequality, which is enough to silence it.
         zc->pre_objType = -1;
         zc->probClass.nEq = 3;
       },
       "\nHINT: The problem seems to be a least-squares model (i.e. the objective\n"
       "      function is constant and there are no general inequality constraints).\n"
       "      Using the Zorvan least-squares interface may improve performance.\n"},
      {"least squares with an inequality",
       [](ZV_context *zc) {
         zc->pre_objType = -1;
         zc->probClass.nEq = 3;
         zc->probClass.nGenIneq = 1;
       },
       ""},
      {"large problem",
       [](ZV_context *zc) {
         // Variables and constraints add up to 60000 + 40000 = 100000, the figure the next two
         // rows reach through app_n alone.
         zc->app_n = 60000;
         zc->app_m = 40000;
         zc->resolvedLinsolver = 5;
         zc->resolvedAlgorithm = 1;
       },
       "\nHINT: For large problems, one of the parallel linear solvers available in \n"
       "      Zorvan (e.g., linsolver=6, 7, or 8) may improve performance.\n"},
      {"large problem, parallel solver",
       [](ZV_context *zc) {
         // Solver 6 is among those the hint recommends, so there is nothing left to suggest.
         zc->app_n = 100000;
         zc->resolvedLinsolver = 6;
       },
       ""},
      {"large problem, augmented Lagrangian",
       [](ZV_context *zc) {
         zc->app_n = 100000;
         zc->resolvedAlgorithm = 6;
         zc->options.al_method = 1;
       },
       ""},
      {"convexity check time",
       [](ZV_context *zc) {
         // The hint needs the check to have been automatic: convex=-1 leaves the decision to the
         // solver, and convexFlag=1 is its result.
         zc->pre_isQuadratic = 1;
         zc->convexFlag = 1;
         zc->options.convex = -1;
         zc->timers->wallStart[0] = wallClockNow();
         // Moving the start back ten seconds makes the elapsed time about 10 s without waiting.
         // Against the 1 s in slot 48 that is 10.0%, and a delay below roughly 0.05 s before
         // printing still rounds to the same text.
         zc->timers->wallStart[0].sec -= 10;
         zc->timers->wallTotal[48] = 1.0f;
       },
       "\nHINT: Zorvan spent  10.0% of solution time (1.000000 secs) checking model\n"
       "      convexity. To skip the automatic convexity checker for QPs and QCQPs,\n"
       "      explicity set the user option convex=0 or convex=1.\n"},
      {"non-convex QCQP",
       [](ZV_context *zc) {
         // The return code matters here: the following row has the same model flags but leaves
         // returnCode alone, and expects no hint.
         zc->pre_isQcqp = 1;
         zc->options.convex = 0;
         zc->returnCode = -100;
       },
       "\nHINT: The problem appears to be a non-convex QP or QCQP.  It is advised to\n"
       "      experiment with different initialization strategies via the user option\n"
       "      ncvx_qcqp_init to try to improve performance or the solution quality.\n"},
      {"non-convex QCQP solved", [](ZV_context *zc) { zc->pre_isQcqp = 1; zc->options.convex = 0; }, ""},
      {"mixed-integer branch and bound",
       [](ZV_context *zc) {
         // mip_method selects the advice for integer models: 1 leads to mip_multistart, while 3 in
         // the next row leads to ms_enable.
         zc->integerModel = 1;
         zc->options.mip_method = 1;
       },
       "\nHINT: The problem may be a non-convex mixed-integer problem.  Set\n"
       "      mip_multistart=1 to enable a mixed-integer multistart heuristic,\n"
       "      which may improve the chances of finding the global solution.\n"},
      {"mixed-integer MISQP",
       [](ZV_context *zc) {
         zc->integerModel = 1;
         zc->options.mip_method = 3;
       },
       "\nHINT: The MISQP algorithm is just a heuristic for mixed-integer problems.\n"
       "      Use ms_enable=1 to enable a multistart heuristic, which may improve\n"
       "      the chances of finding the global solution.\n"},
  };
  for (const Case &c : cases) {
    // A new model for each row keeps flags set by one setup from triggering hints in the next.
    zvtest::ReportModel m;
    c.setup(m.zc.get());
    zvtest::OutputCapture out(m.zc.get());
    printEndHints(m.zc.get());
    // Compares the complete output, so an additional unexpected hint fails the row just as a
    // missing one does.
    EXPECT_EQ(out.text(), c.text) << c.what;
  }
}

}  // namespace
