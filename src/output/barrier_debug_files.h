// The interior-point debug files ("zdbg_*IP.log" under outdir, debug 1 with
// outlev > 0): titles, column headers, one line per iteration in each table
// and the timing and counter summary at the end.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "context/context.h"

enum BarrierDebugSlot : int {
  BAR_DEBUG_SUMMARY = 0,
  BAR_DEBUG_STEP = 1,
  BAR_DEBUG_BARRIER = 2,
  BAR_DEBUG_NORMAL = 3,
  BAR_DEBUG_TANGENTIAL = 4,
  BAR_DEBUG_DIRECT = 5,
  BAR_DEBUG_PROFILE = 6,
  BAR_DEBUG_FILE_COUNT = 7,
};

struct BarrierDebugFiles {
  FILE *files[BAR_DEBUG_FILE_COUNT];
};

// The file name of a slot.
const char *barrierDebugFileName(int slot);

// 1 on success or when the files are off; 0 with returnCode -503 (record)
// or -505 (a file); on failure nothing stays open and no record is kept.
int openBarrierDebugFiles(ZV_context *zc);

// Titles, column headers and the iteration-0 line of the five tables.
void printBarrierDebugHeaders(ZV_context *zc, BarrierDebugFiles *rec, int32_t count, int32_t iter,
                              const double *resid, double obj, double primFeas, double mu, double trustRadius,
                              double nu, double barrierObj);

// One line per table for the current iteration.
void writeBarrierDebugLine(ZV_context *zc, BarrierDebugFiles *rec);

void writeBarrierTimingSummary(ZV_context *zc, BarrierDebugFiles *rec);

// Writes the summary, closes the open streams and frees the record.
void finishBarrierDebugFiles(ZV_context *zc);

// The open summary file, or NULL.
FILE *barrierSummaryDebugFile(const ZV_context *zc);

// Writes a formatted text into the summary file while the debug files are
// written (debug 1 with outlev > 0) and the file is open.
void writeBarrierSummaryDebug(const ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
void vwriteBarrierSummaryDebug(const ZV_context *zc, const char *format, va_list args);

// The open direct-step table "zdbg_directIP.log", or NULL.
FILE *barrierDirectDebugFile(const ZV_context *zc);
