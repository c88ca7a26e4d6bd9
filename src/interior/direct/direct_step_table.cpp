// Formatted writes of the direct-step debug table "zdbg_directIP.log".
#include "interior/direct/direct_step_table.h"

#include <cstdio>
#include <string>

#include "interior/state/barrier_state.h"
#include "interior/barrier_states.h"
#include "output/barrier_debug_files.h"
#include "output/debug_tables.h"

namespace {

constexpr int kRuleWidth = 72;  // width of each of the two long header rules

// The table numbers steps from 1, so the step taken while nIters is 0 appears as 1.
int32_t stepNumber(const ZV_context *zc) { return zc->nIters + 1; }

}  // namespace

// Both nIters and runIterCount must still be 0, so a call from a later iteration adds no second
// header in the middle of the table.
void directTableHeader(ZV_context *zc, int reuse) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f == nullptr || reuse || zc->nIters != 0 || zc->barrierState->runIterCount != 0) return;
  writeDebugTitle(f, "Barrier", "\nDirect Step information\n\n");
  std::fputs("  Iter     mu      muDYN     cutAS_P   cutAS_D   ||dAS||  ||dlAS||", f);
  std::fputs("  ||dCC||  ||dlCC||  |    ||d||    ||dl||    alpha_P   alpha_D   Result", f);
  std::fputs("    pertH   regKKT\n", f);
  // The separator is 72 + 72 + 12 = 156 dashes wide.
  const std::string rule(kRuleWidth, '-');
  std::fputs(rule.c_str(), f);
  std::fputs(rule.c_str(), f);
  std::fputs("------------\n", f);
}

// Tabs stand in for the corrector columns. This line is ended here, so it takes no
// directTableResult columns.
void directTableRejectedInertia(ZV_context *zc, const char *label) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f != nullptr) std::fprintf(f, "%6d \t\t\t\t\t\t\t\t\t\t       | \t\t\t\t\t %9s\n", stepNumber(zc), label);
}

// Leaves the line open; directTableResult appends its columns and the line end.
void directTableNoCorrectors(ZV_context *zc) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f != nullptr) std::fprintf(f, "%6d \t\t\t\t\t\t\t\t\t\t      ", stepNumber(zc));
}

void directTableSigmaSearch(ZV_context *zc) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f != nullptr) std::fprintf(f, "%6d \t\t\t\t\t\t\t\t\t\t     ", stepNumber(zc));
}

// Called before the corrector is added: the first two norms belong to the step so far, the last
// two to the corrector alone.
void directTableCorrector(ZV_context *zc, int32_t count, double muTarget, double alphaP, double alphaD) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f == nullptr) return;
  const BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  // A corrector line has no line end of its own. From the second corrector on, the previous line
  // is still open and must be closed first.
  if (count > 1) std::fputc('\n', f);
  std::fprintf(f, "%6d %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e", stepNumber(zc), bs->mu, muTarget, alphaP,
               alphaD, norm2(zc, np, bs->stepDir), norm2(zc, nd, bs->dualStep), norm2(zc, np, bs->directPrimal[3]),
               norm2(zc, nd, bs->directRow[1]));
}

// Expects a line already started by one of the line-start calls, since it prints no step number
// itself.
void directTableResult(ZV_context *zc, double alphaP, double alphaD, const char *label) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f == nullptr) return;
  const BarrierState *bs = zc->barrierState;
  std::fprintf(f, " | %9.2e %9.2e %9.2e %9.2e %9s %8.1e %8.1e\n", norm2(zc, bs->numPrimal, bs->stepDir),
               norm2(zc, bs->numDual, bs->dualStep), alphaP, alphaD, label, bs->hessShift, bs->regDeltaEq);
}

void directTableFlush(ZV_context *zc) {
  FILE *f = barrierDirectDebugFile(zc);
  if (f != nullptr) std::fflush(f);
}
