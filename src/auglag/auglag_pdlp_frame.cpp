// Mode 2 seams of the outer loop. The set-up refuses the mode with the
// not-available line until the first-order LP method is built in.
#include "auglag/auglag_pdlp_frame.h"

#include "auglag/auglag_debug_files.h"
#include "output/iter_log.h"
#include "solve/algorithm_registry.h"

namespace {
constexpr int kLogEvery = 10;
}

int augLagrPdlpSetup(ZV_context *zc, AugLagrState *) {
  reportAlgorithmNotAvailable(zc, ALGORITHM_AUGLAG);
  return -1;
}

void augLagrPdlpLog(ZV_context *zc, AugLagrState *al, bool finalLine) {
  const int outlev = zc->options.outlev;
  const int it = zc->nIters;
  if (!finalLine && !(outlev > 2 || (outlev == 2 && it % kLogEvery == 0))) return;
  if (it > 0 || finalLine) {
    const IterLogCounters counters{static_cast<uint32_t>(it), static_cast<uint32_t>(zc->nFCEvals)};
    printIterLogLine(zc, outlev, counters, static_cast<uint32_t>(al->subIterTotal), ITER_LOG_ACCEPTED, zc->pre_f,
                     zc->absFeasError, zc->absOptError, al->stepNorm);
  }
  if (augLagrDebugOn(zc)) augLagrWriteSummaryLine(zc, al->debugFiles);
}

int augLagrPdlpPeriod(ZV_context *, AugLagrState *) { return 0; }

void augLagrPdlpUpdateWeight(ZV_context *, AugLagrState *) {}

void augLagrPdlpRelease(ZV_context *, AugLagrState *) {}
