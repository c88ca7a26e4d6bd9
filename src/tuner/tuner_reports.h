// What a tuner run prints and writes besides its stop line: the banner and
// the table heads, a row per recorded solve, the summary files, the
// per-solve logs and the final report.
#pragma once

#include <cstdio>

#include "context/context.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_best_solve.h"

// Formatted write to the file when it is open, nothing otherwise; 0.
int printToFile(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Flushes the file when it is open.
void flushFile(FILE *file);

// Before the workers start, when tuner_outsub and outlev are not 0: the
// summary log and CSV under outdir with their titles. A file that cannot be
// created is reported and left out; the run goes on without it.
void tunerOpenSummaryFiles(ZV_context *parent, TunerBestSolve *best);
// With tuner_outsub 2 (and outlev at least 1): the log of solve c + 1 into
// the sink, headed when outlev is above 1. A log that cannot be opened is
// reported once, by its name, and turns the per-solve logs off for the run.
void tunerOpenSolveLog(ZV_context *parent, ZV_context *clone, int64_t combination, TunerBestSolve *best,
                       SubSolveLog *sink);

// Thread 0, before any solve: banner and heads for `threads` threads.
void tunerPrintHeads(ZV_context *parent, const TunerBestSolve &best, int threads);
// Under "tunerprint": the row of solve c + 1 on the clone, on the screen
// and in both summary files.
void tunerPrintRow(ZV_context *parent, const TunerBestSolve &best, const ZV_context *clone, int64_t combination,
                   const SubSolveResult &r);
// After the best solve is installed: total time, the line naming the best
// solve by tuner_terminate with its settings and statistics, or the failure
// line.
void tunerPrintFinalReport(ZV_context *parent, const TunerBestSolve &best);

// "Tuner non-default option settings..." and the options of the best solve
// that differ from their defaults.
void tunerPrintSettings(ZV_context *parent, const TunerBestSolve &best);
// The statistics of every tried value over the continuous columns: on the
// screen (without linsolver 1), in the summary log and in the CSV.
void tunerContinuousSummary(ZV_context *parent, const TunerBestSolve &best);
// The integer report: the best solve's line, its settings and the
// statistics over the branch-and-bound columns, on the screen and in csv.
void tunerMipSummary(ZV_context *parent, const TunerBestSolve &best, FILE *csv);
