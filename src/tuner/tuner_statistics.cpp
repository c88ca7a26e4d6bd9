// The summary statistics of a tuner run: for every tried value of every
// entry its runs, the share of them that were optimal (and, for integer
// models, feasible) and the averages over those runs; a value without runs
// shows dashes.
#include <cstdarg>
#include <string>

#include "options/param_table.h"
#include "output/message.h"
#include "tuner/tuner_option_sets.h"
#include "tuner/tuner_reports.h"

namespace {

// Entries whose valueKind equals this print their values as whole numbers; the others print in
// exponent form.
constexpr int kKindInteger = 1;
constexpr double kPercent = 100.0;
constexpr double kLinsolverInternal = 1;
// The width of the separator line: columns of 20, 10, 8, 7, 10, 10 and 10 characters are 75, and
// six gaps of two make 87. A changed column width in nlpCells needs the heads, the separator and
// this number changed with it.
constexpr size_t kNlpRuleWidth = 87;
// One more column than above, 9 wide for the feasible share: 84 characters and seven gaps of two
// make 98.
constexpr size_t kMipRuleWidth = 98;
constexpr int kCellLength = 128;

constexpr const char *kNlpHeads =
    "                                            Percent     Average     Average     Average\n"
    "    Option Name          Value      #Runs   Optimal      #Iters  #FuncEvals        Time\n";
constexpr const char *kNlpSeparator =
    "--------------------  ----------  --------  -------  ----------  ----------  ----------\n";
constexpr const char *kNlpCsvHead =
    "Option Name,Value,#Runs,Percent Optimal,Average #Iters,Average #FuncEvals,Average Time\n";
constexpr const char *kMipHeads =
    "                                            Percent    Percent     Average     Average     Average\n"
    "    Option Name          Value      #Runs   Optimal   Feasible      ObjGap      #Nodes        Time\n";
constexpr const char *kMipSeparator =
    "--------------------  ----------  --------  -------  ---------  ----------  ----------  ----------\n";
constexpr const char *kMipCsvHead =
    "OptionName,Value,#Runs,PercentOptimal,PercentFeasible,AveIntGap,AveNumNodes,AveTime\n";

// Appends printf-style text to a line.
void appendf(std::string *line, const char *format, ...) __attribute__((format(printf, 2, 3)));
// One call adds at most 127 characters, since vsnprintf cuts what does not fit in the cell. Lines
// are therefore built from several short calls.
void appendf(std::string *line, const char *format, ...) {
  char cell[kCellLength];
  va_list args;
  va_start(args, format);
  std::vsnprintf(cell, sizeof cell, format, args);
  va_end(args);
  *line += cell;
}

// The name and value cells of a value's line, on the screen and in the CSV.
void nameCells(const TunerOptionSets *sets, int32_t k, double x, std::string *screen, std::string *csv) {
  const char *name = sets->optionName[k];
  if (sets->valueKind[k] == kKindInteger) {
    appendf(screen, "%20s  %10d", name, tunerTruncatedValue(x));
    appendf(csv, "%s,%d,", name, tunerTruncatedValue(x));
  } else {
    appendf(screen, "%20s  %10.2e", name, x);
    appendf(csv, "%s,%10.2e,", name, x);
  }
}

// Ends the line that nameCells began, newline included. The share is taken over the runs but the
// averages over the optimal runs, so each divisor has its own zero check. A value never run gives
// "0,,,," after its name and value in the CSV, which keeps the seven fields of the head.
void nlpCells(const TunerValueStats &s, std::string *screen, std::string *csv) {
  appendf(screen, "  %8d", s.runs);
  appendf(csv, "%d,", s.runs);
  if (s.runs < 1) {
    *screen += "   ------";
    *csv += ",";
  } else {
    appendf(screen, "  %7.2f", s.optimalRuns / s.runs * kPercent);
    appendf(csv, "%7.2f,", s.optimalRuns / s.runs * kPercent);
  }
  if (s.optimalRuns <= 0) {
    *screen += "      ------      ------      ------\n";
    *csv += ",,\n";
    return;
  }
  // With 4 runs, 2 of them optimal, and 30 iterations in total, the average shown is 30 / 2 =
  // 15.0.
  const double o = s.optimalRuns;
  appendf(screen, "  %10.1f  %10.1f  %10.3f\n", s.totalIters / o, s.totalEvals / o, s.totalTime / o);
  appendf(csv, "%10.1f,%10.1f,%10.3f\n", s.totalIters / o, s.totalEvals / o, s.totalTime / o);
}

// Unlike nlpCells, the averages here divide by the feasible runs, and a value without runs puts
// zeros in the CSV where the screen has dashes.
void mipCells(const TunerValueStats &s, std::string *screen, std::string *csv) {
  appendf(screen, "  %8d", s.runs);
  appendf(csv, "%d,", s.runs);
  if (s.runs < 1) {
    *screen += "   ------      ------";
    *csv += "0,0,";
  } else {
    // As a double it keeps the shares fractional: 3 feasible runs of 4 give 75.00 on the screen
    // and 75.0000 in the CSV.
    const double r = s.runs;
    appendf(screen, "  %7.2f  %9.2f", s.optimalRuns / r * kPercent, s.feasibleRuns / r * kPercent);
    appendf(csv, "%7.2f,%9.4f,", s.optimalRuns / r * kPercent, s.feasibleRuns / r * kPercent);
  }
  // Also taken when runs were made but none was feasible: the gap is then inf on the screen and NA
  // in the CSV.
  if (s.feasibleRuns <= 0) {
    appendf(screen, " %10s      ------      ------\n", "inf");
    *csv += "NA,0,0\n";
    return;
  }
  const double f = s.feasibleRuns;
  appendf(screen, "  %10.3f  %10.1f  %10.3f\n", s.totalGap / f, s.totalNodes / f, s.totalTime / f);
  appendf(csv, "%10.3f,%10.3f,%10.3f\n", s.totalGap / f, s.totalNodes / f, s.totalTime / f);
}

// linsolver 1, never applied by the tuner.
bool hiddenOnScreen(const TunerOptionSets *sets, int32_t k, double x) {
  // The exact comparison of doubles is sound because 1 has an exact representation.
  return equalIgnoringCase(sets->optionName[k], "linsolver") && x == kLinsolverInternal;
}

// The columns after the name and value: into the screen (and log) line and
// the CSV line.
using StatisticsCells = void (*)(const TunerValueStats &s, std::string *screen, std::string *csv);

// Each entry's separator and the line of each of its values: on the screen
// (linsolver 1 left out when hideInternal), in the log and in the CSV.
void printValueLines(ZV_context *parent, const TunerOptionSets *sets, const char *separator, StatisticsCells cells,
                     bool hideInternal, FILE *log, FILE *csv) {
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    logMessage(parent, "%s", separator);
    printToFile(log, "%s", separator);
    for (int64_t v = 0; v < sets->valueCount[k]; ++v) {
      const TunerValueStats &s = sets->values[k][v];
      std::string screen, line;
      nameCells(sets, k, s.value, &screen, &line);
      cells(s, &screen, &line);
      // Hiding concerns the screen alone; the log and the CSV still get the line. The finished
      // text goes through "%s" so that a percent sign in it is not read as a format.
      if (!hideInternal || !hiddenOnScreen(sets, k, s.value)) logMessage(parent, "%s", screen.c_str());
      printToFile(log, "%s", screen.c_str());
      printToFile(csv, "%s", line.c_str());
    }
  }
}

}  // namespace

// Reads the option sets through the parent, so they must still be there. Either file may be null,
// in which case its writes do nothing.
void tunerContinuousSummary(ZV_context *parent, const TunerBestSolve &best) {
  const TunerOptionSets *sets = parent->tunerOptionSets;
  FILE *log = best.files.log;
  FILE *csv = best.files.csv;
  const std::string rule(kNlpRuleWidth, '-');
  logMessage(parent, "Summary Statistics\n%s\n%s", rule.c_str(), kNlpHeads);
  printToFile(log, "\nSummary Statistics\n%s\n%s", rule.c_str(), kNlpHeads);
  printToFile(csv, "\nSummary Statistics\n%s", kNlpCsvHead);
  printValueLines(parent, sets, kNlpSeparator, nlpCells, true, log, csv);
  logMessage(parent, "%s\n", rule.c_str());
  printToFile(log, "%s\n", rule.c_str());
  flushFile(log);
  flushFile(csv);
}

// Without a feasible solution only the line naming the solve is dropped; the settings and the
// table still print.
void tunerMipSummary(ZV_context *parent, const TunerBestSolve &best, FILE *csv) {
  const TunerOptionSets *sets = parent->tunerOptionSets;
  if (best.feasibleFound != 0) {
    logMessage(parent, "\nThe fastest locally %s solution was found by Solve %lld\n",
               best.optimalFound != 0 ? "optimal" : "feasible", static_cast<long long>(best.solveNumber));
  }
  tunerPrintSettings(parent, best);
  const std::string rule(kMipRuleWidth, '-');
  logMessage(parent, "\nSummary Statistics\n%s\n%s", rule.c_str(), kMipHeads);
  printToFile(csv, "%s", kMipCsvHead);
  // The null log makes printValueLines skip the summary log, and false keeps linsolver 1 on the
  // screen.
  printValueLines(parent, sets, kMipSeparator, mipCells, false, nullptr, csv);
  flushFile(csv);
  logMessage(parent, "%s\n", rule.c_str());
}
