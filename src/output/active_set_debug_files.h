// The active-set debug files ("zdbg_*AS.log" under outdir, debug 1 with
// outlev > 0): titles and column headers, one line per iteration in five
// tables, and the timing summary and LP totals at the end.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "context/context.h"

enum ActiveSetDebugSlot : int {
  AS_DEBUG_SUMMARY = 0,
  AS_DEBUG_STEP = 1,
  AS_DEBUG_LP = 2,
  AS_DEBUG_EQP = 3,
  AS_DEBUG_ACTSET = 4,
  AS_DEBUG_PROFILE = 5,
  AS_DEBUG_FILE_COUNT = 6,
};

struct ActiveSetDebugFiles {
  FILE *files[AS_DEBUG_FILE_COUNT];
};

// The file name of a slot.
const char *activeSetDebugFileName(int slot);

// 1 on success or when the files are off; 0 with returnCode -503 (record)
// or -505 (a file); on failure nothing stays open.
int openActiveSetDebugFiles(ZV_context *zc);
void printActiveSetDebugHeaders(ZV_context *zc, ActiveSetDebugFiles *rec, int iteration, double objective,
                                double primalFeasibility, double nu);
void writeActiveSetDebugLine(ZV_context *zc, ActiveSetDebugFiles *rec);
void writeActiveSetTimingSummary(ZV_context *zc, ActiveSetDebugFiles *rec);
// Writes a formatted text into the slot's file when debug is 1 and the file
// is open.
void writeActiveSetDebug(ZV_context *zc, int slot, const char *format, ...) __attribute__((format(printf, 3, 4)));
void vwriteActiveSetDebug(ZV_context *zc, int slot, const char *format, va_list args);
// Writes the summary (debug 1, outlev > 0), closes the files, frees the record.
void finishActiveSetDebugFiles(ZV_context *zc);
