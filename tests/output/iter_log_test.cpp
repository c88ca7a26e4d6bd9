/*
 * Checks the text of the iteration log: its header, which also prints the row for iteration 0, and
 * the lines for later iterations. `kLastColumns` and `apply` put a context into each variant of
 * the last column, and the print level selects the short or the long form. Further tests cover
 * which lines are suppressed and how the objective is converted before printing.
 */
#include <gtest/gtest.h>

#include <string>

#include "output/iter_log.h"
#include "output/report_fixture.h"

namespace {

// The long form has one more 8-dash column, for the function count, and is used from level 4
// upwards.
const char *const kShortSeparator = "--------  --------------  ----------  ----------  ----------  -------\n";
const char *const kLongSeparator =
    "--------  --------  --------------  ----------  ----------  ----------  -------\n";

// The algorithm settings that choose the last column.
struct LastColumn {
  int algorithm;
  int isLinear;
  int lpAlgorithm;
  const char *title;
  bool penalty;
};
const LastColumn kLastColumns[] = {
    {1, 0, 0, "CGits ", false},   // barrier
    {6, 1, 4, "SubIts ", false},  // augmented Lagrangian on an LP with pdlp
    {6, 0, 4, "PenVal ", true},   // augmented Lagrangian on a nonlinear model
    {6, 1, 1, "PenVal ", true},   // augmented Lagrangian on an LP without pdlp
};

// `alPenalty` is set for every variant, so the ones that show an iteration count also prove that
// they ignore it.
void apply(ZV_context *zc, const LastColumn &c) {
  zc->resolvedAlgorithm = c.algorithm;
  zc->pre_isLinear = c.isLinear;
  zc->options.lp_algorithm = c.lpAlgorithm;
  zc->alPenalty = 1234.5;
}

TEST(IterLog, HeaderForShortAndLongFormsInEveryLastColumnVariant) {
  for (const LastColumn &c : kLastColumns) {
    for (int level : {2, 3, 4, 6}) {
      zvtest::ReportModel m;
      apply(m.zc.get(), c);
      // The header takes its function count from the context, while `printIterLogLine` takes it
      // from the counters passed in. The short form leaves it out.
      m.zc->nFCEvals = 17;
      zvtest::OutputCapture out(m.zc.get());
      printIterLogHeader(m.zc.get(), level, 0, 12.5, 3e-4);
      const std::string last = std::string(c.title) + "\n";
      const std::string expected =
          level >= 4 ? "\n  Iter     fCount     Objective      FeasError   OptError    ||Step||    " + last +
                           kLongSeparator + "       0        17    1.250000e+01   3.000e-04\n"
                     : "\n  Iter      Objective      FeasError   OptError    ||Step||    " + last +
                           kShortSeparator + "       0    1.250000e+01   3.000e-04\n";
      EXPECT_EQ(out.text(), expected) << c.title << level;
    }
  }
}

TEST(IterLog, LinesForShortAndLongFormsInEveryLastColumnVariant) {
  const IterLogCounters counters{42, 97};
  for (const LastColumn &c : kLastColumns) {
    for (int level : {3, 4}) {
      zvtest::ReportModel m;
      apply(m.zc.get(), c);
      zvtest::OutputCapture out(m.zc.get());
      printIterLogLine(m.zc.get(), level, counters, 8, ITER_LOG_ACCEPTED, -2.0, 1e-3, 2e-5, 0.5);
      const std::string head = level >= 4 ? "      42        97  " : "      42  ";
      // Both forms fill 7 characters: the penalty 1234.5 rounds to `1.2e+03`, and the count 8 is
      // padded with six spaces.
      const std::string last = c.penalty ? "1.2e+03" : "      8";
      EXPECT_EQ(out.text(), head + " -2.000000e+00   1.000e-03   2.000e-05   5.000e-01  " + last + "\n")
          << c.title << level;
    }
  }
}

// Kind 2 prints at level 2 once `solveState` is nonzero, but not while it is 0, nor at level 3
// even with state 5. Kinds 1 and 4 print here with state 0.
TEST(IterLog, RejectedStepsPrintOnlyTheFinalLineAtLevel2) {
  struct Case {
    int level;
    int lineKind;
    int solveState;
    bool printed;
  } cases[] = {
      {3, 4, 0, true},  {2, 1, 0, true},  {2, 2, 0, false}, {2, 2, 5, true},
      {3, 2, 5, false}, {4, 0, 5, false}, {1, 3, 5, false},
  };
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    m.zc->solveState = c.solveState;
    zvtest::OutputCapture out(m.zc.get());
    printIterLogLine(m.zc.get(), c.level, IterLogCounters{3, 4}, 1, c.lineKind, 1.0, 0, 0, 0);
    EXPECT_EQ(out.text().empty(), !c.printed) << c.level << " " << c.lineKind << " " << c.solveState;
  }
}

TEST(IterLog, ObjectiveIsUnscaledAndShownWithItsNaturalSign) {
  struct Case {
    int goal;
    int scale;
    double expected;
  } cases[] = {{0, 0, 6.0}, {1, 0, -6.0}, {0, 1, 1.5}, {1, 1, -1.5}};
  // With scaling on, 6.0 is divided by the factor 4 to give 1.5; with it off, the factor is
  // ignored. Goal 1 then flips the sign, giving -1.5 or -6.
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    m.presolvedCons({0, 0}, {1, 1}, {1, 1});
    m.objectiveScale(4.0);
    m.zc->objGoal = c.goal;
    m.zc->options.scale = c.scale;
    zvtest::OutputCapture out(m.zc.get());
    printIterLogLine(m.zc.get(), 3, IterLogCounters{1, 1}, 0, ITER_LOG_ACCEPTED, 6.0, 0, 0, 0);
    printIterLogHeader(m.zc.get(), 3, 0, 6.0, 0);
    char number[32];
    std::snprintf(number, sizeof number, "%14.6e", c.expected);
    const std::string &text = out.text();
    // The line was printed first, so it must open the text; the header's iteration 0 row comes
    // later and has to be searched for.
    EXPECT_EQ(text.rfind(std::string("       1  ") + number, 0), 0u) << text;
    EXPECT_NE(text.find(std::string("       0  ") + number), std::string::npos) << text;
  }
}

}  // namespace
