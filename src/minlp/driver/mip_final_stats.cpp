// printFinalStats: the classic engine's EXIT text by result, method and
// convexity, the gap of the MINLP object, the cut counters of the context,
// the times, with mip_debug the MINLP timing block in the debug file and,
// with out_csvinfo, the CSV line written in "csvprint".
#include "minlp/driver/mip_final_stats.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "context/context.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_report_parts.h"
#include "minlp/driver/mip_timers.h"
#include "minlp/driver/mip_timing_report.h"
#include "output/csv_stats.h"
#include "output/end_hints.h"
#include "output/message.h"

namespace {

constexpr int kMethodMisqp = 3;
// Largest percentage printed in fixed notation; beyond it printGap changes to exponent form to
// keep the column short.
constexpr double kPercentLimit = 1000000.0;
constexpr int kRuleWidth = 75;
constexpr int kVectorLevel = 5;

// Chooses the text by result code. For result 0 the wording claims only what the method and
// convexity support: plain optimality for pre_convexity 1, optimality assuming convexity for 0,
// and a merely satisfactory solution otherwise. MISQP instead reports that the objective reached
// fstopval, as a lower bound when objGoal is 1 and as an upper bound otherwise.
void printExit(ZV_context *zc, int result, bool misqp) {
  const SolverOptions &o = zc->options;
  if (result == 0) {
    if (misqp) {
      logMessage(zc, "EXIT: Satisfactory solution found.\n");
      logMessage(zc, zc->objGoal == 1 ? "      The solution estimate is feasible with objective >= %e\n"
                                       : "      The solution estimate is feasible with objective <= %e\n",
                 o.fstopval);
    } else if (zc->pre_convexity == 1) {
      logMessage(zc, "EXIT: Optimal solution found.\n");
    } else if (zc->pre_convexity == 0) {
      logMessage(zc, "EXIT: Optimal solution found (assuming convexity).\n");
    } else {
      logMessage(zc, "EXIT: Satisfactory solution found.\n");
      logMessage(zc, "      The solution estimate is feasible and satisfies the optimality gap\n");
      logMessage(zc, "      tolerance. Optimality not verified since model is non-convex.\n");
    }
    return;
  }
  // Both codes share the first line of the text, and the reason follows: -103 is the objective
  // change against ftol, -101 the step against xtol. For xtol the iteration count is left out when
  // it is 1.
  if (result == -101 || result == -103) {
    logMessage(zc, "EXIT: MISQP converged to a feasible solution estimate; terminate because the\n");
    if (result == -103) {
      logMessage(zc, "      relative change in the objective function < %e for %d consecutive\n", o.ftol,
                 o.ftol_iters);
      logMessage(zc, "      feasible iterations.\n");
    } else if (o.xtol_iters == 1) {
      logMessage(zc, "      relative change in solution estimate < xtol.\n");
    } else {
      logMessage(zc, "      relative change in solution estimate < xtol for %d consecutive iterations.\n",
                 o.xtol_iters);
    }
    return;
  }
  if (result == -102) {
    logMessage(zc, "EXIT: MISQP feasible solution estimate cannot be improved.\n");
  } else if (result <= -200 && result >= -205) {
    // MISQP has its own wording only for -200 to -202. With -203 to -205 it prints the same
    // infeasibility text as the other methods.
    logMessage(zc, misqp && result >= -202 ? "EXIT: MISQP algorithm completed. No integer feasible point found.\n"
                                           : "EXIT: Problem appears to be infeasible.\n");
  } else if (result == -403) {
    logMessage(zc, misqp ? "EXIT: MISQP algorithm completed. Integer feasible point found.\n"
                         : zorvan::kExploredFeasibleText);
  } else if (result == -413) {
    logMessage(zc, misqp ? "EXIT: MISQP algorithm completed. No integer feasible point found.\n"
                         : zorvan::kExploredInfeasibleText);
  } else if (!zorvan::print_shared_mip_exit_text(zc, result)) {
    zorvan::print_unknown_mip_exit_text(zc, result);
  }
}

// Accepts a null solver, which lets printGap and writeCsv ask for gaps only when there is both a
// solver and an incumbent.
bool hasIncumbent(const MINLPsolver *solver) { return solver != nullptr && MINLPhasIncumbent(solver) != 0; }

void printGap(ZV_context *zc, const MINLPsolver *solver, double objective) {
  logMessage(zc, "Final optimality gap (abs / rel)   =");
  if (!hasIncumbent(solver)) {
    logMessage(zc, "   Infinity\n");
    return;
  }
  const double gap = MINLPgetAbsGap(solver);
  // The denominator is at least 1, so an objective near zero does not blow up the ratio. A gap of
  // 0.5 at objective 200 gives 0.0025, printed as 0.25%, while at objective 0.1 it stays 0.5, or
  // 50%.
  const double relative = gap / std::fmax(1.0, std::fabs(objective));
  logMessage(zc, "%10.2e / %10.2e", gap, relative);
  const double percent = 100.0 * relative;
  logMessage(zc, std::fabs(percent) <= kPercentLimit ? " (%5.2f%%)\n" : " (%10.2e%%)\n", percent);
}

// Prints nothing unless at least one family has the setting that earns it a line of its own: 2 for
// knapsack, zero-half, clique and MIR, 1 for lift and project, 1 or 2 for Gomory.
void printCuts(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  const bool gomory = o.mip_gomory == 1 || o.mip_gomory == 2;
  if (!(o.mip_knapsack == 2 || o.mip_zerohalf == 2 || o.mip_clique == 2 || o.mip_mir == 2 || gomory ||
        o.mip_liftproject == 1))
    return;
  const int knapsack = zc->cutCountKnapsackRoot + zc->cutCountKnapsackTree;
  const int zeroHalf = zc->cutCountZeroHalfRoot + zc->cutCountZeroHalfTree;
  const int clique = zc->cutCountCliqueRoot + zc->cutCountCliqueTree;
  // The total adds the counters of all six families, whether or not their own line follows. With 4
  // knapsack cuts under mip_knapsack 1 and 3 MIR cuts under mip_mir 2 it shows 7, but only the MIR
  // line appears below.
  logMessage(zc, "# of cuts                           = %8d\n",
             knapsack + zeroHalf + clique + zc->cutCountMir + zc->cutCountLiftProject + zc->cutCountGomory);
  if (o.mip_knapsack == 2) logMessage(zc, "  # of knapsack cuts                = %8d\n", knapsack);
  if (o.mip_zerohalf == 2) logMessage(zc, "  # of zerohalf cuts                = %8d\n", zeroHalf);
  if (o.mip_clique == 2) logMessage(zc, "  # of clique cuts                  = %8d\n", clique);
  if (o.mip_mir == 2) logMessage(zc, "  # of mixed integer rounding cuts  = %8d\n", zc->cutCountMir);
  if (o.mip_liftproject == 1) logMessage(zc, "  # of lift and project cuts        = %8d\n", zc->cutCountLiftProject);
  if (gomory) logMessage(zc, "  # of gomory mixed-integer cuts        = %8d\n", zc->cutCountGomory);
}

void writeCsv(ZV_context *zc, const MINLPsolver *solver, int result, double objective, bool misqp) {
  if (zc->options.out_csvinfo != 1) return;
  // MISQP runs and runs without an incumbent have no gap to report, so DBL_MAX is written in both
  // gap columns.
  const bool gaps = !misqp && hasIncumbent(solver);
  const double absGap = gaps ? MINLPgetAbsGap(solver) : DBL_MAX;
  const double relGap = gaps ? MINLPgetRelGap(solver) : DBL_MAX;
#pragma omp critical(csvprint)
  {
    openCsvFile(zc);
    writeCsvHeader(zc);
    writeCsvLine(zc, zc, result, objective, DBL_MAX, DBL_MAX, absGap, relGap);
    closeCsvFile(zc);
  }
}

}  // namespace

// Writes the exit text, the statistics and then the optional outputs. The solver may be null, in
// which case the node and subproblem counts print as 0 and the gap as Infinity.
void printFinalStats(ZV_context *zc, int result, const double *x, const double *lambda,
                     const double *c, double objective) {
  (void)lambda;
  const MINLPsolver *solver = zc->mipSolver;
  const SolverOptions &o = zc->options;
  const bool misqp = o.mip_method == kMethodMisqp;
  logMessage(zc, "\n");
  printExit(zc, result, misqp);
  if (o.out_hints == 1) printEndHints(zc);
  logMessage(zc, "\nFinal Statistics for MIP\n------------------------\n");
  logMessage(zc, "Final objective value               = %22.14e\n", objective);
  if (misqp) {
    // The scale is kept at 1 or more, so the relative error never exceeds the absolute one: 1e-6
    // with scale 100 prints 1e-8, and with scale 0.01 it stays 1e-6.
    const double scale = std::fmax(1.0, zc->feasErrorScale);
    logMessage(zc, "Final feasibility error (abs / rel) =   %8.2e / %8.2e\n", zc->absFeasError,
               zc->absFeasError / scale);
    logMessage(zc, "# of iterations                     = %10d\n", zc->nIters);
    logMessage(zc, "# of function evaluations           = %10d\n", zc->nFCEvals);
  } else {
    printGap(zc, solver, objective);
    logMessage(zc, "# of nodes processed                = %8d\n", solver != nullptr ? MINLPgetNumNodes(solver) : 0);
    logMessage(zc, "# of subproblems processed          = %8d\n",
               solver != nullptr ? MINLPgetNumSubproblems(solver) : 0);
    // LP iterations are reported only when the solver treats the problem as linear.
    if (solver != nullptr && MINLPisLinear(solver) != 0) {
      logMessage(zc, "# of LP iterations                  = %8d\n", MINLPgetNumIters(solver));
    }
    printCuts(zc);
  }
  logMessage(zc, "Total program time (secs)           =  %12.5f (%10.3f CPU time)\n", zorvan::mip_solve_seconds(zc),
             zorvan::mip_solve_cpu_seconds(zc));
  logMessage(zc, "Time spent in evaluations (secs)    =  %12.5f\n",
             zorvan::timer_slot_seconds(zc, zorvan::kEvaluationSlot));
  // Only outlev 5 and 6 get this extra blank line ahead of the vectors.
  if (o.outlev == kVectorLevel || o.outlev == kVectorLevel + 1) logMessage(zc, "\n");
  zorvan::print_mip_vectors(zc, x, c);
  logMessage(zc, "\n%s\n\n", std::string(kRuleWidth, '=').c_str());
  // The file is tested as well as the option, because mip_debug can be 1 while no debug file is
  // open.
  if (o.mip_debug == 1 && solver != nullptr && MINLPgetDebugFile(solver) != nullptr)
    zorvan::write_minlp_timing(zc, MINLPgetDebugFile(solver));
  writeCsv(zc, solver, result, objective, misqp);
}
