// Hostile and broken input, and memory running out: the reader and the
// writer return a code, release what they hold and close their files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "io/mps_test_support.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ScratchDir;

// Counts the entries of /proc/self/fd, which are symbolic links, one for each open descriptor. The
// scan itself holds the directory open and may count that too, so the number is of use only in
// comparison with another call of this function.
int openFiles() {
  int count = 0;
  for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) count += e.is_symlink() ? 1 : 0;
  return count;
}

// A valid file that touches many paths of the reader at once: integer markers, an objective
// constant, a negative range on an E row, a column z known from BOUNDS alone and a quadratic row
// missing from ROWS. The truncated and mutated files below are made from it, so a section added
// here is covered by them too.
const std::string kModel =
    "NAME          hostile\n"
    "OBJSENSE\n    MAX\n"
    "ROWS\n N  obj\n L  c1\n G  c2\n E  c3\n"
    "COLUMNS\n"
    "    M  'MARKER'  'INTORG'\n"
    "    x  obj  1  c1  2\n"
    "    M  'MARKER'  'INTEND'\n"
    "    y  c2  3  c3  4\n"
    "RHS\n    rhs  obj  -2  c1  10\n    rhs  c2  1  c3  3\n"
    "RANGES\n    rng  c1  4  c3  -1\n"
    "BOUNDS\n UP BND x 9\n MI BND y\n FR BND z\n"
    "QUADOBJ\n    x  x  2\n    x  y  1\n"
    "QCMATRIX  c1\n    x  y  1\n    y  x  1\n"
    "QCMATRIX  extra\n    z  z  1\n"
    "ENDATA\n";

// Reads a file into a fresh context: a code of the reader, never a crash, a
// held mutex or an open file; a refusal says why (only a sense header on the
// last line may fail silently).
int readHostile(const std::string &path, const std::string &what, std::string *output = nullptr) {
  // Taken before the context exists and compared while it is still alive, so a descriptor kept
  // until the context is destroyed shows up as well.
  const int filesBefore = openFiles();
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const int rc = ZV_load_mps_file(zc.get(), path.c_str());
  if (output != nullptr) *output = out.text();
  // 0 is a model read, 32 a refusal of the file and 16 a refusal by a model builder. Which of them
  // a case gets is left open here; the callers that know the code compare it themselves.
  EXPECT_TRUE(rc == 0 || rc == 16 || rc == 32) << what << ": " << rc;
  if (rc == 32 && out.text().empty()) {
    EXPECT_NE(zvtest::readAll(path).find("OBJSENSE"), std::string::npos) << what;
  }
  EXPECT_EQ(openFiles(), filesBefore) << what;
  return rc;
}

TEST(MpsHostile, BrokenFieldsAndNumbers) {
  const ScratchDir dir;
  const std::string head = "ROWS\n N  obj\n L  c\nCOLUMNS\n";
  struct Case {
    const char *what;
    std::string file;
  };
  // These cases demand a regular return, an explained refusal and no open file, but fix no code or
  // message.
  const std::vector<Case> cases = {
      {"over-long line", head + "    x  c  1" + std::string(100000, ' ') + "\n"},
      {"over-long line without a line end", head + std::string(5000, 'x')},
      {"over-long name", head + "    " + std::string(300, 'n') + "  c  1\n"},
      {"over-long keyword", std::string(200, 'K') + "\n"},
      {"over-long number", head + "    x  c  1" + std::string(200, '0') + "\n"},
      {"many fields", head + "    x" + std::string(60, ' ') + [] {
         // Adds 80 fields in 160 characters. The whole line has 225, well below the line limit, so
         // it is the number of fields that is tested and not the length.
         std::string s;
         for (int k = 0; k < 40; ++k) s += " c 1";
         return s;
       }() + "\n"},
      {"COLUMNS line of one field", head + "    x\n"},
      {"BOUNDS line of two fields", head + "    x  c  1\nBOUNDS\n UP BND\n"},
      {"BOUNDS kind of one character", head + "    x  c  1\nBOUNDS\n U BND x 1\n"},
      {"QUADOBJ line of two fields", head + "    x  c  1\nQUADOBJ\n    x  x\n"},
      {"QCMATRIX without a row", head + "    x  c  1\nQCMATRIX\n    x  x  1\n"},
      {"fields apart by vertical tabs", head + "    x \v c  1\n"},
      {"infinite and undefined numbers", head + "    x  c  inf\n    y  c  nan\n"},
      {"hexadecimal number", head + "    x  c  0x10\n"},
      {"number with a comma", head + "    x  c  1,5\n"},
      {"number out of range", head + "    x  c  1e999\n"},
      {"exponent without digits", head + "    x  c  1e+\n"},
      {"two signs", head + "    x  c  --1\n"},
      {"bare sign and point", head + "    x  c  -.\n"},
      {"range value not a number", head + "    x  c  1\nRANGES\n    r  c  wide\n"},
      {"right-hand side not a number", head + "    x  c  1\nRHS\n    r  c  ten\n"},
      {"bytes above 127 and control characters", head + "    \xff\x01  c  1\n    x  \x7f  1\n"},
      {"header only", "ROWS\n"},
      {"empty file", ""},
      {"only comments", "* nothing\n# at all\n"},
      {"data before any header", "    x  c  1\nROWS\n N  obj\n"},
      {"OBJSENSE alone", "OBJSENSE"},
  };
  for (const Case &c : cases) readHostile(dir.file("hostile.mps", c.file), c.what);
  // Cases whose code and whole output are known.
  struct Exact {
    const char *what;
    std::string file;
    int code;
    std::string message;
  };
  // 1000e306 is 1e309, above the largest double of about 1.8e308, although the written exponent
  // 306 is in range; the value has to decide, not the exponent. Numbers too small for a double are
  // no error and load silently. In the tab cases the fields are parted wrongly, and the message
  // repeats the line as it stands in the file.
  const std::vector<Exact> exact = {
      {"number above range by its digits", head + "    x  c  1000e306\n", 32,
       "ERROR: Invalid number 1000e306 in line 5 of MPS file:     x  c  1000e306\n"},
      {"numbers below range",
       head + "    x  c  1e-400\n    y  c  -0.0001e-99999999999999999999\nRHS\n    r  c  1e-400\n", 0, ""},
      {"empty field after a tab in COLUMNS", "COLUMNS\n E \t -", 32,
       "ERROR: invalid number of columns in MPS file:  E \t -"},
      {"empty field after a tab in RHS", head + "    x  c  1\nRHS\n    r \t -\n", 32,
       "ERROR: Incorrect RHS in MPS file:     r \t -\n\n"},
      {"empty field after a tab in RANGES", head + "    x  c  1\nRANGES\n    r  c \t\n", 32,
       "ERROR: Uncorrect RANGE in MPS file     r  c \t\n.\n"},
  };
  for (const Exact &c : exact) {
    std::string out;
    EXPECT_EQ(readHostile(dir.file("hostile.mps", c.file), c.what, &out), c.code) << c.what;
    EXPECT_EQ(out, c.message) << c.what;
  }
}

// Every prefix of a valid file, and the file with bytes changed at random.
TEST(MpsHostile, TruncatedAndMutatedFiles) {
  const ScratchDir dir;
  // The unchanged model must load first; if it didn't, the cut and mutated files would all stop at
  // the same early fault and test little.
  ASSERT_EQ(readHostile(dir.file("whole.mps", kModel), "whole file"), 0);
  for (size_t length = 0; length < kModel.size(); ++length) {
    readHostile(dir.file("cut.mps", kModel.substr(0, length)), "cut at " + std::to_string(length));
  }
  // The seed is fixed and the generator is defined by the standard, so the trial number in a
  // failure leads to the same file on the next run.
  std::mt19937 random(20240527);
  // Characters with a meaning to the reader: separators, line ends, comment marks, the marker
  // quote, parts of numbers and type letters, besides a NUL and a byte above 127.
  const char replacements[] = {' ', '\t', '\n', '\r', '*', '#', '\'', '-', '.', 'e', '9', 'N', 'Q', '\0', '\xff'};
  for (int trial = 0; trial < 300; ++trial) {
    std::string file = kModel;
    // One to four changes; two of them may fall on the same place.
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) {
      file[random() % file.size()] = replacements[random() % sizeof replacements];
    }
    readHostile(dir.file("mutated.mps", file), "trial " + std::to_string(trial));
  }
}

// Out of memory at every allocation of a read and of a write: -503, nothing
// held, the file closed; with memory enough the call succeeds.
TEST(MpsHostile, OutOfMemoryAtEveryAllocation) {
  const ScratchDir dir;
  const std::string path = dir.file("m.mps", kModel);
  const std::string written = dir.path() + "/written.mps";
  for (const bool writing : {false, true}) {
    // Starting at -503 lets the loop begin. It then goes on with one more allowed allocation each
    // time until a call no longer runs out of memory, with 20000 as a stop.
    int rc = -503;
    long allowed = 0;
    for (; rc == -503 && allowed < 20000; ++allowed) {
      const int filesBefore = openFiles();
      zvtest::ContextFixture zc;
      if (writing) {
        // The model to be written is loaded with memory available, so the failure hits the writer
        // alone.
        ASSERT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 0);
      }
      zvtest::OutputCapture out(zc.get());
      {
        // The inner block ends the forced failure right after the call, before the checks below,
        // which may allocate memory themselves.
        zvtest::ForcedAllocationFailure failing(allowed);
        rc = writing ? ZV_write_mps_file(zc.get(), written.c_str()) : ZV_load_mps_file(zc.get(), path.c_str());
      }
      EXPECT_TRUE(rc == -503 || rc == 0) << writing << " after " << allowed << ": " << rc;
      if (rc == -503) {
        // The message must get out even though the call has just run out of memory.
        EXPECT_NE(out.text().find("ERROR: Not enough memory."), std::string::npos) << writing;
      }
      EXPECT_EQ(openFiles(), filesBefore) << writing << " after " << allowed;
    }
    // Tells success from a loop that stopped at the limit of 20000 with -503 still coming back.
    EXPECT_EQ(rc, 0) << writing;
    // The loop adds one after the successful run too, so 11 means success with 10 allowed and
    // failures with 0 to 9. Fewer would suggest that the forced failure did not reach the call's
    // allocations.
    EXPECT_GT(allowed, 10) << writing;
  }
}

}  // namespace
