// What a tuner run prints and writes besides its stop line: the banner and
// the table heads, a row per recorded solve, the summary files and the final
// report. These places print and open nothing yet.
#pragma once

#include "context/context.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_best_solve.h"

// Thread 0, before any solve: banner and heads for `threads` threads.
void tunerPrintHeads(ZV_context *parent, const TunerBestSolve &best, int threads);
// Under "tunerprint": the row of solve c + 1 on the clone.
void tunerPrintRow(ZV_context *parent, const ZV_context *clone, int64_t combination, const SubSolveResult &r);
// After the best solve is installed.
void tunerPrintFinalReport(ZV_context *parent, const TunerBestSolve &best);
