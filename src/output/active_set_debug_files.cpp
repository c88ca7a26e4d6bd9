// Opening fails with -503 when the record cannot be allocated and -505 when
// a file cannot be created; writing never fails a run.
#include "output/active_set_debug_files.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "activeset/active_set_state.h"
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
// Slots 0 to 4 are the per-iteration tables; the profile file is slot 5 and is flushed separately.
// A new table must therefore come before AS_DEBUG_PROFILE, and this count must grow with it.
constexpr int kTableCount = 5;
constexpr int kCgMode = 2;  // act_qpalg value of the projected CG
const char *const kRule = "---------------------------------------\n";
// Indexed by ActiveSetDebugSlot, so the order here has to follow that enum.
const char *const kNames[AS_DEBUG_FILE_COUNT] = {"zdbg_summAS.log", "zdbg_stepAS.log",   "zdbg_lpAS.log",
                                                 "zdbg_eqpAS.log",  "zdbg_actsetAS.log", "zdbg_profileAS.log"};

// Indices into TimerBlock::wallTotal. They have to agree with the slots under which the solver
// accumulates its times, or the summary would label the wrong numbers.
enum TimerSlotAS : int {
  SLOT_LS_MULT = 13,
  SLOT_ANALYZE = 14,
  SLOT_FACTOR = 15,
  SLOT_LP = 20,
  SLOT_EQP = 21,
  SLOT_LINE_SEARCH = 22,
  SLOT_IQP = 38,
};

// Without an active-set state the answer is false, so the headers can be printed before the state
// exists.
bool misqp(const ZV_context *zc) { return zc->activeSetState != nullptr && zc->activeSetState->misqpMode != 0; }

// Scaling is undone first and the sign is flipped afterwards when objGoal is 1. The barrier file's
// function of the same name only unscales and leaves the sign to its callers.
double shownObjective(ZV_context *zc, double v) {
  if (zc->options.scale != 0) v = unscaleObjective(zc, v);
  return zc->objGoal == 1 ? -v : v;
}

// The column widths here, as in the other header functions, mirror the format strings in
// writeActiveSetDebugLine. Change both together or the tables lose their alignment.
void summaryColumns(FILE *f) {
  std::fputs("  Iter    Res    Objective   PrimFeas  DualFeas    Comp     CGits ", f);
  std::fputs("     ared       pred     ||d||   ||lmbda||     nu\n", f);
  std::fputs("--------  --- ------------- --------- --------- --------- --------", f);
  std::fputs(" ---------- ---------- --------- --------- ---------\n", f);
}

// The MISQP table is a different, narrower one, and withType has no effect on it. For the ordinary
// table, withType adds the step type column, which the start row printed by
// printActiveSetDebugHeaders does not fill.
void stepColumns(FILE *f, bool misqpMode, bool withType) {
  std::fputs("  Iter    Res    Objective   PrimFeas", f);
  if (misqpMode) {
    std::fputs("   DeltaC    DeltaI    ||d||     ||dI||   ||dSOC||\n", f);
    std::fputs("--------  --- ------------- ---------", f);
    std::fputs(" --------- --------- --------- --------- ---------\n", f);
    return;
  }
  std::fputs("   DeltaLP   alphaLP   ||dLP||   ||dN||   DeltaEQP  alphaEQP  ||dEQP||", f);
  std::fputs(withType ? "    Delta     ||d||   ||dSOC||   tauPLP  type\n" : "    Delta     ||d||   ||dSOC||   tauPLP\n", f);
  std::fputs("--------  --- ------------- ---------", f);
  std::fputs(" --------- --------- --------- --------- --------- --------- ---------", f);
  std::fputs(withType ? " --------- --------- --------- --------- -----\n" : " --------- --------- --------- ---------\n", f);
}

void lpColumns(FILE *f) {
  std::fputs("  Iter    Res    LPobj    LPinfeas   DeltaLP  ||dLP||  #LP #QP LPits status\n", f);
  std::fputs("--------  --- ---------- --------- --------- --------- --- --- ----- ------\n", f);
}

void eqpColumns(FILE *f) {
  std::fputs("  Iter    Res    EQPobj   DeltaEQP  ||dEQP||     tol  ", f);
  std::fputs(" #EQP CGits relCG status   tauEQP  type newViol  maxViol   distViol  alphaEQP\n", f);
  std::fputs("--------  --- ---------- --------- --------- ---------", f);
  std::fputs(" ---- ----- ----- ------ --------- ---- ------- --------- --------- ---------\n", f);
}

void actsetColumns(FILE *f) {
  std::fputs("  Iter     #work    #eq    #ineq   #bnds    #TR ", f);
  std::fputs(" #ch(wk) #ch(TR)    #deg   #degEq  #degIn  #degBd  bnd=TR\n", f);
  std::fputs("--------  ------  ------  ------  ------  ------", f);
  std::fputs(" ------- ------- | ------  ------  ------  ------  ------\n", f);
}

// The same kind number maps to different words for CG and direct steps: kind 1 is CGNWT with cg
// and DNWT without. Kind 5 has a word only in the direct set, where kinds 4 and 6 share one. The
// words are padded to five characters to keep the column width fixed.
const char *stepTypeWord(int32_t kind, bool cg) {
  if (cg) {
    switch (kind) {
      case 1: return "CGNWT";
      case 2: return "CGCHY";
      case 3: return "CGSOC";
      case 4: return "CGLS ";
      default: return "UNK  ";
    }
  }
  switch (kind) {
    case 1: return "DNWT ";
    case 2: return "DCHY ";
    case 3: return "DSOC ";
    case 5: return "DIQP ";
    case 4:
    case 6: return "DLS  ";
    default: return "UNK  ";
  }
}

// A plain sum of squares without scaling, so very large entries can overflow to infinity. With n
// equal to 0 the result is 0 and v is not read.
double norm2(const double *v, int32_t n) {
  double s = 0.0;
  for (int32_t j = 0; j < n; ++j) s += v[j] * v[j];
  return std::sqrt(s);
}

double shareOf(double time, double total) { return total > 0.0 ? 100.0 * time / total : 0.0; }

double fraction(int64_t part, int64_t total) {
  // The counts are converted before dividing, because integer division would turn 1 of 4 into 0
  // instead of 0.25.
  return total > 0 ? static_cast<double>(part) / static_cast<double>(total) : 0.0;
}

}  // namespace

// Out-of-range slots, including AS_DEBUG_FILE_COUNT itself, yield null instead of reading past the
// table.
const char *activeSetDebugFileName(int slot) {
  return slot >= 0 && slot < AS_DEBUG_FILE_COUNT ? kNames[slot] : nullptr;
}

// Text is dropped silently when debugging is off or the state, record or file is missing, so
// solver code can call this without checks of its own. The slot range has to be tested before
// files[slot] is read. The caller's args are consumed by the call, and the caller still has to run
// va_end on them.
void vwriteActiveSetDebug(ZV_context *zc, int slot, const char *format, va_list args) {
  const ActiveSetState *as = zc->activeSetState;
  if (zc->options.debug != ZV_DEBUG_PROBLEM || as == nullptr || as->debugFiles == nullptr) return;
  if (slot < 0 || slot >= AS_DEBUG_FILE_COUNT || as->debugFiles->files[slot] == nullptr) return;
  std::vfprintf(as->debugFiles->files[slot], format, args);
}

void writeActiveSetDebug(ZV_context *zc, int slot, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vwriteActiveSetDebug(zc, slot, format, args);
  va_end(args);
}

// Call it after the active-set state exists, since the record hangs on that state; a missing state
// is reported like a failed allocation. The record is attached only once the whole file set is
// open, so a failure never leaves a half-open set reachable from the state.
int openActiveSetDebugFiles(ZV_context *zc) {
  if (!debugFilesOn(zc)) return 1;
  ActiveSetState *as = zc->activeSetState;
  // The braces set every file pointer to null before the opening starts.
  ActiveSetDebugFiles *rec = new (std::nothrow) ActiveSetDebugFiles{};
  if (rec == nullptr || as == nullptr) {
    // rec may be null here, which delete accepts, so one branch serves both failure causes.
    delete rec;
    std::fputs("Error allocating space for fpdebug struct.\n", stderr);
    zc->returnCode = -503;
    return 0;
  }
  bool open[AS_DEBUG_FILE_COUNT];
  std::fill(open, open + AS_DEBUG_FILE_COUNT, true);
  if (!openDebugFileSet(zc, kNames, open, rec->files, AS_DEBUG_FILE_COUNT)) {
    delete rec;
    return 0;
  }
  as->debugFiles = rec;
  printBuildInfo(rec->files[AS_DEBUG_PROFILE]);
  // Flushed right away so that the build information is in the file even if the run ends before
  // the timing summary.
  std::fflush(rec->files[AS_DEBUG_PROFILE]);
  return 1;
}

// Writes title and column headers for the five tables, plus a row for the starting point in the
// summary and step tables. Those rows show --- as the result because no step has been judged yet,
// and leave the columns that need a step empty. The LP, EQP and active-set tables get no starting
// row.
void printActiveSetDebugHeaders(ZV_context *zc, ActiveSetDebugFiles *rec, int iteration, double objective,
                                double primalFeasibility, double nu) {
  if (rec == nullptr) return;
  const double obj = shownObjective(zc, objective);
  FILE *f = rec->files[AS_DEBUG_SUMMARY];
  writeDebugTitle(f, "Active-Set", "\nSummary information\n\n");
  summaryColumns(f);
  std::fprintf(f, "%8d  --- %13.5e %9.2e  \t\t\t\t\t\t\t\t\t     %9.2e\n", iteration, obj, primalFeasibility, nu);
  f = rec->files[AS_DEBUG_STEP];
  writeDebugTitle(f, "Active-Set", "\nStep information\n\n");
  // The header printed here omits the type column; the repeated headers in writeActiveSetDebugLine
  // include it.
  stepColumns(f, misqp(zc), false);
  std::fprintf(f, "%8d  --- %13.5e %9.2e\n", iteration, obj, primalFeasibility);
  f = rec->files[AS_DEBUG_LP];
  writeDebugTitle(f, "Active-Set", "\nLP subproblem information\n\n");
  lpColumns(f);
  f = rec->files[AS_DEBUG_EQP];
  writeDebugTitle(f, "Active-Set", "\nEQP subproblem information\n\n");
  eqpColumns(f);
  f = rec->files[AS_DEBUG_ACTSET];
  writeDebugTitle(f, "Active-Set", "\nActive Set information\n\n");
  actsetColumns(f);
  flushDebugFiles(rec->files, kTableCount);
}

// Adds one row to each of the five tables from the current state, so it should run after the
// iteration's step has been accepted or rejected and before the next iteration overwrites the
// values. All rows start with the same prefix and status word, which lets them be matched across
// files.
void writeActiveSetDebugLine(ZV_context *zc, ActiveSetDebugFiles *rec) {
  ActiveSetState *as = zc->activeSetState;
  if (rec == nullptr || as == nullptr) return;
  const ActiveSetLoop &L = as->loop;
  const bool accepted = as->stepAccepted != 0;
  const char *status = accepted ? "Acc" : "Rej";
  const int32_t iter = as->iterationCount;
  const bool misqpMode = as->misqpMode != 0;
  // Column headers are repeated when the minor iteration count is a multiple of 20, such as 20 or
  // 40, and only at outlev above 2. Lower levels keep the single header from the start.
  if (zc->nMinorIters % kHeaderEvery == 0 && zc->options.outlev > 2) {
    summaryColumns(rec->files[AS_DEBUG_SUMMARY]);
    stepColumns(rec->files[AS_DEBUG_STEP], misqpMode, true);
    lpColumns(rec->files[AS_DEBUG_LP]);
    eqpColumns(rec->files[AS_DEBUG_EQP]);
    actsetColumns(rec->files[AS_DEBUG_ACTSET]);
  }
  const double obj = shownObjective(zc, as->fCurrent);
  const int32_t n = zc->pre_n;
  // The norm runs over pre_m + pre_n entries, so the multiplier estimate must be at least that
  // long.
  const double lambdaNorm = norm2(L.estimate, zc->pre_m + n);
  FILE *f = rec->files[AS_DEBUG_SUMMARY];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %8d %10.2e %10.2e %9.2e %9.2e %9.2e %1d\n", status, obj, as->feasError,
               L.optErrDual, L.optErrCompl, L.cgItersThisIter, L.ared, L.pred, as->stepNorm, lambdaNorm,
               zc->penaltyParam, as->stepKind);
  f = rec->files[AS_DEBUG_STEP];
  writeDebugIterPrefix(f, accepted, iter);
  if (misqpMode) {
    std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e\n", status, obj, as->feasError, as->trustRadius,
                 as->integerRadius, as->stepNorm, as->maxIntegerStep, as->socNorm);
    if (as->misqpRestartMark != 0) std::fputs("*Restart from better X\n", f);
  } else {
    // Selects which set of words stepTypeWord uses, since the step kind numbers alone do not tell
    // CG steps from direct ones.
    const bool cg = zc->resolvedActQpalg == kCgMode;
    std::fprintf(f, "%3s %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %5s", status,
                 obj, as->feasError, as->lpRadius, as->cauchyAlpha, as->lpStepNorm,
                 norm2(as->normalStep, n), L.eqpRadius, as->stepAlpha, as->eqpStepNorm, as->trustRadius,
                 as->stepNorm, as->socNorm, as->tauEqp, stepTypeWord(as->stepKind, cg));
    // Completes the row started above, which has no newline of its own; the F marks an accepted
    // small step.
    std::fputs(L.smallStepAccepted != 0 ? " F\n" : "\n", f);
  }
  f = rec->files[AS_DEBUG_LP];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%3s %10.2e %9.2e %9.2e %9.2e %3d %3d %5d    %3d\n", status, as->lp.objValue, as->lpStepInfeas,
               as->lpRadius, as->lpStepNorm, as->lp.iterLpSolves, as->lp.iterQpSolves, as->lp.iterSimplexIters,
               as->lpStatus);
  f = rec->files[AS_DEBUG_EQP];
  writeDebugIterPrefix(f, accepted, iter);
  // CG iterations are related to the number of variables left after subtracting the active
  // constraints. With 100 variables, 60 active and 10 iterations, relCG is 10 / 40 = 0.25. When
  // the active set leaves no freedom the ratio is shown as 0 instead of dividing by zero or by a
  // negative number.
  const int32_t freeDim = n - as->nActive;
  const float relCg = freeDim > 0 ? static_cast<float>(as->eqpCgIters) / static_cast<float>(freeDim) : 0.0f;
  // The EQP status appears twice, as a number and as its termination word. distViol is one minus
  // the row step fraction, so a fraction of 1 prints as 0 and 0.75 prints as 0.25.
  std::fprintf(f, "%3s %10.2e %9.2e %9.2e %9.2e %4d %5d %5.2f     %2d %9.2e %4s %7d %9.2e %9.2e %9.2e\n", status,
               as->modelSearchModel, L.eqpRadius, as->eqpStepNorm, as->eqpCgStopTol, L.eqpSolveCount, as->eqpCgIters,
               static_cast<double>(relCg), as->eqpStatus, as->tauEqp, cgTerminationWord(as->eqpStatus), as->signChanges,
               as->eqpRowViolationMax, 1.0 - as->eqpRowStepFraction, as->stepAlpha);
  f = rec->files[AS_DEBUG_ACTSET];
  writeDebugIterPrefix(f, accepted, iter);
  std::fprintf(f, "%6d  %6d  %6d  %6d  %6d  %6d  %6d | %6d  %6d  %6d  %6d  %6d\n", as->nActive, as->nActiveEq,
               as->nActiveIneq, as->nActiveBounds, as->nBoxActive, as->wsChanges, 0, as->degenerateCount,
               as->degenerateEq, as->degenerateIneq, as->degenerateBounds, 0);
  // Flushing after each row keeps the tables current for someone following a long run, and keeps
  // finished rows if the process is killed.
  flushDebugFiles(rec->files, kTableCount);
}

// Two independent parts: the profile needs both its file and the timers, while the LP totals at
// the end of the LP table are written even without timers. The files must still be open, so this
// belongs before closeDebugFiles.
void writeActiveSetTimingSummary(ZV_context *zc, ActiveSetDebugFiles *rec) {
  ActiveSetState *as = zc->activeSetState;
  if (rec == nullptr || as == nullptr) return;
  const LpSubproblem &lp = as->lp;
  FILE *f = rec->files[AS_DEBUG_PROFILE];
  if (f != nullptr && zc->timers != nullptr) {
    const TimerBlock *tb = zc->timers;
    writeDebugTitle(f, "Active-Set", "\n\n");
    // Processor data already held by the context is reused; otherwise it is detected into this
    // local copy, so printing works in both cases.
    CpuInfo info{};
    if (zc->cpuInfo != nullptr) {
      info = *zc->cpuInfo;
    } else {
      detectCpu(zc, &info);
    }
    printCpuInfo(zc, &info, f);
    std::fprintf(f, "Timing information\n%s", kRule);
    printTimingSummary(zc, f);
    // Timer 0 supplies the total against which the LP, EQP and IQP shares are computed.
    const double total = timerElapsed(zc->timers, 0);
    const double lpTime = tb->wallTotal[SLOT_LP], eqpTime = tb->wallTotal[SLOT_EQP], iqpTime = tb->wallTotal[SLOT_IQP];
    std::fprintf(f, "LP solve time/count ................... %12.5f / %6d  (%4.1f%% )\n", lpTime, lp.lpSolves,
                 shareOf(lpTime, total));
    std::fprintf(f, "EQP solve time/count .................. %12.5f / %6d  (%4.1f%% )\n", eqpTime,
                 static_cast<int>(as->eqpSolveTotal), shareOf(eqpTime, total));
    std::fprintf(f, "IQP solve time/count .................. %12.5f / %6d  (%4.1f%% )\n", iqpTime, 0,
                 shareOf(iqpTime, total));
    std::fprintf(f, "Analyze time/count (MA27AD) ........... %12.5f / %6d\n",
                 static_cast<double>(tb->wallTotal[SLOT_ANALYZE]), as->augAnalyses + as->kktAnalyses);
    std::fprintf(f, "Factorization time/count (MA27BD) ..... %12.5f / %6d\n",
                 static_cast<double>(tb->wallTotal[SLOT_FACTOR]), as->augFactorizations + as->kktFactorizations);
    std::fprintf(f, "Time computing LS multipliers ......... %12.5f\n", static_cast<double>(tb->wallTotal[SLOT_LS_MULT]));
    std::fprintf(f, "Line search time ...................... %12.5f\n",
                 static_cast<double>(tb->wallTotal[SLOT_LINE_SEARCH]));
    std::fputs(kRule, f);
    std::fflush(f);
  }
  f = rec->files[AS_DEBUG_LP];
  if (f == nullptr) return;
  std::fputs("\n-----------------------------------------------------\n", f);
  std::fprintf(f, "Total IQP subproblems               %8d\n", 0);
  std::fprintf(f, "Total IQP iterations                %8d\n", 0);
  std::fprintf(f, "Total LP subproblems                %8d\n", lp.lpSolves);
  std::fprintf(f, "Total LP iterations                 %8lld\n", static_cast<long long>(lp.lpIters));
  std::fprintf(f, "Extra LP solves (penalty)           %8d\n", lp.resolveSolves);
  std::fprintf(f, "Extra LP iters  (penalty) / percent %8lld / %6.2f\n", static_cast<long long>(lp.resolveIters),
               fraction(lp.resolveIters, lp.lpIters));
  std::fprintf(f, "Extra LP solves (cauchy)            %8d\n", lp.parametricSolves);
  std::fprintf(f, "Extra LP iters  (cauchy)  / percent %8lld / %6.2f\n", static_cast<long long>(lp.parametricIters),
               fraction(lp.parametricIters, lp.lpIters));
  std::fputs("-----------------------------------------------------\n", f);
  std::fflush(f);
}

// The order matters: the summary needs open files, closing needs the record, and the pointer is
// cleared last. After that a second call returns at once and vwriteActiveSetDebug drops its text.
// Files are closed and the record freed even if the debug options were switched off in the
// meantime; only the summary is then left out.
void finishActiveSetDebugFiles(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  if (as == nullptr || as->debugFiles == nullptr) return;
  ActiveSetDebugFiles *rec = as->debugFiles;
  if (debugFilesOn(zc)) writeActiveSetTimingSummary(zc, rec);
  closeDebugFiles(rec->files, AS_DEBUG_FILE_COUNT);
  delete rec;
  as->debugFiles = nullptr;
}
