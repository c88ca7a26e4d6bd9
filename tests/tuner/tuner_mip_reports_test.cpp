// The branch-and-bound columns of the tuner's reports on a knapsack parent:
// heads and rows on the screen and in the summary files, and the integer
// final report with its statistics, for solves recorded by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "linalg/timers.h"
#include "options/tuner_file.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "tuner/tuner_best_solve.h"
#include "tuner/tuner_option_sets.h"
#include "tuner/tuner_reports.h"
#include "zorvan.h"

namespace {

// No tuner run starts these timers here, so SetUp does it before the final report prints the total
// and CPU times.
constexpr int kTunerWallSlot = 37, kTunerCpuSlot = 4;
constexpr const char *kSettings = "Tuner non-default option settings for this solve are:\n";
constexpr const char *kFailure = "\nTuner was unable to find a locally optimal solution.\n";

// One recorded solve: its combination, code, objective, MIP results, time
// and the mip_maxnodes its clone ran with.
struct Solve {
  // Counted from 0, while the reports count solves from 1: combination 0 is printed as Solve 1.
  int64_t combination;
  int rc;
  // The gap is given, not computed from its neighbours: the first solve has gap 0 beside 23.0 and
  // 23.5.
  double objective, relaxation, gap;
  int nodes;
  double seconds;
};

// Knapsack 23 as an integer model with three entries of two values each
// (eight combinations) and its summary files in a scratch outdir.
class TunerMipReports : public ::testing::Test {
 protected:
  void SetUp() override {
    zvtest::buildBinaryKnapsack23(parent.get());
    zvtest::buildBinaryKnapsack23(clone.get());
    ASSERT_EQ(ZV_set_puts_callback(parent.get(), &TunerMipReports::collect, this), 0);
    ASSERT_EQ(ZV_set_int_param(parent.get(), ZV_PARAM_OUTLEV, 2), 0);
    ASSERT_EQ(ZV_set_int_param(parent.get(), ZV_PARAM_TUNER_OUTSUB, 1), 0);
    ASSERT_EQ(ZV_set_char_param(parent.get(), ZV_PARAM_OUTDIR, (dir.path() + "/").c_str()), 0);
    // The first entry varies fastest. Combination 1 is therefore maxnodes 10, strategy 1, mir 0,
    // and combination 2 is maxnodes 5, strategy 2, mir 0.
    const std::string file = dir.file("t.opt", "mip_maxnodes 5 10\nmip_heuristic_strategy 1 2\nmip_mir 0 1\n");
    ASSERT_EQ(ZV_load_tuner_file(parent.get(), file.c_str()), 0);
    // Set by hand because no solve runs here, and before the heads are printed, which need the
    // branch-and-bound columns.
    parent->integerModel = 1;
    timerStart(parent->timers, kTunerWallSlot);
    cpuTimerStart(parent->timers, kTunerCpuSlot);
    // This creates the record in best that the calls below and run() dereference, so it has to
    // come first.
    ASSERT_EQ(tunerBuildOptionSets(parent.get(), &best), 0);
    tunerOpenSummaryFiles(parent.get(), best.get());
    tunerPrintHeads(parent.get(), *best, 1);
  }
  // Records and prints the solve as a worker does.
  void run(const Solve &s) {
    // The relaxation, gap and node count reach the reports through the clone; the other figures
    // come through the SubSolveResult.
    clone->mipRelaxBound = s.relaxation;
    clone->mipRelGap = s.gap;
    clone->mipNumNodes = s.nodes;
    // mip_maxnodes has stride 1, so an even combination has its first value, 5, and an odd one its
    // second, 10. The other two options are not set on the clone, so their columns in the summary
    // rows follow from the combination number alone.
    ASSERT_EQ(ZV_set_int_param(clone.get(), ZV_PARAM_MIP_MAXNODES, s.combination % 2 == 0 ? 5 : 10), 0);
    SubSolveResult r{};
    r.rc = s.rc;
    r.objective = s.objective;
    // The result only points into the fixture's vectors; x also stands in as the gradient, having
    // the same length.
    r.x = x.data();
    r.lambda = lambda.data();
    r.c = c.data();
    r.grad = x.data();
    r.absFeasError = 0.0;
    r.feasErrorScale = 1.0;
    r.absOptError = 0.0;
    r.relOptError = 0.0;
    r.seconds = s.seconds;
    tunerPrintRow(parent.get(), *best, clone.get(), s.combination, r);
    // The tuner file has no nlp_algorithm entry, hence no algorithm to credit the solve to.
    tunerRecordSolve(parent.get(), clone.get(), s.combination, kTunerNoAlgorithm, r, best.get());
  }
  // The final report, then the files closed (as at the end of a run).
  void finish(int terminate) {
    parent->options.tuner_terminate = terminate;
    tunerPrintFinalReport(parent.get(), *best);
    // The files are closed with the record, so file() sees their whole content only after this.
    best.reset();
  }
  std::string file(const char *name) const { return zvtest::readAll(dir.path(name)); }
  // A C callback has no object of its own; the fixture arrives through the user pointer given in
  // SetUp.
  static int collect(const char *message, void *self) {
    static_cast<TunerMipReports *>(self)->out += message;
    return 0;
  }

  // Members are destroyed in reverse order: best goes before the contexts, and the directory goes
  // last, after the files in it are closed.
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture parent;
  zvtest::ContextFixture clone;
  std::unique_ptr<TunerBestSolve> best;
  std::vector<double> x = std::vector<double>(4, 1.0);
  // One multiplier for the constraint and one for each of the four variables.
  std::vector<double> lambda = std::vector<double>(5, 0.0);
  std::vector<double> c = std::vector<double>(1, 10.0);
  std::string out;
};

// Solves 1 (optimal), 2 (feasible) and 3 (infeasible): mip_mir 1 never
// runs, mip_heuristic_strategy 2 runs once and is never feasible.
const Solve kSolves[] = {
    {0, 0, 23.0, 23.5, 0.0, 3, 0.5},
    {1, -403, 20.0, 23.5, 0.175, 9, 1.5},
    {2, -410, 0.0, 23.5, 1.0, 4, 2.0},
};

TEST_F(TunerMipReports, HeadsRowsAndIntegerReport) {
  for (const Solve &s : kSolves) run(s);
  finish(0);
  // Times differ from run to run, so they are parsed and only the total is held to a range.
  double total = -1.0, cpu = -1.0;
  ASSERT_EQ(std::sscanf(out.substr(out.find("Tuner total time")).c_str(),
                        "Tuner total time (secs) = %lf (%lf CPU time)", &total, &cpu),
            2)
      << out;
  EXPECT_GE(total, 0.0);
  EXPECT_LT(total, 60.0);
  EXPECT_NE(out.find("  Solve   Status    Objective       Relaxation    Obj. gap    #Nodes    Real Time\n"
                     "--------  ------ ---------------  -------------  ---------- ---------- ----------\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("       1       0    2.300000e+01   2.350000e+01   0.000e+00          3      0.500\n"
                     "       2    -403    2.000000e+01   2.350000e+01   1.750e-01          9      1.500\n"),
            std::string::npos)
      << out;
  // Solve 2 with code -403 counts as feasible but not as optimal, which leaves Solve 1 as the only
  // candidate.
  EXPECT_NE(out.find("\nThe fastest locally optimal solution was found by Solve 1\n"), std::string::npos) << out;
  const size_t settings = out.find(kSettings);
  ASSERT_NE(settings, std::string::npos) << out;
  // Searching from the settings head keeps an earlier mention of the option from matching.
  EXPECT_NE(out.find("mip_maxnodes             5\n", settings), std::string::npos) << out;
  const std::string rule(98, '-');
  EXPECT_NE(out.find("\nSummary Statistics\n" + rule + "\n"), std::string::npos) << out;
  // Runs 2, optimal 1, feasible 2: gap (0 + 0.175) / 2, nodes (3 + 9) / 2,
  // time (0.5 + 1.5) / 2.
  EXPECT_NE(out.find("\nmip_heuristic_strategy           1         2    50.00     100.00       0.087         6.0"
                     "       1.000\n"),
            std::string::npos)
      << out;
  // Solve 3 is the one run with strategy 2. Its code -410 counts as neither optimal nor feasible,
  // so both percentages are 0 and the averages have nothing to average.
  EXPECT_NE(out.find("\nmip_heuristic_strategy           2         1     0.00       0.00        inf      ------"
                     "      ------\n"),
            std::string::npos)
      << out;
  // Without a run even the percentages are undefined and print as dashes, unlike the 0.00 of a
  // value that ran without success.
  EXPECT_NE(out.find("\n             mip_mir           1         0   ------      ------        inf      ------"
                     "      ------\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find(rule + "\n\n" + std::string(79, '=') + "\n"), std::string::npos) << out;

  const std::string log = file("zorvan_tuner_summary.log");
  // The log cuts option names to 12 characters, so mip_heuristic_strategy becomes mip_heuristi.
  EXPECT_NE(log.find("    Obj. gap    #Nodes    Real Time | mip_maxnodes mip_heuristi      mip_mir \n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("      0.500           5            1            0 \n"), std::string::npos) << log;
  // The statistics go to the screen and the csv file but not to the log.
  EXPECT_EQ(log.find("Summary Statistics"), std::string::npos) << log;

  const std::string csv = file("zorvan_tuner_summary.csv");
  // One search string spans heads, rows and the statistics head, so a line slipped in between, or
  // another row order, fails the test.
  EXPECT_NE(csv.find("\nSolve,Status,Objective,Relaxation,IntGap,#Nodes,Realtime,mip_maxnodes,"
                     "mip_heuristic_strategy,mip_mir,\n"
                     "1,0,  2.300000e+01,  2.350000e+01,  0.000e+00,3,     0.500,5,1,0,\n"
                     "2,-403,  2.000000e+01,  2.350000e+01,  1.750e-01,9,     1.500,10,1,0,\n"
                     "3,-410,  0.000000e+00,  2.350000e+01,  1.000e+00,4,     2.000,5,2,0,\n"
                     "OptionName,Value,#Runs,PercentOptimal,PercentFeasible,AveIntGap,AveNumNodes,AveTime\n"),
            std::string::npos)
      << csv;
  // The mean gap 0.0875 prints as 0.087 because the double nearest to 0.175 lies slightly below
  // it.
  EXPECT_NE(csv.find("\nmip_heuristic_strategy,1,2,  50.00, 100.0000,     0.087,     6.000,     1.000\n"),
            std::string::npos)
      << csv;
  // Where the screen shows inf and dashes, the csv file has NA for the gap and 0 for nodes and
  // time.
  EXPECT_NE(csv.find("\nmip_heuristic_strategy,2,1,   0.00,   0.0000,NA,0,0\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nmip_mir,1,0,0,0,NA,0,0\n"), std::string::npos) << csv;
}

// tuner_terminate 2 on an integer model: the feasible solve that stopped
// the run is named with its settings; with no feasible solve, the failure
// line. Neither prints statistics.
TEST_F(TunerMipReports, FirstFeasibleSolveIsNamed) {
  run(kSolves[1]);
  finish(2);
  EXPECT_NE(out.find("\nThe first feasible solution estimate was found by Solve 2\n" + std::string(kSettings)),
            std::string::npos)
      << out;
  // Solve 2 is combination 1, an odd one, so its clone ran with 10.
  EXPECT_NE(out.find("mip_maxnodes             10\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(kFailure), std::string::npos) << out;
  EXPECT_EQ(out.find("Summary Statistics"), std::string::npos) << out;
}

// The only solve is infeasible, so there is no solve whose settings could be listed and the
// settings head must be absent too.
TEST_F(TunerMipReports, NoFeasibleSolveEndsInTheFailureLine) {
  run(kSolves[2]);
  finish(2);
  EXPECT_NE(out.find(kFailure), std::string::npos) << out;
  EXPECT_EQ(out.find(kSettings), std::string::npos) << out;
}

}  // namespace
