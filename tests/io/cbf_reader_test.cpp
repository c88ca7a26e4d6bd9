// The CBF reader on small files: what it accepts, and for what it refuses
// the exact messages on standard output with the line number.
#include <gtest/gtest.h>

#include <string>

#include "cbf_test_support.h"
#include "io/cbf_lines.h"
#include "io/cbf_reader.h"

namespace {

// What one cbfRead() call gave back: its return code and the text it printed on standard output
// while it ran.
struct ReadOutcome {
  int rc;
  std::string out;
};

// Writes the text to a new file and captures standard output around the cbfRead() call alone, so
// out holds the reader's messages and nothing else. The record belongs to the caller, who can
// still inspect it after a refusal. The capture is ended in the return statement whatever rc is;
// left open, it would break the next CaptureStdout().
ReadOutcome readText(const std::string &text, CbfData *data) {
  const std::string path = cbftest::writeFile(text);
  testing::internal::CaptureStdout();
  const int rc = cbfRead(path.c_str(), data);
  return {rc, testing::internal::GetCapturedStdout()};
}

const std::string kHead = "VER\n1\nOBJSENSE\nMIN\n";  // lines 1 to 4

// The closing message of a refused read. A more specific message, where there is one, comes before
// it. The number is that of the last line read, which is 0 for an empty file.
std::string failedAt(int line) { return "Failed to parse line: " + std::to_string(line) + "\n"; }

// Runs a table of small files through readText() and compares the return code and the whole
// output, so an extra or reordered message fails as well. Comment and blank lines count in the
// reported numbers. A count taken from the file is checked against what the file can hold:
// 99999999999 entries are refused at the line of the count itself, before any entry is looked for.
TEST(CbfReader, SnippetsGiveTheirResultAndMessage) {
  struct Case {
    const char *what;
    std::string text;
    std::string out;  // empty: the read succeeds
  };
  const std::string longComment = "#" + std::string(2000, 'c') + "\n";
  const Case cases[] = {
      {"only VER and OBJSENSE", kHead, ""},
      {"version 2, MAX", "VER\n2\nOBJSENSE\nMAX\n", ""},
      {"VER 0 then VER 1", "VER\n0\nVER\n1\nOBJSENSE\nMIN\n", ""},
      {"comments and blank keyword lines", "# c\n\nVER\n# c\n1\n\nOBJSENSE\nMIN\n", ""},
      {"CRLF line ends", "VER\r\n1\r\nOBJSENSE\r\nMIN\r\n", ""},
      {"text after the keyword and after the fields", kHead + "VAR 7 7\n2 1 extra\nF 2 more\n", ""},
      {"comment between data lines", kHead + "VAR\n2 1\n# c\nF 2\n", ""},
      {"empty file", "", "Keyword OBJSENSE is missing.\n" + failedAt(0)},
      {"no OBJSENSE", "VER\n1\n", "Keyword OBJSENSE is missing.\n" + failedAt(2)},
      {"first keyword not VER", "OBJSENSE\nMIN\n", "First keyword should be VER.\n" + failedAt(1)},
      {"version 3", "VER\n3\n", "The version of the file format is not support.\n" + failedAt(2)},
      {"negative version", "VER\n-1\n", "The version of the file format is not support.\n" + failedAt(2)},
      {"version not an integer", "VER\n1.5\n", failedAt(2)},
      {"version missing", "VER\n", failedAt(1)},
      {"second VER", kHead + "VER\n1\n", "Keyword VER not recognized!\n" + failedAt(5)},
      {"unknown keyword", kHead + "FOO 1\n", "Keyword FOO not recognized!\n" + failedAt(5)},
      {"sense MINIMIZE", "VER\n1\nOBJSENSE\nMINIMIZE\n", failedAt(4)},
      {"blank data line", kHead + "VAR\n2 1\n\nF 2\n", failedAt(7)},
      {"section cut by the end of the file", kHead + "VAR\n2 1\n", failedAt(6)},
      {"sizes below the total", kHead + "VAR\n3 2\nF 1\n# c\nF 1\n", failedAt(9)},
      {"sizes above the total", kHead + "VAR\n1 2\nF 1\nL+ 1\n", failedAt(8)},
      {"no blocks for a total", kHead + "CON\n1 0\n", failedAt(6)},
      {"negative block count", kHead + "VAR\n0 -1\n", failedAt(6)},
      {"lower-case cone name", kHead + "VAR\n2 1\nq 2\n", failedAt(7)},
      {"negative block size", kHead + "VAR\n-1 1\nF -1\n", failedAt(7)},
      {"EXP of size 2", kHead + "VAR\n2 1\nEXP 2\n",
       "A cone of kind EXP must have exactly 3 members, not 2.\n" + failedAt(7)},
      {"EXP* of size 4", kHead + "CON\n4 1\nEXP* 4\n",
       "A cone of kind EXP* must have exactly 3 members, not 4.\n" + failedAt(7)},
      {"Q of size 0", kHead + "VAR\n0 1\nQ 0\n",
       "A cone of kind Q must have at least 1 members, not 0.\n" + failedAt(7)},
      {"QR of size 1", kHead + "VAR\n1 1\nQR 1\n",
       "A cone of kind QR must have at least 2 members, not 1.\n" + failedAt(7)},
      {"block sizes overflow", kHead + "VAR\n1 2\nF 9223372036854775807\nF 1\n",
       "The block sizes add up to more than 9223372036854775807.\n" + failedAt(8)},
      {"count beyond the file", kHead + "VAR\n1 1\nF 1\nACOORD\n99999999999\n",
       "Count 99999999999 is larger than the file can hold.\n" + failedAt(9)},
      {"block count beyond the file", kHead + "VAR\n1 99999999999\n",
       "Count 99999999999 is larger than the file can hold.\n" + failedAt(6)},
      {"INT before VAR", kHead + "INT\n1\n0\nVAR\n1 1\nF 1\n", failedAt(7)},
      {"INT index at n", kHead + "VAR\n1 1\nF 1\nINT\n1\n1\n", failedAt(10)},
      {"PSD order above int32", kHead + "PSDVAR\n1\n3000000000\n", failedAt(7)},
      {"negative PSD order", kHead + "PSDCON\n1\n-2\n", failedAt(7)},
      {"OBJFCOORD row at the order", kHead + "PSDVAR\n1\n2\nOBJFCOORD\n1\n0 2 0 1.0\n", failedAt(10)},
      {"OBJFCOORD unknown matrix", kHead + "PSDVAR\n1\n2\nOBJFCOORD\n1\n1 0 0 1.0\n", failedAt(10)},
      {"ACOORD constraint out of range", kHead + "VAR\n1 1\nF 1\nCON\n1 1\nL+ 1\nACOORD\n1\n1 0 2.0\n",
       failedAt(13)},
      {"ACOORD value missing", kHead + "VAR\n1 1\nF 1\nCON\n1 1\nL+ 1\nACOORD\n1\n0 0\n", failedAt(13)},
      {"integer field with a tail", kHead + "VAR\n1 1\nF 1\nOBJACOORD\n1\n0x 1.0\n", failedAt(10)},
      {"value not finite", kHead + "OBJBCOORD\nnan\n", failedAt(6)},
      {"value overflows", kHead + "OBJBCOORD\n1e999\n", failedAt(6)},
      {"HCOORD column at the order", kHead + "VAR\n1 1\nF 1\nPSDCON\n1\n2\nHCOORD\n1\n0 0 1 2 1.0\n",
       failedAt(13)},
      {"DCOORD unknown matrix", kHead + "PSDCON\n1\n2\nDCOORD\n1\n1 0 0 1.0\n", failedAt(10)},
      {"VAR declared again smaller", kHead + "VAR\n2 1\nF 2\nOBJACOORD\n1\n1 1.0\nVAR\n1 1\nF 1\n",
       "Section OBJACOORD refers to an index outside the sizes declared last.\n" + failedAt(13)},
      {"long comment is one line", "VER\n1\n" + longComment + "FOO\n", "Keyword FOO not recognized!\n" + failedAt(4)},
  };
  for (const Case &c : cases) {
    // A new record for each case, so that the release checks below can't be met or spoiled by what
    // an earlier case left.
    CbfData data;
    const ReadOutcome r = readText(c.text, &data);
    // An expected text decides the expected code too: in this table every refusal prints
    // something, so an empty text means success. The silent refusal of a file that can't be opened
    // has a test of its own.
    EXPECT_EQ(r.rc, c.out.empty() ? 0 : 1) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    if (r.rc != 0) {  // a failed read leaves the record released
      // Many cases get past a valid VER before they fail, so a version of 0 shows that the record
      // was reset and not left half filled.
      EXPECT_EQ(data.version, 0) << c.what;
      EXPECT_TRUE(data.varBlocks.empty() && data.a.empty()) << c.what;
    }
  }
}

// Reads one file that uses all sections and checks samples of every array, then frees the record.
// The values within an entry differ where a mix-up of fields would otherwise go unseen, for
// example HCOORD "1 2 0 0 3", where matrix 1 and variable 2 can't be swapped unnoticed.
TEST(CbfReader, EverySectionIsStored) {
  const std::string text = "VER\n2\nOBJSENSE\nMAX\nVAR\n4 2\nL+ 1\nQ 3\nCON\n4 2\nL- 1\nEXP 3\n"
                           "CON\n3 1\nEXP* 3\n"  // replaces the first CON
                           "INT\n2\n0\n3\nPSDVAR\n1\n2\nPSDCON\n2\n2\n1\n"
                           "OBJFCOORD\n1\n0 1 0 1.5\nOBJACOORD\n1\n3 -2\nOBJBCOORD\n4.25\n"
                           "FCOORD\n1\n2 0 1 1 0.5\nACOORD\n2\n0 1 1\n2 3 -1e-3\nBCOORD\n1\n1 7\n"
                           "HCOORD\n1\n1 2 0 0 3\nDCOORD\n1\n0 0 1 -6\n";
  CbfData d;
  const ReadOutcome r = readText(text, &d);
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(d.version, 2);
  EXPECT_EQ(d.objSense, CBF_SENSE_MAX);
  EXPECT_EQ(d.n, 4);
  ASSERT_EQ(d.varBlocks.size(), 2u);
  EXPECT_EQ(d.varBlocks[1].kind, CBF_CONE_QUAD);
  EXPECT_EQ(d.varBlocks[1].size, 3);
  // The second CON section replaces the first: 3 constraints in one block. Had it been appended,
  // there would be 4 + 3 = 7 constraints in three blocks.
  EXPECT_EQ(d.m, 3);
  ASSERT_EQ(d.conBlocks.size(), 1u);
  EXPECT_EQ(d.conBlocks[0].kind, CBF_CONE_EXP_DUAL);
  EXPECT_EQ(d.intVars, (std::vector<int64_t>{0, 3}));
  EXPECT_EQ(d.psdVarOrders, (std::vector<int32_t>{2}));
  EXPECT_EQ(d.psdConOrders, (std::vector<int32_t>{2, 1}));
  ASSERT_EQ(d.objF.size(), 1u);
  // The entry "0 1 0 1.5" is matrix 0, row 1, column 0. Together with "0 0 1 -6" in DCOORD, where
  // the column is the larger index, it shows that entries are accepted on either side of the
  // diagonal.
  EXPECT_EQ(d.objF[0].row, 1);
  EXPECT_EQ(d.objF[0].value, 1.5);
  ASSERT_EQ(d.objA.size(), 1u);
  EXPECT_EQ(d.objA[0].var, 3);
  EXPECT_EQ(d.objConstant, 4.25);
  ASSERT_EQ(d.f.size(), 1u);
  // Constraint 2 is the last one that exists after the second CON section set the total to 3.
  EXPECT_EQ(d.f[0].con, 2);
  ASSERT_EQ(d.a.size(), 2u);
  EXPECT_EQ(d.a[1].value, -1e-3);
  ASSERT_EQ(d.b.size(), 1u);
  EXPECT_EQ(d.b[0].value, 7.0);
  ASSERT_EQ(d.h.size(), 1u);
  EXPECT_EQ(d.h[0].psd, 1);
  EXPECT_EQ(d.h[0].var, 2);
  ASSERT_EQ(d.d.size(), 1u);
  EXPECT_EQ(d.d[0].col, 1);
  EXPECT_EQ(d.d[0].value, -6.0);
  // Freeing reports 0 and brings the record back to its empty state, counts as well as arrays.
  EXPECT_EQ(cbfFree(&d), 0);
  EXPECT_EQ(d.n, 0);
  EXPECT_TRUE(d.psdConOrders.empty() && d.h.empty());
}

// The names stand in the order of the CbfConeKind values, so the array index doubles as the
// expected code. A new kind or a changed order in the enum needs the same change here.
TEST(CbfReader, NamesOfConesAndSenses) {
  const char *names[] = {"F", "L+", "L-", "L=", "Q", "QR", "EXP", "EXP*"};
  for (int code = 0; code < 8; ++code) {
    CbfConeKind kind = CBF_CONE_FREE;
    EXPECT_TRUE(cbfConeKindFromName(names[code], &kind)) << names[code];
    EXPECT_EQ(kind, code);
  }
  CbfConeKind kind;
  // Near misses: wrong case, a mere prefix, a longer name, a trailing blank and no name. The match
  // must cover the whole name exactly.
  for (const char *bad : {"f", "L", "EXP**", "QR ", ""}) EXPECT_FALSE(cbfConeKindFromName(bad, &kind)) << bad;
  // Starts at a value that is no sense, so the check for 1 shows that the call wrote it.
  int32_t sense = -1;
  EXPECT_TRUE(cbfSenseFromName("MAX", &sense));
  EXPECT_EQ(sense, 1);
  EXPECT_FALSE(cbfSenseFromName("min", &sense));
  EXPECT_STREQ(cbfReaderEntry.format, "cbf");
}

// Calls cbfRead() directly, because readText() would create the file. Unlike a parse failure, this
// one returns 1 without a message and without a line number.
TEST(CbfReader, FileThatCannotBeOpenedIsSilent) {
  CbfData d;
  testing::internal::CaptureStdout();
  EXPECT_EQ(cbfRead("/nonexistent/dir/model.cbf", &d), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A line longer than the limit is refused as a whole, with its number.
TEST(CbfReader, OverlongLineIsRefused) {
  CbfData d;
  const std::string text = "VER\n1\n#" + std::string(CBF_MAX_LINE_LENGTH, 'x') + "\nOBJSENSE\nMIN\n";
  const ReadOutcome r = readText(text, &d);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "Line 3 is longer than " + std::to_string(CBF_MAX_LINE_LENGTH) + " characters.\n" + failedAt(3));
  // One character less is still read whole.
  const std::string fits = "VER\n1\n#" + std::string(CBF_MAX_LINE_LENGTH - 1, 'x') + "\nOBJSENSE\nMIN\n";
  // The "#" plus CBF_MAX_LINE_LENGTH - 1 characters reach the limit exactly. The record of the
  // refused read is used again here, so a failure must leave it fit for another read.
  EXPECT_EQ(readText(fits, &d).rc, 0);
}

}  // namespace
