/*
 * Prints two text blocks into a stream supplied by the caller: the time breakdown of a solve and a
 * description of the processor. The first combines accumulated timer slots with the evaluation
 * counters of the context, the second reads nothing but the CpuInfo record. Neither opens or
 * closes the stream, and only the timing block flushes it.
 */
#include "output/debug_summary.h"

#include "eval/eval_protocol.h"
#include "linalg/timers.h"

namespace {

// These constants index wallTotal, so they must change together with the numbering of the timer
// slots.
constexpr int kSlotEvalTotal = 5;
constexpr int kSlotFc = 2;
constexpr int kSlotGa = 3;
constexpr int kSlotHess = 4;
constexpr int kSlotInternalEval = 46;
constexpr int kSlotDispatch = 47;
constexpr int kSlotBlas = 8;
constexpr int kSlotLapack = 9;
constexpr int kSlotPresolve = 39;
constexpr int kSlotLoad = 45;
constexpr int kSlotSetup = 10;
constexpr int kBranchNames = 14;
// Indexed by branch - 1: branch 1 is "off", 10 is "AVX2" and 14 is "AVX512_E1". A new name needs
// kBranchNames raised as well, because the range check in printCpuInfo uses it.
const char *const kBranchNamesTable[kBranchNames] = {"off",   "auto",  "compatible", "SSE2",       "SSE3",
                                                     "SSSE3", "SSE41", "SSE42",      "AVX",        "AVX2",
                                                     "AVX512_MIC", "AVX512", "AVX512_MIC_E1", "AVX512_E1"};

// Percentage of the total: 0.5 s out of 2 s gives 25.
double share(double time, double total) { return 100.0 * time / total; }

}  // namespace

void printTimingSummary(ZV_context *zc, FILE *file) {
  const TimerBlock *tb = zc->timers;
  if (tb == nullptr) return;
  // Read once, so the percentages below share one denominator.
  const double T = timerElapsed(tb, 0);
  const auto wall = [tb](int slot) { return static_cast<double>(tb->wallTotal[slot]); };
  std::fprintf(file, "Total solution time (real) ............ %12.5f  (CPU time = %8.3f)\n", T,
               cpuTimerElapsed(tb, 0));
  std::fprintf(file, "Total evaluation time ................. %12.5f           (%4.1f%% real time)\n",
               wall(kSlotEvalTotal), share(wall(kSlotEvalTotal), T));
  std::fprintf(file, "  Function/constraint eval time/count . %12.5f /%7d  (%4.1f%% )\n", wall(kSlotFc), zc->nFCEvals,
               share(wall(kSlotFc), T));
  std::fprintf(file, "  Gradient/Jacobian eval time/count ... %12.5f / %6d  (%4.1f%% )\n", wall(kSlotGa), zc->nGAEvals,
               share(wall(kSlotGa), T));
  // Hessians and Hessian-vector products share one timer slot, and the counters decide which line
  // shows it. If both counters are positive, both lines show the full slot time: 3 s with 4
  // Hessians and 10 products prints 3 s twice, so the two must not be added up.
  const double hTime = zc->nHEvals > 0 ? wall(kSlotHess) : 0.0;
  const double hvTime = zc->nHVEvals > 0 ? wall(kSlotHess) : 0.0;
  std::fprintf(file, "  Hessian evaluation time/count ....... %12.5f / %6d  (%4.1f%% )\n", hTime, zc->nHEvals,
               zc->nHEvals > 0 ? share(hTime, T) : 0.0);
  std::fprintf(file, "  Hessian-vector eval time/count ...... %12.5f / %6d  (%4.1f%% )\n", hvTime, zc->nHVEvals,
               zc->nHVEvals > 0 ? share(hvTime, T) : 0.0);
  std::fprintf(file, "Internal evaluation time .............. %12.5f\n", wall(kSlotInternalEval));
  std::fprintf(file, "Total evaluation time ................. %12.5f\n", wall(kSlotDispatch));
  std::fprintf(file, "Total BLAS time ....................... %12.5f           (%4.1f%% )\n", wall(kSlotBlas),
               share(wall(kSlotBlas), T));
  std::fprintf(file, "Total LAPACK calls time/count . ....... %12.5f /%7d  (%4.1f%% )\n", wall(kSlotLapack),
               zc->lapackCallCount, share(wall(kSlotLapack), T));
  std::fprintf(file, "Presolve time ......................... %12.5f           (%4.1f%% )\n", wall(kSlotPresolve),
               share(wall(kSlotPresolve), T));
  std::fprintf(file, "Load time ............................. %12.5f\n", wall(kSlotLoad));
  std::fprintf(file, "Setup time ............................ %12.5f\n", wall(kSlotSetup));
  std::fflush(file);
}

void printCpuInfo(ZV_context *, const CpuInfo *info, FILE *file) {
  std::fputs("CPU information\n---------------------------------------\n", file);
  std::fprintf(file, "vendor: %s\nmodel:  %s\n", info->vendor, info->model);
  // The vendor lines appear only for a nonzero flag, so the number of lines in this block varies.
  if (info->isIntel != 0) std::fprintf(file, "isIntel: %d\n", info->isIntel);
  if (info->isAMD != 0) std::fprintf(file, "isAMD:   %d\n", info->isAMD);
  std::fprintf(file, "Number of processors = %d\n", info->numProcessors);
  std::fprintf(file, "Hyper threaded: %d\nSSE:    %d\nSSE2:   %d\nSSE3:   %d\n", info->hyperThreaded, info->sse,
               info->sse2, info->sse3);
  std::fprintf(file, "SSE41:  %d\nSSE42:  %d\nAVX:    %d\nAVX2:   %d\n", info->sse41, info->sse42, info->avx,
               info->avx2);
  // The check keeps the table index within 0 to 13; a branch outside the table is printed as a
  // bare number.
  if (info->branch >= 1 && info->branch <= kBranchNames) {
    std::fprintf(file, "branch: %s (%d)\n", kBranchNamesTable[info->branch - 1], info->branch);
  } else {
    std::fprintf(file, "branch: %d\n", info->branch);
  }
  std::fputc('\n', file);
}
