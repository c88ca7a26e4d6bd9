/*
 * Runs the closing output in one fixed sequence: printFinal derives the relative errors, sends the
 * CSV line, then passes the log text through the exit, hint, statistics and vector printers. The
 * report can end early: outlev 0 silences the log but not the CSV, and an integer model stops
 * after the multistart line. Clones report into their owner's CSV file, so that write is
 * serialised across threads. Counters, timers and names are read from the context, while the
 * point, errors and multipliers come in as arguments.
 */
#include "output/final_report.h"

#include <cmath>

#include "linalg/timers.h"
#include "output/csv_stats.h"
#include "output/end_hints.h"
#include "output/exit_text.h"
#include "output/message.h"
#include "output/model_table.h"

namespace {

constexpr int kMultiAlgorithm = 5;
constexpr int kAugLagAlgorithm = 6;
constexpr int kPdlpLpAlgorithm = 4;
constexpr int kTimerSlotEvaluations = 5;

// The context whose CSV file receives the line: clones of multistart,
// multi-algorithm and tuner runs write into their owner's file.
ZV_context *runOwner(ZV_context *zc) {
  // userParams is read here as a pointer to a record that begins with the owner's context pointer.
  // csvOwner tests the run flags before calling, because an unflagged context gives no ground for
  // that cast. A null record or owner falls back to the context itself.
  auto *const *runRecord = static_cast<ZV_context *const *>(zc->userParams);
  return runRecord != nullptr && *runRecord != nullptr ? *runRecord : zc;
}
ZV_context *csvOwner(ZV_context *zc) {
  // Tested ahead of isMultistartRun, so a context carrying both flags takes its owner from the
  // record and not from rootContext.
  if (zc->isMultiAlgRun != 0 || zc->isOldMultistartRun != 0) return runOwner(zc);
  if (zc->isMultistartRun != 0) return zc->rootContext != nullptr ? zc->rootContext : zc;
  if (zc->isTunerRun != 0) return runOwner(zc);
  return zc;
}

void printMultistartLine(ZV_context *zc, int rc) {
  const SolverOptions &o = zc->options;
  if (rc == 0) {
    logMessage(zc, std::fabs(o.fstopval) < o.objrange
                       ? "MULTISTART: Best optimal or satisfactory solution is returned.\n"
                       : "MULTISTART: Best locally optimal solution is returned.\n");
  } else {
    logMessage(zc, zc->msFeasibleFound != 0 ? "MULTISTART: Best feasible solution estimate is returned.\n"
                                            : "MULTISTART: Least infeasible point is returned.\n");
  }
}

// Evaluation time is not shown when several threads computed finite
// differences, since their time overlaps.
bool parallelFiniteDifferences(const ZV_context *zc) {
  return zc->options.gradopt != 1 && zc->findiffKindsUsed != 0 && zc->findiffThreadsUsed != 1;
}

void printTimes(ZV_context *zc) {
  const TimerBlock *tb = zc->timers;
  if (tb == nullptr) return;
  // Each mode has its own pair of slots, and the wall and CPU numbers can differ: multi-algorithm
  // uses 33 and 3. A wallSlot still at 0 also marks a plain run, the one case in which evaluation
  // time may be printed.
  int wallSlot = 0;
  int cpuSlot = 0;
  if (zc->options.ms_enable == 1) {
    wallSlot = 1;
    cpuSlot = 1;
  } else if (zc->resolvedAlgorithm == kMultiAlgorithm) {
    wallSlot = 33;
    cpuSlot = 3;
  }
  logMessage(zc, "Total program time (secs)           =  %12.5f (%10.3f CPU time)\n",
             timerElapsed(tb, wallSlot), cpuTimerElapsed(tb, cpuSlot));
  if (wallSlot == 0 && !parallelFiniteDifferences(zc)) {
    logMessage(zc, "Time spent in evaluations (secs)    =  %12.5f\n", tb->wallTotal[kTimerSlotEvaluations]);
  }
}

void printStatisticsBlock(ZV_context *zc, double objective, double absFeas, double relFeas,
                     double absOpt, double relOpt) {
  logMessage(zc, "\n");
  logMessage(zc, "Final Statistics\n");
  logMessage(zc, "----------------\n");
  logMessage(zc, "Final objective value               = %22.14e\n", objective);
  logMessage(zc, "Final feasibility error (abs / rel) =   %8.2e / %8.2e\n", absFeas, relFeas);
  logMessage(zc, "Final optimality error  (abs / rel) =   %8.2e / %8.2e\n", absOpt, relOpt);
  logMessage(zc, "# of iterations                     = %10d \n", zc->nIters);
  // These are the conditions under which the iteration log heads its last column "SubIts", so the
  // summary and the log both speak of subproblem iterations.
  if (zc->pre_isLinear != 0 && zc->options.lp_algorithm == kPdlpLpAlgorithm &&
      zc->resolvedAlgorithm == kAugLagAlgorithm) {
    logMessage(zc, "# of subproblem iterations          = %10d \n", zc->alSubIterTotal);
  } else {
    logMessage(zc, "# of CG iterations                  = %10d \n", zc->nCGIters);
  }
  // The two counters are shared: a least-squares solve shows its function and gradient counts as
  // residual and Jacobian evaluations.
  if (zc->leastSquares != 0) {
    logMessage(zc, "# of residual evaluations           = %10d\n", zc->nFCEvals);
    logMessage(zc, "# of Jacobian evaluations           = %10d\n", zc->nGAEvals);
  } else {
    logMessage(zc, "# of function evaluations           = %10d\n", zc->nFCEvals);
    logMessage(zc, "# of gradient evaluations           = %10d\n", zc->nGAEvals);
  }
  if (zc->resolvedHessopt == 1) {
    logMessage(zc, "# of Hessian evaluations            = %10d\n", zc->nHEvals);
  } else if (zc->resolvedHessopt == 5) {
    logMessage(zc, "# of Hessian-vector product evals   = %10d\n", zc->nHVEvals);
  }
  printTimes(zc);
}

// The name of entry i, or null when the list or that entry has none.
const char *entryName(char *const *names, int32_t i) { return names != nullptr ? names[i] : nullptr; }

// Level 5 prints the solution alone; from 6 on the multipliers stand beside constraints and
// variables. Without lambda, level 6 prints no vector at all, not even x.
void printVectors(ZV_context *zc, int32_t n, int32_t m, const double *x, const double *c,
                  const double *lambda) {
  const int outlev = zc->options.outlev;
  if (outlev == 5 && x != nullptr) {
    logMessage(zc, "\nSolution Vector\n---------------\n");
    for (int32_t j = 0; j < n; ++j) {
      if (const char *name = entryName(zc->app_xNames, j)) {
        logMessage(zc, "%15s = %19.12g\n", name, x[j]);
      } else {
        logMessage(zc, "x[%8d] = %19.12g\n", j, x[j]);
      }
    }
  }
  if (outlev < 6 || lambda == nullptr) return;
  if (m > 0 && c != nullptr) {
    logMessage(zc, "\nConstraint Vector \t\t     Lagrange Multipliers\n");
    logMessage(zc, "----------------- \t\t     ---------------------\n");
    for (int32_t i = 0; i < m; ++i) {
      if (const char *name = entryName(zc->app_cNames, i)) {
        logMessage(zc, "%15s = %19.12g,  lambda[%8d] = %19.12g\n", name, c[i], i, lambda[i]);
      } else {
        logMessage(zc, "c[%8d] = %19.12g,   lambda[%8d] = %19.12g\n", i, c[i], i, lambda[i]);
      }
    }
  }
  if (x == nullptr) return;
  logMessage(zc, "\nSolution Vector\n---------------\n");
  for (int32_t j = 0; j < n; ++j) {
    if (const char *name = entryName(zc->app_xNames, j)) {
      // Variable multipliers follow the m constraint multipliers: with m = 2, x[1] belongs to
      // lambda[3].
      logMessage(zc, "%15s = %19.12g,  lambda[%8d] = %19.12g\n", name, x[j], m + j, lambda[m + j]);
    } else {
      logMessage(zc, "x[%8d] = %19.12g,   lambda[%8d] = %19.12g\n", j, x[j], m + j, lambda[m + j]);
    }
  }
}

}  // namespace

void printFinal(ZV_context *zc, int writeCsv, int rc, int32_t n, int32_t m, const double *x,
                double objective, double absFeasError, double feasScale, double absOptError,
                double optScale, const double *c, const double *lambda, int printStatistics) {
  const double relFeas = absFeasError / feasScale;
  const double relOpt = absOptError / optScale;
  if (writeCsv != 0) {
    // The option is read from the owner because the line goes into its file; a clone's own setting
    // has no effect.
    ZV_context *owner = csvOwner(zc);
    if (owner->options.out_csvinfo != 0) {
#pragma omp critical(csvprint)
      // The named critical section admits one thread at a time, so lines from clones running in
      // parallel don't mix.
      writeCsvLine(owner, zc, rc, objective, absFeasError, relFeas, absOptError, relOpt);
    }
  }
  const SolverOptions &o = zc->options;
  if (o.outlev == 0) return;
  logMessage(zc, "\n");
  if (o.ms_enable == 1) printMultistartLine(zc, rc);
  if (zc->integerModel != 0) return;
  printExitText(zc, rc);
  if (o.soltype == 1) {
    logMessage(zc, zc->bestFeasFound != 0 ? "\nNOTE: Zorvan returning the best feasible iterate.\n"
                                          : "\nNOTE: Zorvan returning the least infeasible iterate.\n");
  }
  if (o.out_hints == 1) printEndHints(zc);
  // With nlp_algorithm -1 or -2 the run stops after presolve or at the initial point, so there are
  // no iterations to summarise.
  if (printStatistics != 0 && o.nlp_algorithm != -1 && o.nlp_algorithm != -2) {
    printStatisticsBlock(zc, objective, absFeasError, relFeas, absOptError, relOpt);
    printVectors(zc, n, m, x, c, lambda);
    // Tests a single bit of a mask, so other internal output flags can be set along with it.
    if ((o.outlev_internal & ZV_OUTLEV_INTERNAL_FEAS_EXPLAIN) != 0) printFeasibilityReport(zc, x, c);
  }
  logMessage(zc, "\n");
  logMessage(zc, "===============================================================================\n");
  logMessage(zc, "\n");
}

// The gcc numbers come from the compiler's macros; the rest of the line is literal text. Flushing
// puts the line in the file even if the process dies soon after.
void printBuildInfo(FILE *file) {
  std::fprintf(file, "Built %s", "Aug 26 2025");
  std::fprintf(file, " for Linux (x86 64-bit)");
  std::fprintf(file, ", gcc %d.%d", __GNUC__, __GNUC_MINOR__);
  std::fprintf(file, "\n");
  std::fflush(file);
}
