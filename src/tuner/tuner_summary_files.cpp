// The files of a tuner run: the summary log and CSV, created with their
// titles before the workers start, and the per-solve logs. A file that
// cannot be created is reported by its name and left out; a per-solve log
// that fails turns the others off for the rest of the run.
#include <cinttypes>
#include <cstdarg>

#include "output/message.h"
#include "tuner/tuner_reports.h"

namespace {

constexpr const char *kSummaryLogName = "zorvan_tuner_summary.log";
constexpr const char *kSummaryCsvName = "zorvan_tuner_summary.csv";
constexpr int kSolveLogs = 2;
constexpr int kHeadedLogLevel = 2;
// "zorvan_tuner_" with any int64 and ".log".
constexpr int kSolveLogNameLength = 48;

FILE *openReported(ZV_context *zc, const char *name) {
  FILE *file = openOutdirFile(zc, name, 1, 0);
  if (file == nullptr) logMessage(zc, "*** Could not open '%s' for output.\n", name);
  return file;
}

}  // namespace

int printToFile(FILE *file, const char *format, ...) {
  if (file == nullptr) return 0;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  return 0;
}

void flushFile(FILE *file) {
  if (file != nullptr) std::fflush(file);
}

void tunerOpenSummaryFiles(ZV_context *parent, TunerBestSolve *best) {
  const SolverOptions &o = parent->options;
  if (o.tuner_outsub == 0 || o.outlev == 0) return;
  TunerSummaryFiles &files = best->files;
  files.log = openReported(parent, kSummaryLogName);
  printToFile(files.log, "Zorvan Tuner Summary\n--------------------\n\n");
  files.csv = openReported(parent, kSummaryCsvName);
  printToFile(files.csv, "Zorvan Tuner Summary\n\n");
}

void tunerOpenSolveLog(ZV_context *parent, ZV_context *clone, int64_t combination, TunerBestSolve *best,
                       SubSolveLog *sink) {
  const SolverOptions &o = parent->options;
  if (o.tuner_outsub != kSolveLogs || o.outlev < 1 || best->solveLogsOff.load() != 0) return;
  char name[kSolveLogNameLength];
  std::snprintf(name, sizeof name, "zorvan_tuner_%" PRId64 ".log", combination + 1);
  // The clone's outdir and outappend are the parent's; its allocations stay
  // on this thread.
  sink->log = openOutdirFile(clone, name, 1, 0);
  if (sink->log == nullptr) {
    if (best->solveLogsOff.exchange(1) == 0) logMessage(parent, "*** Could not open '%s' for output.\n", name);
    return;
  }
  if (o.outlev >= kHeadedLogLevel) {
    logMessage(clone, "\n");
    logMessage(clone, "Solving with Tuner option settings %" PRId64 " <tuner>.\n\n", combination + 1);
  }
}
