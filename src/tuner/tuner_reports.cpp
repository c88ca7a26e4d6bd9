// The tuner's table: the banner and the heads (screen, summary log, CSV),
// one row per recorded solve in all three, and the final report that names
// the best solve by the stop rule of tuner_terminate, or says that none was
// found.
#include "tuner/tuner_reports.h"

#include <cstring>
#include <string>

#include "linalg/timers.h"
#include "options/param_access.h"
#include "output/message.h"
#include "tuner/tuner_option_sets.h"

namespace {

constexpr int kKindInteger = 1;
constexpr int kTunerCpuSlot = 4;
constexpr int kTerminateNone = 0, kTerminateOptimal = 1, kTerminateFeasible = 2, kTerminateAny = 3;
// Option names up to this length are padded to the column's width.
constexpr size_t kPaddedNameLength = 10;
// A usual row takes 81 characters for integer models and 77 otherwise; snprintf cuts a longer one
// instead of overrunning the buffer.
constexpr int kRowLength = 160;

// The column widths mirror the formats in tunerPrintRow, so heads, rules and formats have to
// change together.
constexpr const char *kMipHead = "  Solve   Status    Objective       Relaxation    Obj. gap    #Nodes    Real Time";
constexpr const char *kMipRule = "--------  ------ ---------------  -------------  ---------- ---------- ----------";
constexpr const char *kNlpHead = "  Solve   Status   Objective      FeasError   OptError  #FuncEvals  Real Time";
constexpr const char *kNlpRule = "--------  ------ --------------  ----------  ---------- ---------- ----------";
// The CSV heads end in a comma because the option names follow on the same line.
constexpr const char *kMipCsvHead = "Solve,Status,Objective,Relaxation,IntGap,#Nodes,Realtime,";
constexpr const char *kNlpCsvHead = "Solve,Status,Objective,FeasError,OptError,#FuncEvals,Real Time,";
constexpr const char *kFailureLine = "\nTuner was unable to find a locally optimal solution.\n";

void printBanner(ZV_context *parent, const TunerBestSolve &best, int threads) {
  const char *file = parent->options.tuner_optionsfile;
  if (parent->tunerFileLoaded != 0 && file != nullptr) {
    logMessage(parent, "\nZorvan Tuner using options file %s to tune.\n", file);
  } else {
    logMessage(parent, "\nZorvan Tuner using default tuning options.\n");
  }
  // The count is an upper limit, as tunerApplyCombination can report a combination as a duplicate
  // of the one before it.
  logMessage(parent, "Zorvan Tuner will explore up to %lld option combinations.\n",
             static_cast<long long>(best.combinationCount));
  if (threads == 1) {
    logMessage(parent, "Zorvan running Tuner with 1 thread.\n\n");
  } else {
    logMessage(parent, "Zorvan running Tuner in parallel with %i threads.\n\n", threads);
  }
}

void printSummaryHeads(const TunerOptionSets *sets, bool integer, const TunerSummaryFiles &files) {
  printToFile(files.log, "%s | ", integer ? kMipHead : kNlpHead);
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    const char *name = sets->optionName[k];
    // Short names are right-aligned in 12 columns and longer ones cut to 12 characters: linsolver
    // gets three leading blanks, bar_directinterval becomes bar_directin. The CSV head below keeps
    // full names.
    printToFile(files.log, std::strlen(name) <= kPaddedNameLength ? "%12s " : "%.12s ", name);
  }
  printToFile(files.log, "\n%s | ", integer ? kMipRule : kNlpRule);
  for (int32_t k = 0; k < sets->numOptions; ++k) printToFile(files.log, "------------ ");
  printToFile(files.log, "\n");
  flushFile(files.log);

  printToFile(files.csv, "%s", integer ? kMipCsvHead : kNlpCsvHead);
  for (int32_t k = 0; k < sets->numOptions; ++k) printToFile(files.csv, "%s,", sets->optionName[k]);
  printToFile(files.csv, "\n");
  flushFile(files.csv);
}

// The values of the solve's combination after its row: log cells padded,
// CSV cells separated.
void printEntryValues(const TunerOptionSets *sets, int64_t combination, const TunerSummaryFiles &files) {
  // Prints the value the combination selects in every entry, including those that tunerSkipsEntry
  // leaves out for its algorithm.
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    const double x = sets->values[k][tunerValueIndex(sets, k, combination)].value;
    if (sets->valueKind[k] == kKindInteger) {
      // Shows the integer that tunerApplyCombination hands to the option, so an entry value of 2.7
      // appears as 2.
      printToFile(files.log, "%12d ", tunerTruncatedValue(x));
      printToFile(files.csv, "%d,", tunerTruncatedValue(x));
    } else {
      printToFile(files.log, "%12.2e ", x);
      // The width applies in the CSV too: 0.001 is written as 1.00e-03 behind four blanks.
      printToFile(files.csv, "%12.2e,", x);
    }
  }
  printToFile(files.log, "\n");
  printToFile(files.csv, "\n");
  flushFile(files.log);
  flushFile(files.csv);
}

// The line serves as the format string, so it must contain exactly one %lld, for the solve number.
void printSolveLine(ZV_context *parent, const TunerBestSolve &best, const char *line) {
  logMessage(parent, line, static_cast<long long>(best.solveNumber));
  tunerPrintSettings(parent, best);
}

// The report between the total time and the closing rule.
void printOutcome(ZV_context *parent, const TunerBestSolve &best) {
  // Each case first checks that its own criterion was met. A run that ended otherwise, for example
  // at the time limit, breaks out to the failure line, as does an unknown tuner_terminate value.
  switch (parent->options.tuner_terminate) {
    case kTerminateAny:
      if (best.completedSolves > 0) {
        printSolveLine(parent, best, "\nThe first completed optimization was performed by Solve %lld\n");
        return;
      }
      break;
    case kTerminateOptimal:
      if (best.optimalFound != 0) {
        printSolveLine(parent, best, "\nThe first locally optimal solution was found by Solve %lld\n");
        return;
      }
      break;
    case kTerminateFeasible:
      // Integer models too: a feasible solve that stopped the run is named.
      if (best.feasibleFound != 0) {
        printSolveLine(parent, best, "\nThe first feasible solution estimate was found by Solve %lld\n");
        return;
      }
      break;
    case kTerminateNone:
      // With no early stop rule, an integer model needs only a feasible solve for its summary,
      // while a continuous one with nothing better than feasible ends at the failure line. Integer
      // models under MISQP take the branch below, where tunerRecordSolve has already counted their
      // feasible solves as optimal.
      if (best.feasibleFound != 0 && tunerIntegerModel(parent)) {
        tunerMipSummary(parent, best, best.files.csv);
        return;
      }
      if (best.optimalFound != 0) {
        printSolveLine(parent, best, "\nThe fastest locally optimal solution was found by Solve %lld\n");
        logMessage(parent, "\n");
        tunerContinuousSummary(parent, best);
        return;
      }
      break;
    default:
      break;
  }
  logMessage(parent, "%s", kFailureLine);
}

}  // namespace

// The table layout is chosen by tunerIntegerModel, the same test tunerPrintRow uses, so heads and
// rows agree.
void tunerPrintHeads(ZV_context *parent, const TunerBestSolve &best, int threads) {
  printBanner(parent, best, threads);
  const bool integer = tunerIntegerModel(parent);
  logMessage(parent, "%s\n%s\n", integer ? kMipHead : kNlpHead, integer ? kMipRule : kNlpRule);
  printSummaryHeads(parent->tunerOptionSets, integer, best.files);
}

// The row is formatted once for screen and summary log, while the CSV has its own format. Solve
// numbers are the combination index plus one, as in tunerRecordSolve, so the number in the final
// report can be looked up in the table.
void tunerPrintRow(ZV_context *parent, const TunerBestSolve &best, const ZV_context *clone, int64_t combination,
                   const SubSolveResult &r) {
  const long long solve = combination + 1;
  const TunerSummaryFiles &files = best.files;
  char row[kRowLength];
  if (tunerIntegerModel(parent)) {
    // Relaxation bound, gap and node count come from the clone, not from r, so the clone must
    // still hold this solve's results.
    std::snprintf(row, sizeof row, "%8lld  %6d  %14.6e  %13.6e  %10.3e %10d %10.3f", solve, r.rc, r.objective,
                  clone->mipRelaxBound, clone->mipRelGap, clone->mipNumNodes, r.seconds);
    printToFile(files.csv, "%lld,%d,%14.6e,%14.6e,%11.3e,%u,%10.3f,", solve, r.rc, r.objective,
                clone->mipRelaxBound, clone->mipRelGap, static_cast<unsigned>(clone->mipNumNodes), r.seconds);
  } else {
    const auto evals = static_cast<unsigned>(clone->nFCEvals);
    std::snprintf(row, sizeof row, "%8lld  %6d %14.6e %11.3e %11.3e %10u %10.3f", solve, r.rc, r.objective,
                  r.absFeasError, r.absOptError, evals, r.seconds);
    printToFile(files.csv, "%lld,%d,%14.6e,%11.3e,%11.3e,%u,%10.3f,", solve, r.rc, r.objective, r.absFeasError,
                r.absOptError, evals, r.seconds);
  }
  // The row and its newline in one message: a line printed by another
  // thread (the debug lines of the recording) cannot split it.
  logMessage(parent, "%s\n", row);
  // No newline goes to the log yet: printEntryValues appends the option cells and then ends both
  // the log and the CSV line.
  printToFile(files.log, "%s", row);
  printEntryValues(parent->tunerOptionSets, combination, files);
}

// Works from the options copied into the record when the solve became the best, so the clone that
// ran it may have moved on to other combinations.
void tunerPrintSettings(ZV_context *parent, const TunerBestSolve &best) {
  logMessage(parent, "Tuner non-default option settings for this solve are:\n");
  printChangedParams(parent, &best.options);
}

// tunerFinish calls this after installing the best solve in the parent. Without timers the CPU
// time is reported as 0.
void tunerPrintFinalReport(ZV_context *parent, const TunerBestSolve &best) {
  const double cpu = parent->timers != nullptr ? cpuTimerElapsed(parent->timers, kTunerCpuSlot) : 0.0;
  logMessage(parent, "Tuner total time (secs) =  %12.5f (%10.3f CPU time)\n", tunerElapsed(parent), cpu);
  printOutcome(parent, best);
  logMessage(parent, "\n%s\n", std::string(79, '=').c_str());
}
