// The interior-point debug files: which files open, their titles, headers,
// build line and closing counters, the append separator and a failed open.
#include "output/barrier_debug_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "interior/state/barrier_state.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::ScratchDir;

// A file that can't be opened gives an empty string, so the searches on the result then fail
// instead of the read.
std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// True for a directory as well as for a file.
bool exists(const std::string &path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

// Sets what decides whether and which debug files open. The algorithm is stored directly in the
// context because no solve runs here to resolve it. An ASSERT failure returns from this helper
// only.
void enableDebug(ZV_context *zc, const ScratchDir &dir, int algorithm, int outappend = 0) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTAPPEND, outappend), 0);
  ASSERT_EQ(ZV_set_char_param_by_name(zc, "outdir", (dir.path() + "/").c_str()), 0);
  zc->resolvedAlgorithm = algorithm;
}

// Opens, writes the headers and finishes, as a run does without iterations.
void writeRun(ZV_context *zc) {
  ASSERT_EQ(openBarrierDebugFiles(zc), 1);
  ASSERT_NE(zc->barrierDebugFiles, nullptr);
  const double resid[] = {0.5, -2.0};
  // The residuals 0.5 and -2.0 are expected to print as 2.00e+00, their largest magnitude; the
  // Euclidean norm would print as 2.06e+00. The objective 3.0 appears as 3.00000e+00.
  printBarrierDebugHeaders(zc, zc->barrierDebugFiles, 2, 0, resid, 3.0, 0.0, 0.1, 1.0, 10.0, 4.0);
  finishBarrierDebugFiles(zc);
  // Finishing clears the pointer, which is what lets one context go through writeRun twice.
  EXPECT_EQ(zc->barrierDebugFiles, nullptr);
}

TEST(BarrierDebugFiles, DirectRunWritesSevenFilesWithTitlesHeadersAndSummary) {
  ContextFixture zc;
  ScratchDir dir;
  enableDebug(zc.get(), dir, ZV_ALG_BAR_DIRECT);
  writeRun(zc.get());
  for (int slot = 0; slot < BAR_DEBUG_FILE_COUNT; ++slot) {
    EXPECT_TRUE(exists(dir.path(barrierDebugFileName(slot)))) << barrierDebugFileName(slot);
  }
  const std::string summary = readFile(dir.path("zdbg_summIP.log"));
  EXPECT_NE(summary.find(" (Barrier Algorithm)\nSummary information\n\n"), std::string::npos);
  EXPECT_NE(summary.find("  Iter    Res    Objective   PrimFeas  DualFeas    Comp     minComp"), std::string::npos);
  // Checks the spacing along with the numbers, so a changed column width fails here.
  EXPECT_NE(summary.find("       0  ---   3.00000e+00  2.00e+00  \t"), std::string::npos) << summary;
  const std::string step = readFile(dir.path("zdbg_stepIP.log"));
  EXPECT_NE(step.find("Step information"), std::string::npos);
  EXPECT_NE(step.find("       0  ---   3.00000e+00  2.00e+00                      1.00e+00\n"), std::string::npos)
      << step;
  EXPECT_NE(readFile(dir.path("zdbg_barrierIP.log")).find("Barrier subproblem information"), std::string::npos);
  EXPECT_NE(readFile(dir.path("zdbg_normalIP.log")).find("       0  ---\n"), std::string::npos);
  EXPECT_NE(readFile(dir.path("zdbg_tangIP.log")).find("Tangential subproblem information"), std::string::npos);
  const std::string profile = readFile(dir.path("zdbg_profileIP.log"));
  // rfind with position 0 can match only at the start, so this requires the build line to be the
  // first text in the file.
  EXPECT_EQ(profile.rfind("Built ", 0), 0u) << profile;
  for (const char *text : {"CPU information\n", "Timing information\n", "Total solution time (real) ....",
                           "KKT Backsolve time/count ..", "\nCounters\n", "# Major Iterations (barrier) ..........",
                           "# Hessian Perturbations (barrier) ....."}) {
    EXPECT_NE(profile.find(text), std::string::npos) << text;
  }
}

TEST(BarrierDebugFiles, CgRunOpensSixFilesAndOutlevZeroNone) {
  ContextFixture zc;
  ScratchDir dir;
  enableDebug(zc.get(), dir, ZV_ALG_BAR_CG);
  writeRun(zc.get());
  // The CG run does without this one file, which leaves six of the seven.
  EXPECT_FALSE(exists(dir.path("zdbg_directIP.log")));
  EXPECT_TRUE(exists(dir.path("zdbg_profileIP.log")));

  ContextFixture quiet;
  ScratchDir none;
  enableDebug(quiet.get(), none, ZV_ALG_BAR_DIRECT);
  // Has to come after enableDebug, which sets outlev to 2.
  ASSERT_EQ(ZV_set_int_param(quiet.get(), ZV_PARAM_OUTLEV, 0), 0);
  // Opening nothing still counts as success: the call returns 1 and the pointer stays null, so
  // callers must not take 1 to mean that files are open.
  EXPECT_EQ(openBarrierDebugFiles(quiet.get()), 1);
  EXPECT_EQ(quiet->barrierDebugFiles, nullptr);
  EXPECT_FALSE(exists(none.path("zdbg_summIP.log")));
}

TEST(BarrierDebugFiles, AppendModeStartsEachRunWithTheSeparator) {
  ContextFixture zc;
  ScratchDir dir;
  enableDebug(zc.get(), dir, ZV_ALG_BAR_DIRECT, 1);
  writeRun(zc.get());
  writeRun(zc.get());
  const std::string separator = "\n" + std::string(70, '=') + "\n";
  for (int slot = 0; slot < BAR_DEBUG_FILE_COUNT; ++slot) {
    const std::string text = readFile(dir.path(barrierDebugFileName(slot)));
    // The separator is expected at the very start too, so append mode writes it even when the file
    // was new.
    EXPECT_EQ(text.rfind(separator, 0), 0u) << barrierDebugFileName(slot);
    // The search starts just past the first separator, 72 characters in, so only the second run's
    // separator can satisfy it.
    EXPECT_NE(text.find(separator, separator.size()), std::string::npos) << barrierDebugFileName(slot);
  }
}

TEST(BarrierDebugFiles, FailedOpenGivesMinus505AndKeepsNothingOpen) {
  ContextFixture zc;
  ScratchDir dir;
  enableDebug(zc.get(), dir, ZV_ALG_BAR_DIRECT);
  ASSERT_EQ(mkdir(dir.path("zdbg_barrierIP.log").c_str(), 0700), 0);  // a directory cannot be opened as a file
  // The message for a failed open goes to stderr, so OutputCapture is not used here.
  testing::internal::CaptureStderr();
  EXPECT_EQ(openBarrierDebugFiles(zc.get()), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error opening "), std::string::npos);
  // The call itself reports failure as 0; the reason is left in the context.
  EXPECT_EQ(zc->returnCode, -505);
  EXPECT_EQ(zc->barrierDebugFiles, nullptr);
  finishBarrierDebugFiles(zc.get());  // nothing left to close
  // A debug file other than the blocked one must not be left behind on disk.
  EXPECT_FALSE(exists(dir.path("zdbg_normalIP.log")));
}

// Opens the debug files of a barrier state at `outlev`, lets `lines` write
// iteration lines and closes the files again.
void writeIterationLines(ZV_context *zc, const ScratchDir &dir, int outlev,
                         const std::function<void(ZV_context *, BarrierState *)> &lines) {
  // The example problem and outdir are set up first; the debug options are then set inside the
  // callback, once the barrier state is there, just before the files open.
  zvtest::buildBarrierExample(zc);
  ASSERT_EQ(ZV_set_char_param_by_name(zc, "outdir", (dir.path() + "/").c_str()), 0);
  zvtest::onBarrierState(zc, [&](ZV_context *z, BarrierState *bs) {
    z->options.debug = ZV_DEBUG_PROBLEM;
    z->options.outlev = outlev;
    // A failure here leaves only this lambda, so lines never runs with a null file set.
    ASSERT_EQ(openBarrierDebugFiles(z), 1);
    lines(z, bs);
    finishBarrierDebugFiles(z);
    z->options.outlev = 0;
  });
}

TEST(BarrierDebugFiles, IterationLinesMarkAcceptedAndRejectedSteps) {
  ContextFixture zc;
  ScratchDir dir;
  writeIterationLines(zc.get(), dir, 3, [](ZV_context *z, BarrierState *bs) {
    // Sets the counters and the step result by hand, in place of a real iteration. Results 1, 2
    // and 3 print as Acc, Rej and Err.
    z->nIters = 7;
    z->nMinorIters = 20;  // a multiple of 20 at outlev 3 repeats the column headers
    bs->stepResult = 1;
    writeBarrierDebugLine(z, z->barrierDebugFiles);
    z->nMinorIters = 21;
    bs->stepResult = 2;
    writeBarrierDebugLine(z, z->barrierDebugFiles);
    bs->stepResult = 3;
    writeBarrierDebugLine(z, z->barrierDebugFiles);
  });
  // Only the first five slots are checked for iteration lines.
  for (int slot = 0; slot < 5; ++slot) {
    const std::string text = readFile(dir.path(barrierDebugFileName(slot)));
    SCOPED_TRACE(barrierDebugFileName(slot));
    EXPECT_NE(text.find("       7  Acc "), std::string::npos) << text;
    // The iteration number stays 7 and isn't printed again: the column is blank on the rejected
    // and failed lines.
    EXPECT_NE(text.find("\n          Rej "), std::string::npos) << text;
    EXPECT_NE(text.find("\n          Err "), std::string::npos) << text;
    // The first and last match coincide, so the header isn't repeated. printBarrierDebugHeaders
    // isn't called in this run, so the header can come only from the line at minor iteration 20,
    // and the lines at 21 must not add another.
    EXPECT_EQ(text.rfind("--------  --- "), text.find("--------  --- "));  // headers once
  }
}

// The step table shows ||SOC|| only for an iteration whose line search
// computed a second-order correction, "--------" otherwise.
TEST(BarrierDebugFiles, StepLineShowsTheSecondOrderCorrectionNorm) {
  ContextFixture zc;
  ScratchDir dir;
  writeIterationLines(zc.get(), dir, 2, [](ZV_context *z, BarrierState *bs) {
    // The correction below fills two entries, so the example needs at least two primal variables.
    ASSERT_GE(bs->numPrimal, 2);
    std::vector<double> correction(static_cast<size_t>(bs->numPrimal), 0.0);
    // Entries 3 and 4 give a norm of exactly 5, the square root of 9 + 16, which prints as
    // 5.00e+00.
    correction[0] = 3.0;
    correction[1] = 4.0;
    // The state is pointed at a vector local to this lambda, so the old pointer must be put back
    // before the vector is destroyed.
    double *const saved = bs->secondStep;
    bs->secondStep = correction.data();
    bs->stepKind = 0;  // no normal part: ||v|| and ||Zu|| print as dashes
    bs->stepResult = 1;
    // The norm is expected when a correction was tried and wanted and did not fail. The second
    // line changes only the failure flag and the iteration number, so the dashes there come from
    // that flag.
    bs->socTried = 1;
    bs->socWanted = 1;
    bs->socFailed = 0;
    z->nIters = 1;
    writeBarrierDebugLine(z, z->barrierDebugFiles);
    bs->socFailed = 1;  // the correction was given up
    z->nIters = 2;
    writeBarrierDebugLine(z, z->barrierDebugFiles);
    bs->secondStep = saved;
  });
  std::istringstream step(readFile(dir.path("zdbg_stepIP.log")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(step, line);) {
    // Keeps the lines of iterations 1 and 2 and drops titles and column headers, so the indexes
    // below match the iterations.
    if (line.rfind("       1  Acc", 0) == 0 || line.rfind("       2  Acc", 0) == 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 2u);
  // The first two dashed columns are the norms of the missing normal part; the third is the
  // correction.
  EXPECT_NE(lines[0].find("  --------  --------  5.00e+00 "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("  --------  --------  -------- "), std::string::npos) << lines[1];
}

}  // namespace
