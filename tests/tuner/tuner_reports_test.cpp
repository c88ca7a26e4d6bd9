// What the tuner prints and writes, through the C interface on HS071: the
// banner, one whole row per solve on the screen and in both summary files
// with the values of its combination, the final report by tuner_terminate
// with its statistics, the per-solve logs and the files that cannot be made.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr const char *kSummaryLog = "zorvan_tuner_summary.log";
constexpr const char *kSummaryCsv = "zorvan_tuner_summary.csv";
constexpr const char *kSettings = "Tuner non-default option settings for this solve are:\n";
constexpr const char *kFailure = "\nTuner was unable to find a locally optimal solution.\n";
constexpr const char *kNlpRule = "--------  ------ --------------  ----------  ---------- ---------- ----------";
// A screen row: "%8lld  %6d %14.6e %11.3e %11.3e %10u %10.3f" and its newline.
constexpr size_t kRowLength = 78;

const std::string kClosingRule = "\n" + std::string(79, '=') + "\n";

// The values the default entries give combination c: bar_murule, linsolver,
// nlp_algorithm.
std::vector<int> defaultValues(long long c) {
  const int murule[] = {1, 4, 5, 6}, linsolver[] = {2, 4, 5, 6};
  return {murule[c % 4], linsolver[(c / 4) % 4], static_cast<int>(c / 16) + 1};
}

std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

struct Row {
  long long solve = 0;
  int status = 0;
  double objective = 0, feasError = 0, optError = 0;
  unsigned evals = 0;
  double time = 0;
};

bool parseRow(const std::string &text, Row *r) {
  return std::sscanf(text.c_str(), "%lld %d %lf %lf %lf %u %lf", &r->solve, &r->status, &r->objective,
                     &r->feasError, &r->optError, &r->evals, &r->time) == 7;
}

bool startsWith(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> dirEntries(const std::string &path) {
  std::vector<std::string> names;
  DIR *dir = opendir(path.c_str());
  if (dir == nullptr) return names;
  while (dirent *e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// HS071 under the tuner on one thread with the summary files in a scratch
// outdir; every message of the host output routine is kept whole.
class TunerReports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZV_set_puts_callback(zc.get(), &TunerReports::collect, this), 0);
    zvtest::buildHs071(zc.get());
    setInt(ZV_PARAM_TUNER, ZV_TUNER_ON);
    setInt(ZV_PARAM_OUTLEV, 2);
    setInt(ZV_PARAM_NUMTHREADS, 1);
    setInt(ZV_PARAM_TUNER_OUTSUB, 1);
    ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  }
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  void clearOutput() {
    const std::lock_guard<std::mutex> lock(mutex);
    messages.clear();
  }
  std::string text() {
    const std::lock_guard<std::mutex> lock(mutex);
    std::string all;
    for (const std::string &m : messages) all += m;
    return all;
  }
  // The messages that are table rows, checked to be whole lines.
  std::vector<Row> screenRows(std::vector<std::string> *texts = nullptr) {
    const std::lock_guard<std::mutex> lock(mutex);
    std::vector<Row> rows;
    for (const std::string &m : messages) {
      Row r;
      if (!parseRow(m, &r)) continue;
      EXPECT_EQ(m.size(), kRowLength) << m;
      EXPECT_EQ(m.find('\n'), kRowLength - 1) << m;
      rows.push_back(r);
      if (texts != nullptr) texts->push_back(m.substr(0, kRowLength - 1));
    }
    return rows;
  }
  std::string file(const char *name) const { return zvtest::readAll(dir.path(name)); }

  static int collect(const char *message, void *self) {
    auto *t = static_cast<TunerReports *>(self);
    const std::lock_guard<std::mutex> lock(t->mutex);
    t->messages.push_back(message);
    return 0;
  }

  zvtest::ContextFixture zc;
  const zvtest::ScratchDir dir;
  std::mutex mutex;
  std::vector<std::string> messages;
};

class TunerDefaultReports : public TunerReports, public ::testing::WithParamInterface<int> {};

// The default run: 40 of 64 combinations, each row whole on the screen and
// repeated in the summary log (with the combination's values) and the CSV;
// the fastest optimal solve is named with its settings, and the statistics
// agree with a count over the CSV rows.
TEST_P(TunerDefaultReports, RowsFilesAndStatistics) {
  const int threads = GetParam();
  setInt(ZV_PARAM_NUMTHREADS, threads);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << text();
  const std::string out = text();
  EXPECT_NE(out.find("\nZorvan Tuner using default tuning options.\n"
                     "Zorvan Tuner will explore up to 64 option combinations.\n"),
            std::string::npos)
      << out;
  const std::string threadLine = threads == 1 ? "Zorvan running Tuner with 1 thread.\n\n"
                                              : "Zorvan running Tuner in parallel with 4 threads.\n\n";
  EXPECT_NE(out.find(threadLine + "  Solve   Status   Objective      FeasError   OptError  #FuncEvals  Real Time\n" +
                     kNlpRule + "\n"),
            std::string::npos)
      << out;

  std::vector<std::string> rowTexts;
  const std::vector<Row> rows = screenRows(&rowTexts);
  ASSERT_EQ(rows.size(), 40u) << out;
  std::map<long long, std::string> screenOf;
  for (size_t i = 0; i < rows.size(); ++i) screenOf[rows[i].solve] = rowTexts[i];
  std::set<long long> expected;
  for (long long c = 0; c < 64; ++c) {
    if (c < 32 || c % 4 == 0) expected.insert(c + 1);  // bar_murule is not tried under algorithms 3 and 4
  }
  std::set<long long> solved;
  for (const auto &s : screenOf) solved.insert(s.first);
  EXPECT_EQ(solved, expected);

  // The summary log: title, heads, then the screen row and the values.
  const std::vector<std::string> log = split(file(kSummaryLog), '\n');
  ASSERT_GE(log.size(), 45u);
  EXPECT_EQ(log[0], "Zorvan Tuner Summary");
  EXPECT_EQ(log[1], "--------------------");
  EXPECT_EQ(log[3], "  Solve   Status   Objective      FeasError   OptError  #FuncEvals  Real Time | "
                    "  bar_murule    linsolver nlp_algorith ");
  EXPECT_EQ(log[4], std::string(kNlpRule) + " | ------------ ------------ ------------ ");
  for (size_t i = 5; i < 45; ++i) {
    Row r;
    ASSERT_TRUE(parseRow(log[i], &r)) << log[i];
    ASSERT_EQ(screenOf.count(r.solve), 1u) << log[i];
    const std::string &screen = screenOf[r.solve];
    EXPECT_EQ(log[i].substr(0, screen.size()), screen);
    const std::vector<int> v = defaultValues(r.solve - 1);
    char values[64];
    std::snprintf(values, sizeof values, "%12d %12d %12d ", v[0], v[1], v[2]);
    EXPECT_EQ(log[i].substr(screen.size()), values) << log[i];
  }

  // The CSV rows, counted by hand into the statistics of each value.
  const std::vector<std::string> csv = split(file(kSummaryCsv), '\n');
  ASSERT_GE(csv.size(), 43u);
  EXPECT_EQ(csv[0], "Zorvan Tuner Summary");
  EXPECT_EQ(csv[2],
            "Solve,Status,Objective,FeasError,OptError,#FuncEvals,Real Time,bar_murule,linsolver,nlp_algorithm,");
  struct Count {
    int runs = 0, optimal = 0;
    double evals = 0, time = 0;
  };
  std::map<std::pair<std::string, int>, Count> counts;
  const char *names[] = {"bar_murule", "linsolver", "nlp_algorithm"};
  for (size_t i = 3; i < 43; ++i) {
    const std::vector<std::string> f = split(csv[i], ',');
    ASSERT_EQ(f.size(), 10u) << csv[i];
    const long long solve = std::stoll(f[0]);
    Row screen;
    ASSERT_TRUE(parseRow(screenOf[solve], &screen));
    EXPECT_EQ(std::stoi(f[1]), screen.status);
    EXPECT_EQ(std::stoul(f[5]), screen.evals);
    const std::vector<int> v = defaultValues(solve - 1);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::stoi(f[7 + k]), v[k]) << csv[i];
      if (k == 0 && v[2] >= 3) continue;
      Count &n = counts[{names[k], v[k]}];
      n.runs += 1;
      if (screen.status != 0) continue;
      n.optimal += 1;
      n.evals += screen.evals;
      n.time += std::stod(f[6]);
    }
  }

  // The best: the fastest optimal row, named with its own values.
  long long best = 0;
  ASSERT_EQ(std::sscanf(out.substr(out.find("\nThe fastest locally optimal solution was found by Solve ")).c_str(),
                        "\nThe fastest locally optimal solution was found by Solve %lld\n", &best),
            1)
      << out;
  Row bestRow;
  ASSERT_TRUE(parseRow(screenOf[best], &bestRow));
  EXPECT_EQ(bestRow.status, 0);
  for (const Row &r : rows) {
    if (r.status == 0) {
      EXPECT_LE(bestRow.time, r.time) << r.solve;
    }
  }
  const std::vector<int> bestValues = defaultValues(best - 1);
  const size_t settings = out.find(kSettings);
  ASSERT_NE(settings, std::string::npos) << out;
  const std::string block = out.substr(settings, out.find("Summary Statistics") - settings);
  EXPECT_NE(block.find("datacheck                0\n"), std::string::npos) << block;
  EXPECT_NE(block.find("maxtime_real "), std::string::npos) << block;
  EXPECT_NE(block.find("linsolver                " + std::to_string(bestValues[1]) + "\n"), std::string::npos)
      << block;
  EXPECT_NE(block.find("nlp_algorithm            " + std::to_string(bestValues[2]) + "\n"), std::string::npos)
      << block;

  // Screen statistics against the count.
  int statRows = 0;
  for (const std::string &line : split(out.substr(out.find("Summary Statistics")), '\n')) {
    char name[32];
    int value = 0, runs = 0;
    double percent = 0, iters = 0, evals = 0, time = 0;
    if (std::sscanf(line.c_str(), "%31s %d %d %lf %lf %lf %lf", name, &value, &runs, &percent, &iters, &evals,
                    &time) != 7) {
      continue;
    }
    ++statRows;
    const Count &n = counts[{name, value}];
    SCOPED_TRACE(line);
    EXPECT_EQ(runs, n.runs);
    ASSERT_GT(n.optimal, 0);
    EXPECT_NEAR(percent, 100.0 * n.optimal / n.runs, 0.005);
    EXPECT_GT(iters, 0.0);
    EXPECT_NEAR(evals, n.evals / n.optimal, 0.0501);
    EXPECT_NEAR(time, n.time / n.optimal, 0.0011);
  }
  EXPECT_EQ(statRows, 12);
  EXPECT_EQ(out.substr(out.size() - kClosingRule.size()), kClosingRule);
}

INSTANTIATE_TEST_SUITE_P(Threads, TunerDefaultReports, ::testing::Values(1, 4));

// A tuner file with names of 9, 10, 11 and 14 characters, an integer and a
// real entry, and linsolver 1, which is never applied: its value has no runs,
// shows dashes in the log and the CSV and no row on the screen. With
// tuner_outsub 2 each solve writes its own log, headed at outlev 2.
TEST_F(TunerReports, FileEntriesAndPerSolveLogs) {
  setInt(ZV_PARAM_TUNER_OUTSUB, 2);
  const zvtest::ScratchDir files;
  const std::string path =
      files.file("t.opt", "linsolver 1 2\nbar_murule 1 4\nfeastol_abs 1e-6\nbar_maxcrossit 5\n");
  ASSERT_EQ(ZV_load_tuner_file(zc.get(), path.c_str()), 0) << text();
  ASSERT_EQ(ZV_solve(zc.get()), 0) << text();
  const std::string out = text();
  EXPECT_NE(out.find("\nZorvan Tuner using options file " + path + " to tune.\n"
                     "Zorvan Tuner will explore up to 4 option combinations.\n"),
            std::string::npos)
      << out;
  ASSERT_EQ(screenRows().size(), 4u) << out;

  const std::vector<std::string> log = split(file(kSummaryLog), '\n');
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(log[3].substr(log[3].find(" | ")), " |    linsolver   bar_murule feastol_abs bar_maxcross ");
  EXPECT_EQ(log[4].substr(log[4].find(" | ")), " | ------------ ------------ ------------ ------------ ");
  for (size_t i = 5; i < 9; ++i) {
    Row r;
    ASSERT_TRUE(parseRow(log[i], &r)) << log[i];
    char values[80];
    std::snprintf(values, sizeof values, "%12d %12d     1.00e-06 %12d ", r.solve % 2 == 1 ? 1 : 2,
                  r.solve <= 2 ? 1 : 4, 5);
    EXPECT_EQ(log[i].substr(kRowLength - 1), values) << log[i];
  }
  const std::string logText = file(kSummaryLog);
  EXPECT_NE(logText.find("\n           linsolver           1         0   ------      ------      ------      ------\n"),
            std::string::npos)
      << logText;
  EXPECT_EQ(out.find("           linsolver           1"), std::string::npos) << out;
  EXPECT_NE(out.find("\n           linsolver           2         2   100.00"), std::string::npos) << out;
  EXPECT_NE(out.find("\n         feastol_abs    1.00e-06         4   100.00"), std::string::npos) << out;
  const std::string csv = file(kSummaryCsv);
  EXPECT_NE(csv.find("\nlinsolver,1,0,,,,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nfeastol_abs,  1.00e-06,4, 100.00,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",1,1,    1.00e-06,5,\n"), std::string::npos) << csv;

  for (int n = 1; n <= 4; ++n) {
    const std::string solveLog = file(("zorvan_tuner_" + std::to_string(n) + ".log").c_str());
    SCOPED_TRACE(n);
    EXPECT_TRUE(startsWith(solveLog, "\nSolving with Tuner option settings " + std::to_string(n) + " <tuner>.\n\n"))
        << solveLog;
    EXPECT_NE(solveLog.find("EXIT: Locally optimal solution found."), std::string::npos) << solveLog;
  }
  EXPECT_FALSE(exists(dir.path("zorvan_tuner_5.log")));
  // The clones' output goes to their logs only.
  EXPECT_EQ(out.find("EXIT:"), std::string::npos) << out;
}

// The final report by tuner_terminate: the line naming the best solve with
// its settings, or the failure line when no solve qualifies (a limit that
// lets no solve run; solves stopped by maxit 1 that are never optimal).
TEST_F(TunerReports, FinalReportByTerminateRule) {
  const struct {
    int terminate;
    double maxTime;
    int maxit;
    int algorithm;
    const char *line;
  } cases[] = {
      {1, 1e8, 0, 0, "\nThe first locally optimal solution was found by Solve 1\n"},
      {2, 1e8, 0, 0, "\nThe first feasible solution estimate was found by Solve 1\n"},
      {3, 1e8, 0, 0, "\nThe first completed optimization was performed by Solve 1\n"},
      {0, 0.0, 0, 0, kFailure},
      {1, 0.0, 0, 0, kFailure},
      {2, 0.0, 0, 0, kFailure},
      {3, 0.0, 0, 0, kFailure},
      {0, 1e8, 1, ZV_ALG_BAR_DIRECT, kFailure},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "terminate " << c.terminate << " limit " << c.maxTime << " maxit "
                                      << c.maxit);
    clearOutput();
    setInt(ZV_PARAM_TUNER_TERMINATE, c.terminate);
    setInt(ZV_PARAM_MAXIT, c.maxit);
    setInt(ZV_PARAM_NLP_ALGORITHM, c.algorithm);
    ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_TUNER_MAXTIMEREAL, c.maxTime), 0);
    ZV_solve(zc.get());
    const std::string out = text();
    const size_t total = out.find("Tuner total time (secs) =  ");
    ASSERT_NE(total, std::string::npos) << out;
    const std::string report = out.substr(total);
    EXPECT_NE(report.find(c.line), std::string::npos) << report;
    const bool named = c.line != kFailure;
    EXPECT_EQ(report.find(kSettings) != std::string::npos, named) << report;
    if (named) {
      EXPECT_NE(report.find("datacheck                0\n"), std::string::npos) << report;
    }
    EXPECT_EQ(report.find("Summary Statistics"), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - kClosingRule.size()), kClosingRule) << report;
  }
}

// No file at all with outlev 0 or tuner_outsub 0.
TEST_F(TunerReports, NoFilesWithoutOutputOrOutsub) {
  const struct {
    int outlev, outsub;
  } cases[] = {{0, 2}, {2, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "outlev " << c.outlev << " outsub " << c.outsub);
    setInt(ZV_PARAM_OUTLEV, c.outlev);
    setInt(ZV_PARAM_TUNER_OUTSUB, c.outsub);
    setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
    EXPECT_EQ(ZV_solve(zc.get()), 0);
    EXPECT_EQ(dirEntries(dir.path()), std::vector<std::string>{});
  }
}

// A second run appends to the summary files with outappend 1 and replaces
// them otherwise.
TEST_F(TunerReports, SecondRunAppendsOnlyWithOutappend) {
  setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
  for (int outappend : {0, 1}) {
    SCOPED_TRACE(outappend);
    setInt(ZV_PARAM_OUTAPPEND, outappend);
    ASSERT_EQ(ZV_solve(zc.get()), 0);
    ASSERT_EQ(ZV_solve(zc.get()), 0);
    for (const char *name : {kSummaryLog, kSummaryCsv}) {
      const std::vector<std::string> lines = split(file(name), '\n');
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zorvan Tuner Summary"), outappend == 1 ? 3 : 1) << name;
    }
  }
}

// A summary log that cannot be created is named; the CSV and the screen go
// on.
TEST_F(TunerReports, SummaryLogThatCannotBeCreated) {
  ASSERT_EQ(mkdir(dir.path(kSummaryLog).c_str(), 0700), 0);
  setInt(ZV_PARAM_TUNER_TERMINATE, ZV_TUNER_TERMINATE_ANY);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << text();
  EXPECT_NE(text().find("*** Could not open 'zorvan_tuner_summary.log' for output.\n"), std::string::npos) << text();
  EXPECT_EQ(screenRows().size(), 1u);
  const std::vector<std::string> csv = split(file(kSummaryCsv), '\n');
  ASSERT_EQ(csv.size(), 4u) << file(kSummaryCsv);
  EXPECT_TRUE(startsWith(csv[3], "1,0,  1.701402e+01,")) << csv[3];
}

// A per-solve log that cannot be opened is named once and ends the
// per-solve logs of this run; the host's tuner_outsub stays 2, so the next
// run writes them again.
TEST_F(TunerReports, PerSolveLogThatCannotBeOpened) {
  setInt(ZV_PARAM_TUNER_OUTSUB, 2);
  ASSERT_EQ(mkdir(dir.path("zorvan_tuner_2.log").c_str(), 0700), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << text();
  const std::string out = text();
  const std::string message = "*** Could not open 'zorvan_tuner_2.log' for output.\n";
  const size_t first = out.find(message);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(message, first + 1), std::string::npos) << out;
  EXPECT_EQ(screenRows().size(), 40u);
  EXPECT_TRUE(exists(dir.path("zorvan_tuner_1.log")));
  EXPECT_FALSE(exists(dir.path("zorvan_tuner_3.log")));
  int outsub = 0;
  ASSERT_EQ(ZV_get_int_param(zc.get(), ZV_PARAM_TUNER_OUTSUB, &outsub), 0);
  EXPECT_EQ(outsub, 2);

  ASSERT_EQ(rmdir(dir.path("zorvan_tuner_2.log").c_str()), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0) << text();
  EXPECT_TRUE(exists(dir.path("zorvan_tuner_2.log")));
  EXPECT_TRUE(exists(dir.path("zorvan_tuner_3.log")));
}

}  // namespace
