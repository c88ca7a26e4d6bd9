// Opening fails with -503 when the record cannot be allocated and -505 when
// a file cannot be created; writing never fails a run.
#include "output/barrier_debug_files.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <new>

#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/state/barrier_state.h"
#include "interior/feasibility/constraint_penalty.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "linalg/blas.h"
#include "linalg/cpu_info.h"
#include "linalg/timers.h"
#include "output/debug_summary.h"
#include "output/debug_tables.h"
#include "output/final_report.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

constexpr int kHeaderEvery = 20;
// The number of leading slots that receive a row per iteration. The direct and profile files come
// after them and are not covered by the table flushes.
constexpr int kTableCount = 5;
const char *const kRule = "---------------------------------------\n";
// Indexed by the BAR_DEBUG slots, so names and slot numbers have to change together.
const char *const kNames[BAR_DEBUG_FILE_COUNT] = {"zdbg_summIP.log",    "zdbg_stepIP.log",   "zdbg_barrierIP.log",
                                                  "zdbg_normalIP.log",  "zdbg_tangIP.log",   "zdbg_directIP.log",
                                                  "zdbg_profileIP.log"};

// Positions in TimerBlock::wallTotal used by the timing summary. The matrix-vector product times
// use the shared TIMER_SLOT names instead.
enum TimerSlotIP : int {
  SLOT_NORMAL = 11,
  SLOT_TANGENTIAL = 12,
  SLOT_LS_MULT = 13,
  SLOT_AUG_ANALYZE = 14,
  SLOT_AUG_FACTOR = 15,
  SLOT_AUG_SOLVE = 16,
  SLOT_KKT_ANALYZE = 17,
  SLOT_KKT_FACTOR = 18,
  SLOT_KKT_SOLVE = 19,
  SLOT_AUG_FORM = 49,
  SLOT_KKT_FORM = 50,
};

bool directAlgorithm(const ZV_context *zc) { return zc->resolvedAlgorithm == ZV_ALG_BAR_DIRECT; }

// Undoes only the scaling. Callers negate the result themselves when objGoal is 1, so a new caller
// that shows the user's objective has to do the same.
double shownObjective(ZV_context *zc, double v) {
  if (zc->options.scale != 0) v = unscaleObjective(zc, v);
  return v;
}

// Results 1 and 4 both mean an accepted step, 2 a rejected one, and other values print as an
// error. writeBarrierDebugLine repeats the accepted test for the row prefix, so both must change
// together.
const char *statusWord(int32_t stepResult) {
  if (stepResult == 1 || stepResult == 4) return "Acc";
  return stepResult == 2 ? "Rej" : "Err";
}

const char *normalTypeWord(int32_t code) {
  static const char *const words[] = {"ZERO", "Z-  ", "C   ", "Ccut", "C-  ", "I   ", "Icut", "N   ", "Ncut", "Ntr "};
  // Codes start at 1, hence the shift: code 4 reads words[3], "Ccut". Codes 0 and 11 fall outside
  // and give UNKN. The words have four characters to fit the type column.
  return code >= 1 && code <= 10 ? words[code - 1] : "UNKN";
}

// Decides whether the normal step norm, the normal type and the CG termination word are shown or
// replaced by placeholders.
bool hasNormalPart(const BarrierState *bs) { return bs->stepKind == 1 || bs->stepKind == 3; }

// The line search of this iteration computed a second-order correction.
bool correctionComputed(const BarrierState *bs) {
  // The null test on secondStep is part of the contract: writeBarrierDebugLine takes the norm of
  // that vector whenever this returns true.
  return bs->socTried != 0 && bs->socWanted != 0 && bs->socFailed == 0 && bs->secondStep != nullptr;
}

// With penalty variables the error is evaluated at the current x. Otherwise the stored
// complementarity error is used if the problem has complementarity constraints, and 0 if it has
// none. A missing barrier state is allowed and skips the first case.
double penaltyError(ZV_context *zc) {
  const BarrierState *bs = zc->barrierState;
  if (bs != nullptr && bs->numPenaltyVars > 0) return barrierPenaltyError(zc, bs->x);
  return zc->app_ncc > 0 ? zc->mpecCompError : 0.0;
}

bool lbfgs(const ZV_context *zc) { return zc->resolvedHessopt == ZV_HESSOPT_LBFGS; }

// The theta column exists only for the L-BFGS Hessian. The title, the rule below it and the row in
// writeBarrierDebugLine use the same test, and must keep doing so to stay aligned.
void summaryColumns(const ZV_context *zc, FILE *f) {
  std::fputs("  Iter    Res    Objective   PrimFeas  DualFeas    Comp     minComp   maxComp   aveComp", f);
  std::fputs("  maxLmbda  minLmb_g  minSlack/ maxSlack    maxJ      maxH       mu", f);
  std::fputs(lbfgs(zc) ? "    theta\n" : "\n", f);
  std::fputs("--------  --- ------------- --------- --------- --------- --------- --------- ---------", f);
  std::fputs(" --------- --------- ---------/---------  --------  --------  --------", f);
  std::fputs(lbfgs(zc) ? "  --------\n" : "\n", f);
}

void stepColumns(FILE *f) {
  std::fputs("  Iter    Res    Objective   PrimFeas  DualFeas    Comp  ", f);
  std::fputs("    Delta   ||step||    ||v||    ||Zu||    ||SOC||   alphaS    alphaLS #bk #cr   pertH   regKKT  regAUG\n",
             f);
  std::fputs("--------  --- ------------- --------- --------- ---------", f);
  std::fputs(" --------- --------- --------- --------- --------- --------- --------- --- ---  ------- ------- -------\n",
             f);
}

// This table needs an extra line above the titles, because several headings are split over two
// lines with "Barrier" on top.
void barrierColumns(FILE *f) {
  std::fputs("                 Barrier      Barrier   Barrier   Barrier\n", f);
  std::fputs("  Iter    Res   Objective    PrimFeas  DualFeas     Comp ", f);
  std::fputs("   pi_obj    pi_con    nu_low      nu       a_red     a_cred      p_red     p_cred       mu      penErr\n",
             f);
  std::fputs("--------  --- ------------- --------- --------- ---------", f);
  std::fputs(" --------- --------- --------- --------- ---------- ---------- ---------- ---------- --------- ---------\n",
             f);
}

void normalColumns(FILE *f) {
  std::fputs("  Iter    Res    ||v||    ||vC||    ||vI||    ||vN||     cred     ||c||  ||c+Av|| type\n", f);
  std::fputs("--------  --- --------- --------- --------- --------- --------- -------- -------- ----\n", f);
}

void tangentialColumns(FILE *f) {
  std::fputs("                 Barrier      Barrier\n", f);
  std::fputs("  Iter    Res   Objective    PrimFeas    CGits type\n", f);
  std::fputs("--------  --- ------------- --------- -------- ----\n", f);
}

// The label brings its own dots and trailing space, so labels have to be equally long for the
// numbers to line up.
void timeCount(FILE *f, const char *label, const TimerBlock *tb, int slot, int32_t count) {
  std::fprintf(f, "%s%12.5f / %6d\n", label, static_cast<double>(tb->wallTotal[slot]), count);
}

}  // namespace

const char *barrierDebugFileName(int slot) {
  return slot >= 0 && slot < BAR_DEBUG_FILE_COUNT ? kNames[slot] : nullptr;
}

// Calling it again while the files are open returns success and keeps the existing record, so rows
// already written are not lost. The record is stored in the context only after the whole set has
// opened; on failure it is deleted and the context pointer stays null.
int openBarrierDebugFiles(ZV_context *zc) {
  if (!debugFilesOn(zc) || zc->barrierDebugFiles != nullptr) return 1;  // off, or already open
  BarrierDebugFiles *rec = new (std::nothrow) BarrierDebugFiles{};
  if (rec == nullptr) {
    std::fputs("Error allocating space for fpdebug struct.\n", stderr);
    zc->returnCode = -503;
    return 0;
  }
  bool open[BAR_DEBUG_FILE_COUNT];
  // The direct file is requested only for the direct barrier algorithm, while the other slots are
  // requested in every run. Code that writes to that slot must expect it to be null.
  for (int slot = 0; slot < BAR_DEBUG_FILE_COUNT; ++slot) open[slot] = slot != BAR_DEBUG_DIRECT || directAlgorithm(zc);
  if (!openDebugFileSet(zc, kNames, open, rec->files, BAR_DEBUG_FILE_COUNT)) {
    delete rec;  // nothing half-open is kept
    return 0;
  }
  zc->barrierDebugFiles = rec;
  printBuildInfo(rec->files[BAR_DEBUG_PROFILE]);
  // Flushed immediately so that the build information is kept even when the run never reaches the
  // timing summary.
  std::fflush(rec->files[BAR_DEBUG_PROFILE]);
  return 1;
}

// Prints titles, column headers and the row of the starting point for the five tables. Needs the
// barrier state only for the penalty error, which tolerates its absence. The unnamed parameter is
// accepted but not used.
void printBarrierDebugHeaders(ZV_context *zc, BarrierDebugFiles *rec, int32_t count, int32_t iter,
                              const double *resid, double obj, double, double mu, double trustRadius, double nu,
                              double barrierObj) {
  if (rec == nullptr) return;
  double feas = 0.0;
  // The infeasibility shown is the largest absolute residual: entries -3 and 2 give 3, and a count
  // of 0 gives 0. A NaN entry does not show up, because std::max keeps its first argument when the
  // comparison is false.
  for (int32_t i = 0; i < count; ++i) feas = std::max(feas, std::fabs(resid[i]));
  // The user's objective is unscaled and sign-corrected here, while barrierObj goes into the
  // barrier and tangential tables exactly as passed.
  const double shown = zc->objGoal == 1 ? -shownObjective(zc, obj) : shownObjective(zc, obj);
  const double penErr = penaltyError(zc);
  FILE *f = rec->files[BAR_DEBUG_SUMMARY];
  writeDebugTitle(f, "Barrier", "\nSummary information\n\n");
  summaryColumns(zc, f);
  std::fprintf(f, "%8d  --- %13.5e %9.2e  \t\t\t\t\t\t\t\t\t\t\t\t\t\t    %9.2e \n", iter, shown, feas, mu);
  f = rec->files[BAR_DEBUG_STEP];
  writeDebugTitle(f, "Barrier", "\nStep information\n\n");
  stepColumns(f);
  std::fprintf(f, "%8d  --- %13.5e %9.2e                     %9.2e\n", iter, shown, feas, trustRadius);
  f = rec->files[BAR_DEBUG_BARRIER];
  writeDebugTitle(f, "Barrier", "\nBarrier subproblem information\n\n");
  barrierColumns(f);
  std::fprintf(f, "%8d  --- %13.5e %9.2e  \t\t\t\t\t\t        %9.2e \t\t\t\t              %9.2e %9.2e\n", iter,
               barrierObj, feas, nu, mu, penErr);
  f = rec->files[BAR_DEBUG_NORMAL];
  writeDebugTitle(f, "Barrier", "\nNormal subproblem information\n\n");
  normalColumns(f);
  // Only the iteration number is written, since no normal step exists at the starting point.
  std::fprintf(f, "%8d  ---\n", iter);
  f = rec->files[BAR_DEBUG_TANGENTIAL];
  writeDebugTitle(f, "Barrier", "\nTangential subproblem information\n\n");
  tangentialColumns(f);
  std::fprintf(f, "%8d  --- %13.5e %9.2e\n", iter, barrierObj, feas);
  flushDebugFiles(rec->files, kTableCount);
}

// Appends one row to each of the five tables from the current barrier state. The values describe
// the step just judged, so call it once per iteration after stepResult is set and before the next
// step replaces the measures.
void writeBarrierDebugLine(ZV_context *zc, BarrierDebugFiles *rec) {
  BarrierState *bs = zc->barrierState;
  if (rec == nullptr || bs == nullptr) return;
  const bool accepted = bs->stepResult == 1 || bs->stepResult == 4;
  const char *status = statusWord(bs->stepResult);
  const int32_t iter = zc->nIters;
  const double obj = zc->objGoal == 1 ? -shownObjective(zc, bs->objEvalValue) : shownObjective(zc, bs->objEvalValue);
  const BarrierMeasures &m = bs->measures;
  double minC = 0.0, maxC = 0.0, avgC = 0.0;
  complementarityStats(zc, bs->x, bs->lambda, 1, &minC, &maxC, &avgC);
  const double maxL = maxAbsMultiplier(zc, bs->lambda), minL = minIneqMultiplier(zc, bs->lambda);
  const double penErr = penaltyError(zc);
  const bool normal = hasNormalPart(bs);
  // The stored square is clamped at zero so that a slightly negative value from rounding prints as
  // 0 instead of NaN.
  const double vNorm = normal ? std::sqrt(std::max(0.0, m.normalStepNormSq)) : 0.0;
  const char *normalWord = normal ? normalTypeWord(bs->altNormalStep) : "UNKN";
  // The CG termination word also depends on the normal part: without one, cgStatus is not decoded
  // and the tangential row shows UNKN.
  const char *tangWord = normal ? cgTerminationWord(bs->cgStatus) : "UNKN";
  // Marks at the end of the summary row: an asterisk after more than one rejection, F while the
  // resolved barrier rule is 3, and W while the watchdog state is 1. The blank alternatives keep
  // the columns fixed. The W mark is repeated in the barrier table.
  const char *mark1 = bs->rejectCount > 1 ? "*" : " ";
  const char *mark2 = zc->resolvedBarMurule == 3 ? "F" : " ";
  const char *mark3 = bs->watchdogState == 1 ? "W" : " ";
  // Repeats the column headers at minor iterations divisible by 20, but only at outlev above 2, in
  // the same way as the active-set tables.
  if (zc->nMinorIters % kHeaderEvery == 0 && zc->options.outlev > 2) {
    summaryColumns(zc, rec->files[BAR_DEBUG_SUMMARY]);
    stepColumns(rec->files[BAR_DEBUG_STEP]);
    barrierColumns(rec->files[BAR_DEBUG_BARRIER]);
    normalColumns(rec->files[BAR_DEBUG_NORMAL]);
    tangentialColumns(rec->files[BAR_DEBUG_TANGENTIAL]);
  }
  FILE *f = rec->files[BAR_DEBUG_SUMMARY];
  writeDebugIterPrefix(f, accepted, iter);
  // The slacks are stored behind the numVars variables in x, so the slack scans start at x +
  // numVars. The row is left without a newline because the optional theta value and the marks
  // still follow.
  std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e/%9.2e %9.2e %9.2e %9.2e ", status,
               obj, bs->feasErr, m.statErr, m.compErr, minC, maxC, avgC, maxL, minL, minSlack(zc, bs->x + bs->numVars),
               maxSlack(zc, bs->x + bs->numVars), bs->maxAbsJac, bs->maxAbsHess, bs->mu);
  if (lbfgs(zc)) std::fprintf(f, "%9.2e", 0.0);
  std::fprintf(f, "%1s %1s %1s\n", mark1, mark2, mark3);
  f = rec->files[BAR_DEBUG_STEP];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e", status, obj, bs->feasErr, m.statErr, m.compErr,
               bs->trustRadius, bs->stepNorm);
  // Each dashed placeholder is ten characters wide, two blanks and eight dashes, which equals the
  // width of " %9.2e". Columns to the right therefore stay in place when a step has no normal part
  // or no second-order correction.
  if (normal) {
    std::fprintf(f, " %9.2e %9.2e", vNorm, 0.0);
  } else {
    std::fputs("  --------  --------", f);
  }
  if (correctionComputed(bs)) {
    // The norm is computed only here, over the numPrimal entries of the correction, so iterations
    // without a correction do not pay for it or read a missing vector.
    std::fprintf(f, " %9.2e", blasDnrm2(zc, bs->numPrimal, bs->secondStep, 1));
  } else {
    std::fputs("  --------", f);
  }
  std::fprintf(f, " %9.2e %9.2e %3d %3d  %7.1e %7.1e %7.1e\n", bs->stepFrac, bs->stepScale, bs->lsCuts,
               bs->socTried, bs->hessShift, bs->regDelta, bs->regDeltaAug);
  f = rec->files[BAR_DEBUG_BARRIER];
  writeDebugIterPrefix(f, accepted, iter);
  // This table reports the barrier subproblem: fBar is printed without the unscaling and sign
  // change applied to the objective in the summary and step tables, so the two objective columns
  // are not directly comparable.
  std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %10.2e %10.2e %10.2e %10.2e %9.2e %9.2e %1s\n",
               status, bs->fBar, bs->conResidNorm, bs->measures.statErrBarrier, bs->term.compErrBarrier, 0.0, 0.0,
               bs->flexPenaltyLow, bs->meritPenalty, m.aredMerit, m.aredInf, m.predRed, m.normalPredRed, bs->mu,
               penErr, mark3);
  f = rec->files[BAR_DEBUG_NORMAL];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%3s %9.2e %9.2e %9.2e %9.2e %9.2e %8.2e %8.2e %4s\n", status, vNorm, 0.0, 0.0, 0.0,
               m.normalPredRed, bs->conResidNorm, m.conResidNormTrial, normalWord);
  f = rec->files[BAR_DEBUG_TANGENTIAL];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%3s %13.5e %9.2e %8d %4s\n", status, bs->fBar, bs->conResidNorm, zc->nCGIters, tangWord);
  // Written out after each iteration, so completed rows survive an aborted run and can be read
  // while the solver is working.
  flushDebugFiles(rec->files, kTableCount);
}

// Writes nothing without an open profile file or without timers. Run it before the files are
// closed.
void writeBarrierTimingSummary(ZV_context *zc, BarrierDebugFiles *rec) {
  FILE *f = rec != nullptr ? rec->files[BAR_DEBUG_PROFILE] : nullptr;
  if (f == nullptr || zc->timers == nullptr) return;
  const TimerBlock *tb = zc->timers;
  const BarrierState *bs = zc->barrierState;
  // A zero-initialized state stands in when the context has none, so the counters taken from it
  // print as 0 and the timing lines need no null checks of their own.
  const BarrierState none{};
  const BarrierState &b = bs != nullptr ? *bs : none;
  writeDebugTitle(f, "Barrier", "\n\n");
  CpuInfo info{};
  // The context's processor data is copied if present; otherwise it is detected into the local
  // variable for this printout.
  if (zc->cpuInfo != nullptr) {
    info = *zc->cpuInfo;
  } else {
    detectCpu(zc, &info);
  }
  printCpuInfo(zc, &info, f);
  std::fprintf(f, "Timing information\n%s", kRule);
  printTimingSummary(zc, f);
  std::fprintf(f, "Time solving Normal subproblem ........ %12.5f\n", static_cast<double>(tb->wallTotal[SLOT_NORMAL]));
  std::fprintf(f, "Time solving Tangential subproblem .... %12.5f\n",
               static_cast<double>(tb->wallTotal[SLOT_TANGENTIAL]));
  std::fprintf(f, "Time computing LS multipliers ......... %12.5f\n", static_cast<double>(tb->wallTotal[SLOT_LS_MULT]));
  // The product counts come from the context, whereas the AUG and KKT counts below come from the
  // barrier state. Only the latter drop to 0 when that state is missing.
  timeCount(f, "Av Product time/count ................. ", tb, TIMER_SLOT_AV_PRODUCT, zc->avProductCount);
  timeCount(f, "ATv Product time/count ................ ", tb, TIMER_SLOT_ATV_PRODUCT, zc->atvProductCount);
  timeCount(f, "ATA Product time/count ................ ", tb, TIMER_SLOT_ATA_PRODUCT, zc->ataProductCount);
  timeCount(f, "Hv Product time/count ................. ", tb, TIMER_SLOT_HV_PRODUCT, zc->hvProductCount);
  timeCount(f, "AUG Form time/count ................... ", tb, SLOT_AUG_FORM, b.augFormCount);
  timeCount(f, "AUG Analyze time/count ................ ", tb, SLOT_AUG_ANALYZE, b.augAnalyses);
  timeCount(f, "AUG Factorization time/count .......... ", tb, SLOT_AUG_FACTOR, b.augFactorizations);
  timeCount(f, "AUG Backsolve time/count .............. ", tb, SLOT_AUG_SOLVE, b.augSolveCount);
  timeCount(f, "KKT Form time/count ................... ", tb, SLOT_KKT_FORM, b.kktFormCount);
  timeCount(f, "KKT Analyze time/count ................ ", tb, SLOT_KKT_ANALYZE, b.kktAnalyses);
  timeCount(f, "KKT Factorization time/count .......... ", tb, SLOT_KKT_FACTOR, b.kktFactorizations);
  timeCount(f, "KKT Backsolve time/count .............. ", tb, SLOT_KKT_SOLVE, b.kktSolveCount);
  const int32_t major = zc->nIters, global = 0, restoration = 0;
  std::fprintf(f, "\nCounters\n%s", kRule);
  std::fprintf(f, "# Major Iterations (barrier) ..........%10d\n", major);
  std::fprintf(f, "# Minor Iterations (barrier) ..........%10d\n", zc->nMinorIters);
  std::fprintf(f, "# Global Phases (barrier) .............%10d\n", 0);
  std::fprintf(f, "# Global Iterations (barrier) .........%10d\n", global);
  std::fprintf(f, "%% Global Iterations (barrier) .........    %6.2f\n",
               static_cast<double>(static_cast<float>(global) / static_cast<float>(major)));
  std::fprintf(f, "# Restoration Iterations (barrier) ....%10d\n", restoration);
  std::fprintf(f, "%% Restoration Iterations (barrier) ....    %6.2f\n",
               static_cast<double>(static_cast<float>(restoration) / static_cast<float>(major)));
  std::fprintf(f, "# Hessian Perturbations (barrier) .....%10d\n", b.refactorCount);
  std::fputs(kRule, f);
  std::fflush(f);
}

// The summary comes first because it needs the open profile file. Closing and freeing happen even
// if the debug options have been turned off since the opening, and clearing the pointer makes a
// repeated call harmless and allows openBarrierDebugFiles to open a new set.
void finishBarrierDebugFiles(ZV_context *zc) {
  BarrierDebugFiles *rec = zc->barrierDebugFiles;
  if (rec == nullptr) return;
  if (debugFilesOn(zc)) writeBarrierTimingSummary(zc, rec);
  closeDebugFiles(rec->files, BAR_DEBUG_FILE_COUNT);
  delete rec;
  zc->barrierDebugFiles = nullptr;
}

// The handle belongs to the record and becomes invalid in finishBarrierDebugFiles, so callers
// should fetch it when needed and neither store nor close it.
FILE *barrierSummaryDebugFile(const ZV_context *zc) {
  return zc->barrierDebugFiles != nullptr ? zc->barrierDebugFiles->files[BAR_DEBUG_SUMMARY] : nullptr;
}

void vwriteBarrierSummaryDebug(const ZV_context *zc, const char *format, va_list args) {
  // Both conditions are needed: the options may have been switched off while the files are still
  // open, and the files may not be open although the options are on. In either case the text is
  // dropped silently.
  FILE *f = debugFilesOn(zc) ? barrierSummaryDebugFile(zc) : nullptr;
  if (f != nullptr) std::vfprintf(f, format, args);
}

void writeBarrierSummaryDebug(const ZV_context *zc, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vwriteBarrierSummaryDebug(zc, format, args);
  va_end(args);
}

// Null is a normal answer here even while the other files are open, because the direct file is
// requested only for the direct algorithm. Test the result before writing; the record keeps
// ownership of the file.
FILE *barrierDirectDebugFile(const ZV_context *zc) {
  return zc->barrierDebugFiles != nullptr ? zc->barrierDebugFiles->files[BAR_DEBUG_DIRECT] : nullptr;
}
