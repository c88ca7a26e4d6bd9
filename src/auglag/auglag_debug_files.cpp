// Summary and profile files of the augmented Lagrangian method. Opening
// fails with -505 when a file cannot be created (-503 when the record
// cannot be allocated); writing never fails a run.
#include "auglag/auglag_debug_files.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "linalg/cpu_info.h"
#include "linalg/timers.h"
#include "output/final_report.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kDebugProblem = 1;
constexpr int kHeaderEvery = 20;
constexpr int kReleaseLength = 256;
const char *const kSummaryName = "zdbg_summAL.log";
const char *const kProfileName = "zdbg_profileAL.log";
constexpr int kTimerSlotKktSolve = 19;
constexpr int kTimerSlotKktForm = 50;
const char *const kRule = "---------------------------------------\n";

bool pdlp(const AugLagrState *al) { return al->mode == AUGLAG_MODE_PDLP; }

// Turns the internal objective back into the user's: the scale factor of the objective sits after
// the pre_m row factors, and the sign flips when objGoal is 1. A pre_f of -6 with factor 2 is
// shown as 3.
double shownObjective(const ZV_context *zc) {
  double f = zc->pre_f;
  if (zc->options.scale != 0 && zc->scaleFactors != nullptr) f /= zc->scaleFactors[zc->pre_m];
  return zc->objGoal == 1 ? -f : f;
}

void writeRelease(FILE *file, const char *suffix) {
  char release[kReleaseLength] = {0};
  // Passing 255 leaves the last of the 256 bytes for the terminator.
  ZVL_get_release(kReleaseLength - 1, release);  // it also terminates at release[length]
  std::fprintf(file, "%s (Augmented Lagrangian Algorithm)%s", release, suffix);
}

void writeCpuInfo(ZV_context *zc, FILE *file) {
  CpuInfo info{};
  detectCpu(zc, &info);
  std::fprintf(file, "%sCPU Information\n", kRule);
  std::fprintf(file, "vendor: %s\nmodel:  %s\nNumber of processors = %d\n", info.vendor, info.model,
               info.numProcessors);
  std::fprintf(file, "Hyper threaded: %d\nSSE:    %d\nSSE2:   %d\nSSE3:   %d\n", info.hyperThreaded, info.sse,
               info.sse2, info.sse3);
  std::fprintf(file, "SSE41:  %d\nSSE42:  %d\nAVX:    %d\nAVX2:   %d\n%s", info.sse41, info.sse42, info.avx, info.avx2,
               kRule);
}

void writeTimingSummary(ZV_context *zc, FILE *file) {
  const TimerBlock *tb = zc->timers;
  std::fprintf(file, "Total program time (secs)           =  %12.5f (%10.3f CPU time)\n", timerElapsed(tb, 0),
               cpuTimerElapsed(tb, 0));
  std::fprintf(file, "Time spent in evaluations (secs)    =  %12.5f\n", tb->wallTotal[TIMER_SLOT_ALL_CALLBACKS]);
  std::fprintf(file, "# of function evaluations           = %10d\n", zc->nFCEvals);
  std::fprintf(file, "# of gradient evaluations           = %10d\n", zc->nGAEvals);
  std::fprintf(file, "# of Hessian evaluations            = %10d\n", zc->nHEvals);
}

// A total of 0 prints a share of 0 instead of dividing by it; 0.5 s of 2 s prints 25.0%.
void writeTimeLine(FILE *file, const char *label, double seconds, double total) {
  const double share = total > 0.0 ? 100.0 * seconds / total : 0.0;
  std::fprintf(file, "%s %12.5f        (%4.1f%% )\n", label, seconds, share);
}

// Reads the timers as they stand, so it has to run while zc->timers still exists and the profile
// file is open. The shares are taken of the elapsed time of timer 0, and they need not add up to
// 100.
void writeProfileBlock(ZV_context *zc, const AugLagrState *al, FILE *file) {
  const TimerBlock *tb = zc->timers;
  const double total = timerElapsed(tb, 0);
  writeRelease(file, "\n\n");
  writeCpuInfo(zc, file);
  std::fprintf(file, "Timing information\n%s", kRule);
  writeTimingSummary(zc, file);
  // The extra time is what the method's own evaluation slot holds beyond the plain callback slot.
  // The clamp at 0 keeps a small timing difference from printing as negative.
  const double fcExtra = std::max(
      0.0, static_cast<double>(tb->wallTotal[TIMER_SLOT_AL_FC_CALLBACKS]) - tb->wallTotal[TIMER_SLOT_FUNC_CALLBACKS]);
  const double gaExtra = std::max(
      0.0, static_cast<double>(tb->wallTotal[TIMER_SLOT_AL_GA_CALLBACKS]) - tb->wallTotal[TIMER_SLOT_GRAD_CALLBACKS]);
  writeTimeLine(file, "AL subproblem solve time ..............", tb->wallTotal[TIMER_SLOT_AL_SUBPROBLEM], total);
  writeTimeLine(file, "AL FC extra eval time .................", fcExtra, total);
  writeTimeLine(file, "AL GA extra eval time .................", gaExtra, total);
  if (pdlp(al)) {
    writeTimeLine(file, "Jv mult time ..........................", tb->wallTotal[TIMER_SLOT_AL_JV_PRODUCTS], total);
  }
  writeTimeLine(file, "KKT form time .........................", tb->wallTotal[kTimerSlotKktForm], total);
  writeTimeLine(file, "KKT solve time ........................", tb->wallTotal[kTimerSlotKktSolve], total);
  std::fputs(kRule, file);
  std::fflush(file);
}

// The titles follow the two row layouts of augLagrWriteSummaryLine, one for PDLP and one for the
// other modes; a column changed there must be changed here and in the dashes as well.
void writeColumnHeader(const AugLagrState *al, FILE *file) {
  std::fputs("  Iter    Res    Objective   PrimFeas  DualFeas    Comp  ", file);
  std::fputs(pdlp(al) ? "   IsAvrg    OptGap  ItsSub" : "   ObjSub    KKTSub  ItsSub", file);
  std::fputs(pdlp(al) ? "   ||dx||    ||dl||     numMv     nu      pweight\n"
                      : "   ||dx||    ||dl||     pTol      dTol     sigma\n",
             file);
  std::fputs("--------  --- ------------- --------- --------- ---------", file);
  std::fputs(" --------- --------- ------", file);
  std::fputs(" --------- --------- --------- --------- ---------\n", file);
}

}  // namespace

// Both conditions are needed: debug mode with outlev 0 opens no files and writes no profile.
bool augLagrDebugOn(const ZV_context *zc) { return zc->options.debug == kDebugProblem && zc->options.outlev > 0; }

// Returns 1 on success and also when debugging is off, in which case al->debugFiles is not
// touched. Returns 0 only after setting returnCode, and then no record stays attached to the
// state.
int augLagrOpenDebugFiles(ZV_context *zc) {
  if (!augLagrDebugOn(zc)) return 1;
  AugLagrState *al = augLagrStateOf(zc);
  // The nothrow form returns null when memory runs out, which lets the failure be reported as a
  // return code instead of an exception.
  AugLagrDebugFiles *files = new (std::nothrow) AugLagrDebugFiles{nullptr, nullptr};
  if (files == nullptr) {
    std::fputs("Error allocating space for fpdebug struct.\n", stderr);
    zc->returnCode = -503;
    return 0;
  }
  al->debugFiles = files;
  files->summary = openOutdirFile(zc, kSummaryName, 1, -1);
  // The profile is opened only once the summary is open, so on failure the summary is the one file
  // that may need closing.
  if (files->summary != nullptr) files->profile = openOutdirFile(zc, kProfileName, 1, -1);
  if (files->summary == nullptr || files->profile == nullptr) {
    if (files->summary != nullptr) std::fclose(files->summary);
    delete files;
    // The state already points at the deleted record; without this reset augLagrCloseDebugFiles
    // would use freed memory.
    al->debugFiles = nullptr;
    zc->returnCode = -505;
    return 0;
  }
  // Build information opens the profile file; the timing block follows only at closing, when the
  // totals are known.
  printBuildInfo(files->profile);
  return 1;
}

void augLagrCloseDebugFiles(ZV_context *zc) {
  AugLagrState *al = augLagrStateOf(zc);
  // Null when nothing was opened, when opening failed or after an earlier close, so a repeated
  // call does nothing.
  AugLagrDebugFiles *files = al->debugFiles;
  if (files == nullptr) return;
  // Must come before the fclose calls. The setting is tested again because the record alone does
  // not show that debugging is still on.
  if (augLagrDebugOn(zc)) writeProfileBlock(zc, al, files->profile);
  std::fclose(files->summary);
  std::fclose(files->profile);
  delete files;
  al->debugFiles = nullptr;
}

// Writes the title only; the column titles come from augLagrWriteSummaryLine.
void augLagrWriteSummaryHeader(ZV_context *zc, AugLagrDebugFiles *files) {
  if (files == nullptr || files->summary == nullptr) return;
  (void)zc;
  writeRelease(files->summary, "\nSummary information\n\n");
  std::fflush(files->summary);
}

void augLagrWriteSummaryLine(ZV_context *zc, AugLagrDebugFiles *files) {
  if (files == nullptr || files->summary == nullptr) return;
  const AugLagrState *al = augLagrStateOf(zc);
  FILE *f = files->summary;
  const int it = zc->nIters;
  // With outlev above 2 the titles appear before iterations 0, 20, 40 and so on; at lower levels
  // the rows are written without them.
  if (it % kHeaderEvery == 0 && zc->options.outlev > 2) writeColumnHeader(al, f);
  const double obj = shownObjective(zc);
  const double feas = zc->absFeasError;
  // Iteration 0 has no subproblem or step to report, so tabs stand in for those five columns and
  // the last three values follow.
  if (it == 0 && pdlp(al)) {
    std::fprintf(f, "%8d  --- %13.5e %9.2e %9.2e %9.2e \t\t\t\t\t\t %9d %9.2e %9.2e\n", 0, obj, feas,
                 al->stationarityErr, al->complementarityErr, al->numMv, al->nu, al->pweight);
  } else if (it == 0) {
    std::fprintf(f, "%8d  --- %13.5e %9.2e %9.2e %9.2e \t\t\t\t\t\t %9.2e %9.2e %9.2e\n", 0, obj, feas,
                 al->stationarityErr, al->complementarityErr, al->pTol, al->dTol, al->sigma);
  } else if (pdlp(al)) {
    // The ItsSub column holds the running total of inner iterations under PDLP, but the count of
    // the last subproblem in the other modes.
    std::fprintf(f, "%8d  --- %13.5e %9.2e %9.2e %9.2e %9d %9.2e %6d %9.2e %9.2e %9d %9.2e %9.2e\n", it, obj, feas,
                 al->stationarityErr, al->complementarityErr, al->isAvrg, al->optGap, al->subIterTotal, al->stepNorm,
                 al->multStepNorm, al->numMv, al->nu, al->pweight);
  } else {
    std::fprintf(f, "%8d  --- %13.5e %9.2e %9.2e %9.2e %9.2e %9.2e %6d %9.2e %9.2e %9.2e %9.2e %9.2e\n", it, obj, feas,
                 al->stationarityErr, al->complementarityErr, al->subObj, al->subKkt, al->subIterLast, al->stepNorm,
                 al->multStepNorm, al->pTol, al->dTol, al->sigma);
  }
  // Flushing after each row keeps the finished iterations in the file even if the run is aborted.
  std::fflush(f);
}
