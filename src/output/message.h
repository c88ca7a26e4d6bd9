// The message function of a context and the files it writes.
//
// logMessage routes one printf-style message by the context's output options:
// nothing at outlev 0; only the host output routine when one is installed
// (cut to 1,024 characters); otherwise the log file (outmode 1), standard
// output (outmode 0) or both (outmode 2). Output never fails a call: a file
// that cannot be opened is reported on stderr and left closed.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "context/context.h"

// Longest text passed to the host output routine.
constexpr int ZV_MESSAGE_MAX = 1024;

// The smaller of the counts written to the log file and to standard output
// (a destination not written counts 0), or the output routine's result.
int logMessage(ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
int vlogMessage(ZV_context *zc, const char *format, va_list args);

// Held while a message is printed, so that lines printed by parallel work
// (finite-difference threads, sub-solves, a call refused in another thread)
// reach the host one at a time and stay whole, and while the log file is
// opened or closed; recursive in case the host's output routine prints
// through the library again.
std::recursive_mutex &outputMutex();

// Opens the log file "outname" (default "zorvan.log") under outdir when the
// options send output to a file; falls back to outmode 0 when it cannot.
void openLogFile(ZV_context *zc);
void closeLogFile(ZV_context *zc);

// Validates outdir: "." and "./" become unset, an existing directory gets a
// trailing "/", a missing one is reported and unset.
void checkOutdir(ZV_context *zc);

// Opens outdir + name, appending when (useOutappend and outappend == 1) or
// (!useOutappend and append); NULL (reported on stderr) when it cannot.
FILE *openOutdirFile(ZV_context *zc, const char *name, int useOutappend, int append);

// Prints text when output goes to a terminal screen; the count printed or 0.
int printToTerminal(ZV_context *zc, const char *text);

// Writes the current iterate (bestPoint 0) or the multistart's best point
// (bestPoint 1) to "zorvan_newpoint.log" under outdir.
void writeNewpointFile(ZV_context *zc, int bestPoint);
