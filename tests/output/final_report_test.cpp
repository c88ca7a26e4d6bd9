/*
 * Runs `printFinal` on solver contexts filled by hand and compares the captured text with the
 * expected report. Each `printFinal` case builds a fresh `ReportModel`, sets the context fields
 * that select a variant and lets `FinalCall::run` capture one call. Times differ between runs, so
 * `maskTimes` checks their layout and replaces them before a whole-text comparison; other tests
 * search for or cut out the part they need. `printBuildInfo` is checked through a temporary file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "linalg/timers.h"
#include "output/final_report.h"
#include "output/report_fixture.h"

namespace {

// One newline, 79 equals signs and two newlines, 82 characters in all. The vector test cuts this
// length off the end of the report to reach what stands before it.
const std::string kClosing =
    "\n===============================================================================\n\n";

// A finished solve of two variables and one constraint.
struct FinalCall {
  std::vector<double> x{1.5, -2.0};
  std::vector<double> c{3.25};
  // Constraint multipliers come first, then those of the variables: 0.5 belongs to `c[0]`, 0.0 and
  // -1.0 to `x[0]` and `x[1]`. The length must be `c.size() + x.size()`.
  std::vector<double> lambda{0.5, 0.0, -1.0};
  int printStatistics = 1;

  std::string run(ZV_context *zc, int rc) const {
    zvtest::OutputCapture out(zc);
    // Each absolute error is followed by the divisor for its relative form: 1e-9 / 10 prints as
    // 1.00e-10 and 4e-7 / 2 as 2.00e-07.
    printFinal(zc, 1, rc, static_cast<int32_t>(x.size()), static_cast<int32_t>(c.size()), x.data(),
               2.5, 1e-9, 10.0, 4e-7, 2.0, c.data(), lambda.data(), printStatistics);
    return out.text();
  }
};

// True when `text` is a number printed as "%<width>.<decimals>f".
bool isFixedNumber(const std::string &text, size_t width, size_t decimals) {
  // Width 12 with 5 decimals puts the point at index 6, as in "     0.25000": 12 - 6 - 1 = 5.
  const size_t point = text.find('.');
  if (text.size() != width || point == std::string::npos || text.size() - point - 1 != decimals) return false;
  // Padding may stand only in front, and a digit must precede the point. A minus sign fails the
  // character check, so negative times are rejected.
  const size_t first = text.find_first_not_of(' ');
  return first < point && text.find_first_not_of("0123456789.", first) == std::string::npos;
}

// Replaces the text after `prefix` up to the end of its line by "T", once
// `layoutOk` accepted it; the time figures vary from run to run.
std::string maskLine(const std::string &text, const std::string &prefix,
                     bool (*layoutOk)(const std::string &)) {
  const size_t start = text.find(prefix);
  // A missing line is no failure here; the text stays unchanged and the caller's comparison
  // decides whether the line was expected.
  if (start == std::string::npos) return text;
  const size_t from = start + prefix.size();
  const size_t end = text.find('\n', from);
  // A wrong layout is recorded as a failure, but the line is still masked, so the later comparison
  // does not fail a second time over the figure.
  EXPECT_TRUE(layoutOk(text.substr(from, end - from))) << text.substr(from, end - from);
  return text.substr(0, from) + "T" + text.substr(end);
}

// Masks the total time first, then the evaluation time in that result. The total takes 34
// characters: a 12-wide number, " (", a 10-wide number and " CPU time)", so 12 + 2 + 10 + 10.
std::string maskTimes(const std::string &text) {
  const std::string masked =
      maskLine(text, "Total program time (secs)           =  ", [](const std::string &value) {
        return value.size() == 34 && isFixedNumber(value.substr(0, 12), 12, 5) &&
               value.substr(12, 2) == " (" && isFixedNumber(value.substr(14, 10), 10, 3) &&
               value.substr(24) == " CPU time)";
      });
  return maskLine(masked, "Time spent in evaluations (secs)    =  ",
                  [](const std::string &value) { return isFixedNumber(value, 12, 5); });
}

TEST(FinalReport, ExitTextAloneEndsWithTheClosingLine) {
  zvtest::ReportModel m;
  FinalCall call;
  call.printStatistics = 0;
  EXPECT_EQ(call.run(m.zc.get(), -400),
            "\nEXIT: Iteration limit reached. Current point is feasible.\n" + kClosing);
  EXPECT_EQ(kClosing.size(), 79u + 3u);
}

// The counter lines follow the settings. `resolvedHessopt` 1 adds Hessian evaluations, 5 adds
// Hessian-vector products and 2 adds neither; `leastSquares` renames the function and gradient
// lines; algorithm 6 on a linear model with `lp_algorithm` 4 shows subproblem iterations in place
// of CG iterations.
TEST(FinalReport, StatisticsBlock) {
  struct Case {
    const char *what;
    int leastSquares, hessopt, algorithm, lpAlgorithm, isLinear, msEnable;
    std::string lines;  // between the iteration count and the times
    // 2 expects the total and the evaluation time, 1 the total alone, as with multistart or
    // algorithm 5.
    int timeLines;
  } cases[] = {
      {"exact Hessian", 0, 1, 1, 0, 0, 0,
       "# of CG iterations                  =          4 \n"
       "# of function evaluations           =         12\n"
       "# of gradient evaluations           =         11\n"
       "# of Hessian evaluations            =         10\n",
       2},
      {"Hessian-vector products, least squares", 1, 5, 1, 0, 0, 0,
       "# of CG iterations                  =          4 \n"
       "# of residual evaluations           =         12\n"
       "# of Jacobian evaluations           =         11\n"
       "# of Hessian-vector product evals   =          9\n",
       2},
      {"quasi-Newton, LP by first-order augmented Lagrangian", 0, 2, 6, 4, 1, 0,
       "# of subproblem iterations          =         77 \n"
       "# of function evaluations           =         12\n"
       "# of gradient evaluations           =         11\n",
       2},
      {"multistart total time only", 0, 2, 1, 0, 0, 1,
       "# of CG iterations                  =          4 \n"
       "# of function evaluations           =         12\n"
       "# of gradient evaluations           =         11\n",
       1},
      {"multi-algorithm total time only", 0, 2, 5, 0, 0, 0,
       "# of CG iterations                  =          4 \n"
       "# of function evaluations           =         12\n"
       "# of gradient evaluations           =         11\n",
       1},
  };
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    ZV_context *zc = m.zc.get();
    zc->leastSquares = c.leastSquares;
    zc->resolvedHessopt = c.hessopt;
    zc->resolvedAlgorithm = c.algorithm;
    zc->options.lp_algorithm = c.lpAlgorithm;
    zc->pre_isLinear = c.isLinear;
    zc->options.ms_enable = c.msEnable;
    zc->options.out_hints = 0;
    // The counters all differ, so a line that printed the wrong one would not match.
    zc->nIters = 3;
    zc->nCGIters = 4;
    zc->alSubIterTotal = 77;
    zc->nFCEvals = 12;
    zc->nGAEvals = 11;
    zc->nHEvals = 10;
    zc->nHVEvals = 9;
    const std::string text = maskTimes(FinalCall().run(zc, -400));
    const std::string stats =
        "\nFinal Statistics\n----------------\n"
        "Final objective value               =   2.50000000000000e+00\n"
        "Final feasibility error (abs / rel) =   1.00e-09 / 1.00e-10\n"
        "Final optimality error  (abs / rel) =   4.00e-07 / 2.00e-07\n"
        "# of iterations                     =          3 \n" +
        c.lines + "Total program time (secs)           =  T\n" +
        (c.timeLines == 2 ? "Time spent in evaluations (secs)    =  T\n" : "");
    // The multistart line says "least infeasible" although -400 reads as feasible: its wording
    // follows `msFeasibleFound`, which this test leaves at the model's default.
    const std::string head = c.msEnable ? "\nMULTISTART: Least infeasible point is returned.\n" : "\n";
    EXPECT_EQ(text, head + "EXIT: Iteration limit reached. Current point is feasible.\n" + stats + kClosing)
        << c.what;
  }
}

// The line is hidden where three conditions meet: `gradopt` 2, a nonzero `findiffKindsUsed` and
// more than one thread. Each of the three visible cases breaks one of them.
TEST(FinalReport, EvaluationTimeIsHiddenForParallelFiniteDifferences) {
  struct Case {
    int gradopt, kinds, threads;
    bool shown;
  } cases[] = {{2, 1, 4, false}, {1, 1, 4, true}, {2, 0, 4, true}, {2, 2, 1, true}};
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    m.zc->options.gradopt = c.gradopt;
    m.zc->findiffKindsUsed = c.kinds;
    m.zc->findiffThreadsUsed = c.threads;
    m.zc->timers->wallTotal[5] = 0.25f;
    const std::string text = FinalCall().run(m.zc.get(), 0);
    EXPECT_EQ(text.find("Time spent in evaluations (secs)    =       0.25000\n") != std::string::npos, c.shown)
        << c.gradopt << c.kinds << c.threads;
  }
}

TEST(FinalReport, SolutionAndMultiplierVectors) {
  const std::string exitLine = "\nEXIT: Locally optimal solution found.\n";
  struct Case {
    int outlev;
    // A name is right-aligned in 15 characters, and an empty one falls back to the indexed form.
    // Before `lambda`, a named row has two spaces and an indexed row three.
    bool names;
    std::string vectors;
  } cases[] = {
      {5, false,
       "\nSolution Vector\n---------------\n"
       "x[       0] =                 1.5\n"
       "x[       1] =                  -2\n"},
      {5, true,
       "\nSolution Vector\n---------------\n"
       "          alpha =                 1.5\n"
       "x[       1] =                  -2\n"},
      {6, false,
       "\nConstraint Vector \t\t     Lagrange Multipliers\n"
       "----------------- \t\t     ---------------------\n"
       "c[       0] =                3.25,   lambda[       0] =                 0.5\n"
       "\nSolution Vector\n---------------\n"
       "x[       0] =                 1.5,   lambda[       1] =                   0\n"
       "x[       1] =                  -2,   lambda[       2] =                  -1\n"},
      {6, true,
       "\nConstraint Vector \t\t     Lagrange Multipliers\n"
       "----------------- \t\t     ---------------------\n"
       "          limit =                3.25,  lambda[       0] =                 0.5\n"
       "\nSolution Vector\n---------------\n"
       "          alpha =                 1.5,  lambda[       1] =                   0\n"
       "x[       1] =                  -2,   lambda[       2] =                  -1\n"},
  };
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    m.zc->options.outlev = c.outlev;
    if (c.names) {
      m.varNames({"alpha", ""});  // the second variable has no name
      m.conNames({"limit"});
    }
    const std::string text = FinalCall().run(m.zc.get(), 0);
    // The report is examined from its end, with the vectors expected directly before the closing
    // block. This steps over the statistics, whose times vary.
    const size_t end = text.size() - kClosing.size();
    // Ends the test before `substr` if the report is too short, since the unsigned offsets would
    // wrap.
    ASSERT_GE(text.size(), kClosing.size() + c.vectors.size());
    EXPECT_EQ(text.substr(end - c.vectors.size(), c.vectors.size()), c.vectors) << c.outlev << c.names;
    EXPECT_EQ(text.substr(end), kClosing);
    EXPECT_EQ(text.rfind(exitLine, 0), 0u);
  }
}

// The index of the first variable multiplier equals the number of constraints: 1 in the previous
// test, where `x[0]` pairs with `lambda[1]`, and 0 here.
TEST(FinalReport, WithoutConstraintsMultipliersAreNumberedFromZero) {
  zvtest::ReportModel m;
  m.zc->options.outlev = 6;
  FinalCall call;
  call.c.clear();
  call.lambda = {7.0, 8.0};
  const std::string text = call.run(m.zc.get(), 0);
  EXPECT_EQ(text.find("Constraint Vector"), std::string::npos);
  EXPECT_NE(text.find("\nSolution Vector\n---------------\n"
                      "x[       0] =                 1.5,   lambda[       0] =                   7\n"
                      "x[       1] =                  -2,   lambda[       1] =                   8\n" +
                      kClosing),
            std::string::npos);
}

TEST(FinalReport, MultistartLinesNotesAndEarlyEnds) {
  struct Case {
    const char *what;
    // `msFeasible` chooses the multistart wording and `bestFound` the note shown with `soltype` 1.
    // An integer model stops before the exit text and the closing line. Negative `nlpAlgorithm`
    // values put a presolve or initial-point message in place of the exit text.
    int rc, msEnable, msFeasible, integer, soltype, bestFound, nlpAlgorithm;
    double fstopval;
    std::string text;
  } cases[] = {
      {"ms optimal", 0, 1, 0, 0, 0, 0, 0, 1e30,
       "\nMULTISTART: Best locally optimal solution is returned.\n"
       "EXIT: Locally optimal solution found.\n" + kClosing},
      {"ms satisfactory", 0, 1, 0, 0, 0, 0, 0, 4.0,
       "\nMULTISTART: Best optimal or satisfactory solution is returned.\n"
       "EXIT: Optimal or satisfactory solution found.\n" + kClosing},
      {"ms feasible", -400, 1, 1, 0, 0, 0, 0, 1e30,
       "\nMULTISTART: Best feasible solution estimate is returned.\n"
       "EXIT: Iteration limit reached. Current point is feasible.\n" + kClosing},
      {"integer model", 0, 0, 0, 1, 0, 0, 0, 1e30, "\n"},
      {"integer model with multistart", -410, 1, 0, 1, 0, 0, 0, 1e30,
       "\nMULTISTART: Least infeasible point is returned.\n"},
      {"best feasible note", -410, 0, 0, 0, 1, 1, 0, 1e30,
       "\nEXIT: Iteration limit reached. Current point is infeasible.\n"
       "\nNOTE: Zorvan returning the best feasible iterate.\n" + kClosing},
      {"least infeasible note", -410, 0, 0, 0, 1, 0, 0, 1e30,
       "\nEXIT: Iteration limit reached. Current point is infeasible.\n"
       "\nNOTE: Zorvan returning the least infeasible iterate.\n" + kClosing},
      {"after presolve", 0, 0, 0, 0, 0, 0, -1, 1e30, "\nEXIT: Termination after presolve.\n" + kClosing},
      {"after initial point", 0, 0, 0, 0, 0, 0, -2, 1e30,
       "\nEXIT: Termination after initial point.\n" + kClosing},
  };
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    ZV_context *zc = m.zc.get();
    zc->options.ms_enable = c.msEnable;
    zc->msFeasibleFound = c.msFeasible;
    zc->integerModel = c.integer;
    zc->options.soltype = c.soltype;
    zc->bestFeasFound = c.bestFound;
    zc->options.nlp_algorithm = c.nlpAlgorithm;
    zc->options.fstopval = c.fstopval;
    zc->options.out_hints = 0;
    FinalCall call;
    // Statistics are requested in the two early-end cases to show that they are left out there.
    // Elsewhere they are off, which keeps varying times out of the text.
    call.printStatistics = c.nlpAlgorithm < 0 ? 1 : 0;
    EXPECT_EQ(call.run(zc, c.rc), c.text) << c.what;
  }
}

TEST(FinalReport, HintsFollowTheExitTextWhenEnabled) {
  for (int hints : {1, 0}) {
    zvtest::ReportModel m;
    m.zc->options.out_hints = hints;
    // Gives the report a reason for a hint, so the run with hints off proves suppression and not a
    // lack of hints.
    m.zc->fdErrTerminated = 1;
    FinalCall call;
    call.printStatistics = 0;
    const std::string text = call.run(m.zc.get(), 0);
    EXPECT_EQ(text.find("EXIT: Locally optimal solution found.\n\nHINT: Stopped because") != std::string::npos,
              hints == 1);
    EXPECT_EQ(text.find("HINT:") != std::string::npos, hints == 1);
  }
}

TEST(FinalReport, NothingIsPrintedAtOutlev0) {
  zvtest::ReportModel m;
  m.zc->options.outlev = 0;
  EXPECT_EQ(FinalCall().run(m.zc.get(), 0), "");
}

TEST(FinalReport, BuildLine) {
  FILE *file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  printBuildInfo(file);
  std::rewind(file);
  char line[128] = {};
  ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
  std::fclose(file);
  int major = -1;
  int minor = -1;
  char end = 0;
  // The two gcc version numbers are read, not compared, so they may vary. `%c` does not skip white
  // space and takes the character right after the minor number: a newline if the line ends there,
  // a point if a third number followed.
  EXPECT_EQ(std::sscanf(line, "Built Aug 26 2025 for Linux (x86 64-bit), gcc %d.%d%c", &major, &minor, &end), 3)
      << line;
  EXPECT_EQ(end, '\n');
}

}  // namespace
