#include "tuner/tuner_reports.h"

void tunerPrintHeads(ZV_context *, const TunerBestSolve &, int) {}

void tunerPrintRow(ZV_context *, const ZV_context *, int64_t, const SubSolveResult &) {}

void tunerPrintFinalReport(ZV_context *, const TunerBestSolve &) {}
