/*
 * Formats the progress table of a solve: printIterLogHeader writes the titles and the first row,
 * printIterLogLine the rows after it. Both convert the objective with shownObjective and choose
 * the last column by the same settings. Titles and values therefore line up as long as the caller
 * passes a level on the same side of 4 and the algorithm settings don't change in between.
 */
#include "output/iter_log.h"

#include "output/message.h"

namespace {

constexpr int kAugLagAlgorithm = 6;
constexpr int kPdlpLpAlgorithm = 4;

// The objective as the host sees it: unscaled and with its natural sign.
double shownObjective(const ZV_context *zc, double objective) {
  // The objective's factor sits right after the pre_m constraint factors. With a factor of 0.01 an
  // internal 5 becomes 500, and objGoal 1 then shows -500, since maximisation works on the negated
  // objective.
  if (zc->options.scale != 0 && zc->scaleFactors != nullptr) objective /= zc->scaleFactors[zc->pre_m];
  return zc->objGoal == 1 ? -objective : objective;
}

// The augmented Lagrangian method solving an LP with the first-order method
// logs its subproblem iterations; otherwise that method logs its penalty.
bool alLpMode(const ZV_context *zc) {
  return zc->pre_isLinear != 0 && zc->options.lp_algorithm == kPdlpLpAlgorithm;
}
bool lastColumnIsPenalty(const ZV_context *zc) {
  return zc->resolvedAlgorithm == kAugLagAlgorithm && !alLpMode(zc);
}

}  // namespace

void printIterLogHeader(ZV_context *zc, int level, int iteration, double objective, double feasError) {
  const double shown = shownObjective(zc, objective);
  logMessage(zc, "\n");
  const char *last = "CGits ";
  if (zc->resolvedAlgorithm == kAugLagAlgorithm) last = alLpMode(zc) ? "SubIts " : "PenVal ";
  if (level >= 4) {
    logMessage(zc, "  Iter     fCount     Objective      FeasError   OptError    ||Step||    %s\n", last);
    logMessage(zc, "--------  --------  --------------  ----------  ----------  ----------  -------\n");
    // The row stops after the feasibility error, as no optimality error or step length is passed
    // in for the starting point.
    logMessage(zc, "%8d  %8d  %14.6e %11.3e\n", iteration, zc->nFCEvals, shown, feasError);
  } else {
    logMessage(zc, "  Iter      Objective      FeasError   OptError    ||Step||    %s\n", last);
    logMessage(zc, "--------  --------------  ----------  ----------  ----------  -------\n");
    logMessage(zc, "%8d  %14.6e %11.3e\n", iteration, shown, feasError);
  }
}

void printIterLogLine(ZV_context *zc, int level, const IterLogCounters &counters, uint32_t count,
                      int lineKind, double objective, double feasError, double optError,
                      double stepNorm) {
  const bool accepted = lineKind == ITER_LOG_ACCEPTED || lineKind == ITER_LOG_ACCEPTED_ALT;
  bool withEvals = false;
  // A line of kind 2, say, is dropped at level 4. At level 2 it passes once the solve is done and
  // takes the narrow form, because withEvals stays false.
  if (accepted) {
    withEvals = level >= 4;
  } else if (level != 2 || zc->solveState != SOLVE_STATE_DONE) {
    return;
  }
  const double shown = shownObjective(zc, objective);
  const bool penalty = lastColumnIsPenalty(zc);
  // The penalty is floating point and count an unsigned integer, so the format has to change
  // together with the argument.
  if (withEvals && penalty) {
    logMessage(zc, "%8u  %8u  %14.6e %11.3e %11.3e %11.3e  %7.1e\n", counters.iteration,
               counters.fEvals, shown, feasError, optError, stepNorm, zc->alPenalty);
  } else if (withEvals) {
    logMessage(zc, "%8u  %8u  %14.6e %11.3e %11.3e %11.3e  %7u\n", counters.iteration,
               counters.fEvals, shown, feasError, optError, stepNorm, count);
  } else if (penalty) {
    logMessage(zc, "%8u  %14.6e %11.3e %11.3e %11.3e  %7.1e\n", counters.iteration, shown,
               feasError, optError, stepNorm, zc->alPenalty);
  } else {
    logMessage(zc, "%8u  %14.6e %11.3e %11.3e %11.3e  %7u\n", counters.iteration, shown,
               feasError, optError, stepNorm, count);
  }
}
