/*
 * Checks where message text ends up (user callback, screen or log file) and how the output files
 * in the output directory are opened, truncated, appended and closed. Most tests share a fixture
 * whose context writes to a fresh temporary directory, so the files can be read back by name
 * afterwards. Console text is caught with googletest's capture functions and callback text with an
 * OutputCapture object. The order of calls matters: options are set before openLogFile, which
 * reads them, and the file is closed before it is read, because buffered text may not be on disk
 * earlier.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "output/message.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, the same as an empty file, so comparing with
// "" does not prove that the file exists.
std::string readFile(const fs::path &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The slot must be null or hold malloc'ed memory, since it is freed first and then given a strdup
// copy. The value is a std::string, so it stays valid even when it was built from the old slot.
void setString(char *&slot, const std::string &value) {
  std::free(slot);
  slot = strdup(value.c_str());
}

// A context whose output files go to a fresh directory.
class OutputFiles : public ::testing::Test {
 protected:
  OutputFiles() {
    // mkdtemp replaces the X characters in place, which is why this is a writable array and not a
    // string literal.
    char pattern[] = "/tmp/zv_output_XXXXXX";
    dir_ = mkdtemp(pattern);
    setString(zc->options.outdir, dir_.string() + "/");
  }
  // The body runs before the members are destroyed, so the directory is removed while the context
  // still exists. On Linux this works even if the context has a log file open.
  ~OutputFiles() override { fs::remove_all(dir_); }

  std::string logText(const char *name = "zorvan.log") const { return readFile(dir_ / name); }

  zvtest::ContextFixture zc;
  fs::path dir_;
};

// Outlev 0 silences all three targets. A callback takes the text away from both screen and file,
// even with outmode 2. Without one, outmode 0 means screen, 1 means file and 2 means both. The
// result is the length of "m 7\n", which is 4, for the callback and for outmode 2, and 0 in the
// other cases.
TEST_F(OutputFiles, RoutingFollowsOutlevCallbackAndOutmode) {
  struct Case {
    int outlev;
    bool callback;
    int outmode;
    std::string toCallback, toScreen, toFile;
    int result;
  } cases[] = {
      {0, true, 2, "", "", "", 0},          {0, false, 2, "", "", "", 0},
      {3, true, 2, "m 7\n", "", "", 4},     {3, false, 0, "", "m 7\n", "", 0},
      {3, false, 1, "", "", "m 7\n", 0},    {3, false, 2, "", "m 7\n", "m 7\n", 4},
  };
  for (const Case &c : cases) {
    // The log file is opened under settings that surely create one, and the settings under test
    // are applied afterwards. That way the silent, callback and screen cases also run with an open
    // file and can show that it stays empty. Outappend 0 drops the text of the previous case.
    zc->options.outlev = 1;
    zc->options.outmode = 1;
    zc->options.outappend = 0;
    closeLogFile(zc.get());
    openLogFile(zc.get());
    ASSERT_NE(zc->logFile, nullptr);
    zc->options.outlev = c.outlev;
    zc->options.outmode = c.outmode;
    std::string fromCallback;
    int rc;
    testing::internal::CaptureStdout();
    if (c.callback) {
      zvtest::OutputCapture capture(zc.get());
      rc = logMessage(zc.get(), "m %d\n", 7);
      // The text is copied out here because the capture ends with this block.
      fromCallback = capture.text();
    } else {
      rc = logMessage(zc.get(), "m %d\n", 7);
    }
    const std::string screen = testing::internal::GetCapturedStdout();
    closeLogFile(zc.get());
    EXPECT_EQ(fromCallback, c.toCallback) << c.outlev << c.callback << c.outmode;
    EXPECT_EQ(screen, c.toScreen) << c.outlev << c.callback << c.outmode;
    EXPECT_EQ(logText(), c.toFile) << c.outlev << c.callback << c.outmode;
    EXPECT_EQ(rc, c.result) << c.outlev << c.callback << c.outmode;
  }
}

// With outmode 1 and no openLogFile call the message is dropped: it does not fall back to the
// screen, and the result is 0.
TEST(Message, FileModeWithoutALogFilePrintsNothing) {
  zvtest::ContextFixture zc;
  zc->options.outmode = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(logMessage(zc.get(), "lost\n"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Of the 1500 characters the callback receives the first 1024, and the other 476 are lost.
TEST(Message, CallbackGetsAtMost1024Characters) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const std::string longText(1500, 'x');
  logMessage(zc.get(), "%s", longText.c_str());
  EXPECT_EQ(out.text(), longText.substr(0, 1024));
}

TEST_F(OutputFiles, LogFileIsTruncatedOrAppendedByOutappend) {
  zc->options.outmode = 1;
  // The truncating pass has to come first. In the reverse order its last opening would wipe the
  // appended lines and leave just "second".
  for (int outappend : {0, 1}) {
    zc->options.outappend = outappend;
    for (const char *line : {"first\n", "second\n"}) {
      openLogFile(zc.get());
      logMessage(zc.get(), "%s", line);
      closeLogFile(zc.get());
    }
  }
  // outappend 0: each opening truncated, leaving "second"; outappend 1 then appends.
  EXPECT_EQ(logText(), "second\nfirst\nsecond\n");
}

TEST_F(OutputFiles, OpenLogFileKeepsOrReplacesTheOpenFile) {
  zc->options.outmode = 2;
  openLogFile(zc.get());
  FILE *first = zc->logFile;
  ASSERT_NE(first, nullptr);
  openLogFile(zc.get());  // no outname: the open file stays
  EXPECT_EQ(zc->logFile, first);
  setString(zc->options.outname, "run.log");
  // Outmode 2 also prints to the screen, so stdout is captured to keep the message out of the
  // test's own output.
  testing::internal::CaptureStdout();
  openLogFile(zc.get());
  logMessage(zc.get(), "to run.log\n");
  testing::internal::GetCapturedStdout();
  closeLogFile(zc.get());
  EXPECT_EQ(logText("run.log"), "to run.log\n");
  // Setting outname made the third call switch files, so the default log was created but received
  // nothing.
  EXPECT_EQ(logText(), "");
}

TEST_F(OutputFiles, NoLogFileWithoutFileModeOrWithACallback) {
  openLogFile(zc.get());  // outmode 0
  EXPECT_EQ(zc->logFile, nullptr);
  zc->options.outmode = 1;
  {
    zvtest::OutputCapture out(zc.get());
    openLogFile(zc.get());
    EXPECT_EQ(zc->logFile, nullptr);
  }
  // Looking at the directory itself shows that neither call above created a file, which a null
  // logFile alone would not prove.
  EXPECT_FALSE(fs::exists(dir_ / "zorvan.log"));
}

// Two ways to fail: a directory that does not exist, and a name of 5000 characters, which is
// longer than the file system accepts. The error line holds the full path, while the warning
// repeats outname as it was given.
TEST_F(OutputFiles, UnopenableLogFileFallsBackToTheScreen) {
  const std::string longName(5000, 'n');
  struct Case {
    std::string outname, path;
  } cases[] = {{"missing/x.log", dir_.string() + "/missing/x.log"}, {longName, dir_.string() + "/" + longName}};
  for (const Case &c : cases) {
    setString(zc->options.outname, c.outname);
    // Set again in each round, because a failed opening resets outmode to 0.
    zc->options.outmode = 1;
    testing::internal::CaptureStderr();
    openLogFile(zc.get());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error opening " + c.path + ".\nWARNING: Could not open file " + c.outname +
                  ".\n         Output will be sent to the screen (outmode=0).\n");
    EXPECT_EQ(zc->logFile, nullptr);
    EXPECT_EQ(zc->options.outmode, 0);
    testing::internal::CaptureStdout();
    logMessage(zc.get(), "still here\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
  }
}

// With useOutappend 1 the outappend option decides and the append argument is ignored (cases a and
// b); with 0 the argument decides (c and d). The separator appears even though each file is new.
// The last case appends too but gets no separator, so the file name matters as well.
TEST_F(OutputFiles, DebugFilesGetASeparatorWhenAppended) {
  const std::string separator = "\n" + std::string(70, '=') + "\n";
  struct Case {
    const char *name;
    int useOutappend, outappend, append;
    bool separated;
  } cases[] = {{"zdbg_a.txt", 1, 1, 0, true},  {"zdbg_b.txt", 1, 0, 1, false}, {"zdbg_c.txt", 0, 0, 1, true},
               {"zdbg_d.txt", 0, 1, 0, false}, {"plain.txt", 0, 0, 1, false}};
  for (const Case &c : cases) {
    zc->options.outappend = c.outappend;
    FILE *file = openOutdirFile(zc.get(), c.name, c.useOutappend, c.append);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(logText(c.name), c.separated ? separator : "") << c.name;
  }
}

TEST(Outdir, IsNormalisedOrDropped) {
  char pattern[] = "/tmp/zv_outdir_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  std::ofstream(dir + "/plainfile") << "x";
  struct Case {
    std::string outdir;
    std::string messages;  // none: an existing directory, kept with a trailing "/"
  } cases[] = {
      {".", ""},
      {"./", ""},
      {dir, ""},
      {dir + "/", ""},
      {dir + "/none",
       "WARNING: Could not find outdir '" + dir + "/none'.\n         Unix error = ENOENT (no such entry).\n"
       "         Output files will be in the current directory.\n"},
      {dir + "/plainfile",
       "WARNING: Could not find outdir '" + dir + "/plainfile'.\n         Unix error = ENOTDIR (not a directory).\n"
       "         Output files will be in the current directory.\n"},
  };
  for (const Case &c : cases) {
    // Each case needs its own context, because checkOutdir rewrites or clears outdir.
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    setString(zc->options.outdir, c.outdir);
    checkOutdir(zc.get());
    // rfind with position 0 is a prefix test. The cases "." and "./" fail it, so they are expected
    // to end as null without a message, like the two bad paths that do warn.
    const bool kept = c.outdir.rfind(dir, 0) == 0 && c.messages.empty();
    if (kept) {
      ASSERT_NE(zc->options.outdir, nullptr);
      EXPECT_EQ(std::string(zc->options.outdir), dir + "/");
    } else {
      EXPECT_EQ(zc->options.outdir, nullptr) << c.outdir;
    }
    EXPECT_EQ(out.text(), c.messages);
  }
  fs::remove_all(dir);
}

// Newpoint 1 rewrites the file at each call, so just iteration 1 remains. Newpoint 2 writes a
// header line once and then adds a block per call. The multiplier array holds n + m = 3 values.
TEST_F(OutputFiles, NewpointFileHoldsTheLatestOrEveryPoint) {
  double x[2] = {1.5, -2.0};
  double l[3] = {0.25, 0.0, 1.0};
  zc->app_n = 2;
  zc->app_m = 1;
  zc->app_x = x;
  zc->app_l = l;
  zc->app_f = 3.0;
  auto block = [](int iter) {
    return "Iter=" + std::to_string(iter) +
           ", obj=  3.00000000000e+00\nX[0]=  1.50000000000e+00\nX[1]= -2.00000000000e+00\n"
           "L[0]=  2.50000000000e-01\nL[1]=  0.00000000000e+00\nL[2]=  1.00000000000e+00\n";
  };
  for (int newpoint : {1, 2}) {
    fs::remove(dir_ / "zorvan_newpoint.log");  // saveall appends to what a former run left
    zc->options.newpoint = newpoint;
    zc->nIters = 0;
    writeNewpointFile(zc.get(), 0);
    zc->nIters = 1;
    writeNewpointFile(zc.get(), 0);
    const std::string expected = newpoint == 1 ? block(1) : "Zorvan 15.0.1, n=2, m=1\n" + block(0) + block(1);
    EXPECT_EQ(logText("zorvan_newpoint.log"), expected) << newpoint;
  }
  // Best-point mode: the incumbent, with names, and no multipliers.
  char name0[] = "alpha";
  // The null entry makes the second variable fall back to the X[1] label.
  char *names[2] = {name0, nullptr};
  double best[2] = {7.0, 8.0};
  zc->app_xNames = names;
  zc->app_xMipIncumbent = best;
  zc->mipIncumbentObj = -1.0;
  // The iteration number is still 1 from the loop above, and mode 1 replaces the text that mode 2
  // left.
  zc->options.newpoint = 1;
  writeNewpointFile(zc.get(), 1);
  EXPECT_EQ(logText("zorvan_newpoint.log"),
            "Iter=1, obj= -1.00000000000e+00\n          alpha=  7.00000000000e+00\nX[1]=  8.00000000000e+00\n");
  // The context was lent arrays from this stack frame, so they are detached before the fixture
  // destroys it.
  zc->app_xNames = nullptr;
  zc->app_xMipIncumbent = nullptr;
  zc->app_x = nullptr;
  zc->app_l = nullptr;
  zc->app_n = zc->app_m = 0;
}

// Both failed openings report to stderr, but the warning that goes through the callback appears a
// single time.
TEST_F(OutputFiles, NewpointFileThatCannotBeOpenedWarnsOnce) {
  setString(zc->options.outdir, dir_.string() + "/missing/");
  zvtest::OutputCapture out(zc.get());
  testing::internal::CaptureStderr();
  writeNewpointFile(zc.get(), 0);
  zc->nIters = 3;
  writeNewpointFile(zc.get(), 0);
  const std::string path = dir_.string() + "/missing/zorvan_newpoint.log";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening " + path + ".\nError opening " + path + ".\n");
  EXPECT_EQ(out.text(), "WARNING: Could not open 'zorvan_newpoint.log' for writing\n");
}

// Listing the directory opens a descriptor of its own. It is included in each count, so
// differences between two counts remain exact.
size_t openDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Uses a context of its own because the release itself is under test. The descriptor count must
// return to its starting value, and the message must have reached the file without a closeLogFile
// call.
TEST_F(OutputFiles, ReleasingTheContextClosesTheLogFile) {
  ZV_context *own = nullptr;
  ASSERT_EQ(ZV_new(&own), 0);
  setString(own->options.outdir, dir_.string() + "/");
  own->options.outmode = 1;
  const size_t before = openDescriptors();
  openLogFile(own);
  ASSERT_NE(own->logFile, nullptr);
  EXPECT_EQ(openDescriptors(), before + 1);
  logMessage(own, "kept\n");
  ZV_free(&own);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_EQ(logText(), "kept\n");
}

}  // namespace
