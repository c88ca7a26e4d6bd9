/*
 * Pins down which MPS text loads into which model, and which is refused with which code and words.
 * Two table runners carry most of it: expectModels() wants a silent load and compares the
 * describeModel() text, expectErrors() compares the return code and the complete output. Both give
 * every case a new context, because a load into one that already holds a model is refused. The
 * last tests call the API directly for refusals that depend on the context and not on the file:
 * null and foreign handles, a model that isn't empty, an earlier builder error and a call made
 * while another holds the context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/api_guard.h"
#include "io/mps_test_support.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::describeModel;
using zvtest::ScratchDir;

struct DialectCase {
  const char *what;
  std::string file;
  std::string model;  // describeModel() of the model read
};

// Each file reads with code 0, silently, into exactly the model given.
void expectModels(const std::vector<DialectCase> &cases) {
  const ScratchDir dir;
  for (const DialectCase &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // The same name is used for each case; its text replaces that of the case before, which has
    // been loaded by then.
    const std::string path = dir.file("case.mps", c.file);
    EXPECT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 0) << c.what << ": " << out.text();
    EXPECT_EQ(out.text(), "") << c.what;
    EXPECT_EQ(describeModel(zc.get()), c.model) << c.what;
  }
}

TEST(MpsReader, RowsRightHandSidesAndRanges) {
  // In the case of two rows named dup, the coefficient and the right-hand side 5 go to the second,
  // and the first keeps 0 to 0. In the last case, the first COLUMNS section is dropped together
  // with its column old, RHS may stand before the ROWS it refers to, and the bound after END
  // leaves x without an upper limit.
  expectModels({
      {"row kinds, objective constant, ranges, second N row, unknown type",
       "NAME          rows\n"
       "OBJSENSE MAX\n"
       "ROWS\n"
       " N  cost\n L  lim\n G  floor\n E  eqp\n E  eqn\n N  free\n X  odd\n"
       "COLUMNS\n"
       "    x  cost  1  lim  2\n"
       "    x  free  3\n"
       "    y  floor  4  eqp  5\n"
       "    y  eqn  6  odd  7\n"
       "RHS\n"
       "    rhs  cost  -5  lim  10\n"
       "    rhs  floor  1  eqp  2\n"
       "    rhs  eqn  3  free  99\n"
       "    rhs  cost  -2.5  nosuch  1\n"
       "RANGES\n"
       "    rng  lim  4  floor  -3\n"
       "    rng  eqp  2  eqn  -1.5\n"
       "    rng  free  8  cost  1\n"
       "ENDATA\n",
       "max constant 7.5\n"
       "var x C 0 max\nvar y C 0 max\n"
       "con lim 6 10\ncon floor 1 4\ncon eqp 2 4\ncon eqn 1.5 3\ncon free -max max\ncon odd 0 0\n"
       "lin obj x 1\n"
       "lin lim x 2\nlin floor y 4\nlin eqp y 5\nlin eqn y 6\nlin free x 3\nlin odd y 7\n"},
      {"no RHS section; the later of two rows of one name takes the references; a row repeating the "
       "objective's name adds nothing",
       "ROWS\n E  dup\n N  obj\n L  dup\n G  obj\n"
       "COLUMNS\n    x  dup  2  obj  3\n"
       "RHS\n    rhs  dup  5\n"
       "ENDATA\n",
       "min\nvar x C 0 max\ncon dup 0 0\ncon dup -max 5\nlin obj x 3\nlin dup x 2\n"},
      {"without an N row every row is a constraint",
       "ROWS\n L  a\n G  b\nCOLUMNS\n    x  a  1  b  2\nENDATA\n",
       "min\nvar x C 0 max\ncon a -max 0\ncon b 0 max\nlin a x 1\nlin b x 2\n"},
      {"sections in any order; a repeated section reads from its last header; lines after ENDATA unread",
       "RHS\n    rhs  c  1\n"
       "COLUMNS\n    old  c  9\n"
       "ROWS\n N  obj\n G  c\n"
       "COLUMNS\n    x  c  1\n"
       "END\n"
       "BOUNDS\n UP BND x 4\n",
       "min\nvar x C 0 max\ncon c 1 max\nlin c x 1\n"},
  });
}

// The sense may stand on the header line or on an indented line after it. For "OBJSENSE MAX MIN"
// followed by MIN the result is min, so the first word after the keyword does not settle it there.
TEST(MpsReader, ObjectiveSense) {
  struct Case {
    const char *head;
    const char *goal;
  };
  const Case cases[] = {
      {"OBJSENSE MAX\n", "max"},          {"OBJSENSE\n    MAXIMIZE\n", "max"}, {"OBJSENSE\n  MAX\n", "max"},
      {"OBJSENSE\n    MIN\n", "min"},     {"OBJSENSE MAXIMIZE\n", "max"},     {"OBJSENSE\tMAX\n    MAX\n", "max"},
      {"OBJSENSE MAX MIN\n  MIN\n", "min"},
  };
  std::vector<DialectCase> table;
  for (const Case &c : cases) {
    // The head serves both as the label of the case and as the start of its file; the rest of the
    // file is the same each time, so only the sense can differ.
    table.push_back({c.head,
                     std::string(c.head) + "ROWS\n N  obj\nCOLUMNS\n    x  obj  1\nENDATA\n",
                     std::string(c.goal) + "\nvar x C 0 max\nlin obj x 1\n"});
  }
  expectModels(table);
}

// Variables are numbered by first mention in BOUNDS, then in COLUMNS, so plain comes last although
// it stands first in the file. For a continuous column, MI alone sets the upper bound to 0, while
// MI followed by UP 5 gives -max to 5. A negative UP leaves the lower bound at 0, which makes the
// empty interval 0 to -3. A later bound replaces an earlier one: posup ends at 6, and UPPER is
// taken as UP.
TEST(MpsReader, BoundsAndDefaults) {
  // Integer columns follow other defaults. Without any bound, i01 is binary, and MI alone leaves
  // imi unbounded on both sides. A variable whose bounds both lie within 0 to 1 becomes binary,
  // even when fixed: LI 0 with UI 1 gives B 0 1 and FX 0 gives B 0 0, while UI 3 stays I 0 3. In
  // the number case, 1e30 prints as itself and not as max, so it is not turned into infinity.
  expectModels({
      {"continuous columns: BOUNDS names first, then COLUMNS; MI alone, negative UP alone and the other kinds",
       "ROWS\n N  obj\n L  c\n"
       "COLUMNS\n    plain  c  1\n    mionly  c  1\n"
       "BOUNDS\n"
       " MI BND mionly\n UP BND negup -3\n UP BND posup 4\n LO BND loonly 2\n LO BND lominus -1\n"
       " FR BND free\n FX BND fixed 2.5\n PL BND plonly\n MI BND miup\n UP BND miup 5\n"
       " UPPER BND posup 6\n"
       "ENDATA\n",
       "min\n"
       "var mionly C -max 0\nvar negup C 0 -3\nvar posup C 0 6\nvar loonly C 2 max\nvar lominus C -1 max\n"
       "var free C -max max\nvar fixed C 2.5 2.5\nvar plonly C 0 max\nvar miup C -max 5\nvar plain C 0 max\n"
       "con c -max 0\n"
       "lin c mionly 1\nlin c plain 1\n"},
      {"integer columns: markers, the integer defaults and the binary rule",
       "ROWS\n N  obj\n E  c\n"
       "COLUMNS\n"
       "    M1  'MARKER'  'INTORG'\n"
       "    i01  c  1\n    i10  c  1\n    imi  c  1\n    ili  c  1\n    ifx  c  1\n"
       "    M2  'MARKER'  'INTEND'\n"
       "    cont  c  1\n"
       "BOUNDS\n"
       " UP BND i10 10\n MI BND imi\n LI BND ili 0\n UI BND ili 1\n BV BND bv\n FX BND ifx 0\n"
       " LI BND ilarge -2\n UI BND uionly 3\n UI BND uione 1\n"
       "ENDATA\n",
       "min\n"
       "var i10 I 0 10\nvar imi I -max max\nvar ili B 0 1\nvar bv B 0 1\nvar ifx B 0 0\nvar ilarge I -2 max\n"
       "var uionly I 0 3\nvar uione B 0 1\nvar i01 B 0 1\nvar cont C 0 max\n"
       "con c 0 0\n"
       "lin c i10 1\nlin c imi 1\nlin c ili 1\nlin c ifx 1\nlin c i01 1\nlin c cont 1\n"},
      {"a file of markers and objective entries only",
       "ROWS\n N  obj\nCOLUMNS\n    M  'MARKER'  'INTORG'\n    k  obj  2\n    M  'MARKER'  'INTEND'\nENDATA\n",
       "min\nvar k B 0 1\nlin obj k 2\n"},
      {"numbers as decimal text, 1e30 kept as a number",
       "ROWS\n N  obj\nCOLUMNS\n    x  obj  -.5\n    y  obj  +3.\n    z  obj  1E+2\nBOUNDS\n UP BND x 1e30\n"
       " LO BND y -1.5e-3\nENDATA\n",
       "min\nvar x C 0 1e+30\nvar y C -0.0015 max\nvar z C 0 max\nlin obj x -0.5\nlin obj y 3\nlin obj z 100\n"},
  });
}

// In QUADOBJ a pair is listed once: x x 4 becomes 2 and x y 4 stays 4. QMATRIX lists both
// triangles and halves all: y z 3 and z y 3 give 1.5 + 1.5 = 3, and z z 2 gives 1. QCMATRIX takes
// values as they are: x y 4 and y x 4 give 8, y y 2 stays 2. The two objective sections add to one
// objective. A QCMATRIX for a row that ROWS lacks makes a constraint without bounds, and w, first
// named there, becomes a new variable.
TEST(MpsReader, QuadraticSections) {
  expectModels({
      {"QUADOBJ halves squares, QMATRIX halves all, QCMATRIX adds as given and makes undeclared rows",
       "ROWS\n N  obj\n L  q1\n"
       "COLUMNS\n    x  obj  1  q1  1\n    y  q1  1\n"
       "RHS\n    rhs  q1  4\n"
       "QUADOBJ\n    x  x  4\n    x  y  4\n"
       "QMATRIX\n    z  z  2\n    y  z  3\n    z  y  3\n"
       "QCMATRIX  q1\n    x  y  4\n    y  x  4\n    y  y  2\n"
       "QCMATRIX  newrow\n    w  w  1\n"
       "ENDATA\n",
       "min\nvar x C 0 max\nvar y C 0 max\nvar z C 0 max\nvar w C 0 max\n"
       "con q1 -max 4\ncon newrow -max max\n"
       "lin obj x 1\nlin q1 x 1\nlin q1 y 1\n"
       "quad obj x x 2\nquad obj x y 4\nquad obj y z 3\nquad obj z z 1\n"
       "quad q1 x y 8\nquad q1 y y 2\nquad newrow w w 1\n"},
  });
}

// Blank and comment lines, also with carriage returns, do not end a section.
TEST(MpsReader, BlankAndCommentLinesInsideSections) {
  // One expected model for both files, so the line ends can make no difference. A line that holds
  // just a carriage return has to count as blank. A line of spaces is another matter:
  // MalformedFiles shows it refused in COLUMNS.
  const std::string expected = "min\nvar x C 0 4\nvar y C 0 max\ncon c -max 3\nlin c x 1\nlin c y 2\n";
  expectModels({
      {"comments and blank lines",
       "ROWS\n N  obj\n\n L  c\nCOLUMNS\n    x  c  1\n* a comment\n# another\n\n    y  c  2\n"
       "RHS\n\n    rhs  c  3\nBOUNDS\n* comment\n UP BND x 4\nENDATA\n",
       expected},
      {"carriage-return line ends",
       "ROWS\r\n N  obj\r\n\r\n L  c\r\nCOLUMNS\r\n    x  c  1\r\n\r\n*\r\n    y  c  2\r\n"
       "RHS\r\n    rhs  c  3\r\nBOUNDS\r\n UP BND x 4\r\nENDATA\r\n",
       expected},
  });
}

TEST(MpsReader, LimitsOfLinesAndFields) {
  const std::string name127(127, 'n');
  // The visible part has 11 characters and the padding 500, so the line reaches the limit of 511;
  // the line end is not counted. MendedFaults pads with 501 and is refused, and likewise a name of
  // 127 characters passes where 128 fail.
  const std::string longLine = "    x  c  1" + std::string(500, ' ') + "\n";  // 511 characters
  // Guards the example itself: a change to the text above would move it off the limit, and the
  // test would then pass without testing it.
  ASSERT_EQ(longLine.size(), 512u);
  expectModels({{"a 127-character name and a 511-character line",
                 "ROWS\n N  obj\n L  c\nCOLUMNS\n    " + name127 + "  c  1\n" + longLine + "ENDATA\n",
                 "min\nvar " + name127 + " C 0 max\nvar x C 0 max\ncon c -max 0\nlin c " + name127 +
                     " 1\nlin c x 1\n"}});
}

// 1e-400 rounds to zero, and so does 0.00000000001e-314, which is 1e-325; neither shows up among
// the terms of c. The objective coefficient -123e-326 is about -1.2e-324, less than half the
// smallest subnormal, and is kept as -0 with its sign. 3e-320 is subnormal and becomes the nearest
// multiple of about 4.94e-324, which prints as 2.999966601548049e-320.
TEST(MpsReader, NumbersBelowTheRangeOfDoublesRound) {
  expectModels({{"underflow to a signed zero, subnormal values kept",
                 "ROWS\n N  obj\n L  c\nCOLUMNS\n    x  c  1e-400  obj  -123e-326\n    y  c  3e-320\n"
                 "    z  c  0.00000000001e-314\nRHS\n    rhs  c  1e-99999999999999999999\nENDATA\n",
                 "min\nvar x C 0 max\nvar y C 0 max\nvar z C 0 max\ncon c -max 0\nlin obj x -0\n"
                 "lin c y 2.999966601548049e-320\n"}});
}

// One file that must be refused, with the return code and the complete output of the load.
struct ErrorCase {
  const char *what;
  std::string file;
  int code;
  std::string message;  // "@" stands for the file's path
};

std::string withPath(std::string text, const std::string &path) {
  // The search goes on behind the inserted path, so an "@" within the path itself is not replaced
  // again and the loop ends.
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + path.size())) {
    text.replace(at, 1, path);
  }
  return text;
}

// Counterpart of expectModels(): the whole output must match, which also rules out a second
// message after the first. The expected text is completed with the path here, since the scratch
// directory is known only at run time.
void expectErrors(const std::vector<ErrorCase> &cases) {
  const ScratchDir dir;
  for (const ErrorCase &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    const std::string path = dir.file("bad.mps", c.file);
    EXPECT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), c.code) << c.what;
    EXPECT_EQ(out.text(), withPath(c.message, path)) << c.what;
  }
}

const char kHead[] = "ROWS\n N  obj\n L  c\nCOLUMNS\n";

// A line that doesn't begin with a blank is taken as a keyword, which is why MAX in the first
// column and a line that starts with a tab are refused as flags. Tabs don't part the fields of a
// COLUMNS line either. Several messages repeat the line with its own line end, hence the second
// newline after the RHS message and the full stop on a line of its own after RANGE. The objective
// row is refused here as the first pair of a RANGES line; as the second pair it passes in
// RowsRightHandSidesAndRanges.
TEST(MpsReader, MalformedFiles) {
  // A std::string, because two character arrays can't be joined with +.
  const std::string h = kHead;
  expectErrors({
      {"lower-case keyword", "rows\n N  obj\n", 32, "ERROR: MPS flag rows is not supported by Zorvan.\n"},
      {"sense in the first column", "OBJSENSE\nMAX\nROWS\n N  obj\n", 32,
       "ERROR: MPS flag MAX is not supported by Zorvan.\n"},
      {"data line that begins with a tab", h + "\tx  c  1\n", 32, "ERROR: MPS flag x is not supported by Zorvan.\n"},
      {"QCMATRIX blocks apart", h + "    x  c  1\nQCMATRIX c\n    x  x  1\nRHS\nQCMATRIX obj\n    x  x  1\n", 32,
       "ERROR: Quadratic constraints must be contiguously specified\n"
       "       in MPS file for the Zorvan MPS reader.\n"},
      {"OBJSENSE on the last line", "ROWS\n N  obj\nOBJSENSE", 32, ""},
      {"COLUMNS line of 4 fields", h + "    x  c  1  d\n", 32,
       "ERROR: invalid number of columns in MPS file:     x  c  1  d\n"},
      {"COLUMNS line of blanks only (a file cut off)", h + "    x  c  1\n   \n", 32,
       "ERROR: invalid number of columns in MPS file:    \n"},
      {"COLUMNS fields apart by tabs", h + "    x\tc\t1\n", 32,
       "ERROR: invalid number of columns in MPS file:     x\tc\t1\n"},
      {"RHS line of 4 fields", h + "    x  c  1\nRHS\n    rhs  c  1  d\n", 32,
       "ERROR: Incorrect RHS in MPS file:     rhs  c  1  d\n\n"},
      {"entry on an undeclared row", h + "    x  c  1\n    x  nosuch  1\n", 32,
       "ERROR: line 6, invalid row name: nosuch\n"},
      {"range on the objective row", h + "    x  c  1\nRANGES\n    rng  obj  1\n", 32,
       "ERROR: Uncorrect RANGE in MPS file     rng  obj  1\n.\n"},
      {"range of 2 fields", h + "    x  c  1\nRANGES\n    rng  c\n", 32,
       "ERROR: Uncorrect RANGE in MPS file     rng  c\n.\n"},
      {"unknown bound kind", h + "    x  c  1\nBOUNDS\n XX BND x 1\n", 32,
       "ERROR: parsing MPS file: XX is not a valid identifier for bounds"},
  });
}

// Faults of the file that the reader reports instead of misreading.
TEST(MpsReader, MendedFaults) {
  const std::string h = kHead;
  // One character more than the longest name that LimitsOfLinesAndFields loads.
  const std::string name128(128, 'n');
  expectErrors({
      {"line over 511 characters", h + "    x  c  1" + std::string(501, ' ') + "\n", 32,
       "ERROR: Line 5 of MPS file @ is longer than 511 characters.\n"},
      {"field over 127 characters", h + "    " + name128 + "  c  1\n", 32,
       "ERROR: Field longer than 127 characters in line 5 of MPS file:     " + name128 + "  c  1\n"},
      {"value-taking bound without its value", h + "    x  c  1\nBOUNDS\n UP BND x 2\n UP BND x\n", 32,
       "ERROR: Bound without a value in line 8 of MPS file:  UP BND x\n"},
      {"non-numeric coefficient", h + "    x  c  abc\n", 32,
       "ERROR: Invalid number abc in line 5 of MPS file:     x  c  abc\n"},
      {"non-numeric bound, no line end", h + "    x  c  1\nBOUNDS\n LO BND x 1.5x", 32,
       "ERROR: Invalid number 1.5x in line 7 of MPS file:  LO BND x 1.5x\n"},
      {"row without a name", "ROWS\n N\n", 32, "ERROR: Row without a type and a name in line 2 of MPS file:  N\n"},
      {"NUL character", h + std::string("    x  c\0  1\n", 13), 32,
       "ERROR: Line 5 of MPS file @ holds a NUL character.\n"},
  });
}

TEST(MpsReader, ContextAndBuilderRefusals) {
  const ScratchDir dir;
  const std::string path = dir.file("m.mps", "OBJSENSE MAX\nROWS\n N  obj\nCOLUMNS\n    x  obj  1\nENDATA\n");
  // As large as a real context, so whatever field the check reads lies within the buffer; the zero
  // bytes must not pass for a valid context.
  std::vector<unsigned char> notAContext(sizeof(ZV_context), 0);
  for (ZV_context *bad : {static_cast<ZV_context *>(nullptr), reinterpret_cast<ZV_context *>(notAContext.data())}) {
    EXPECT_EQ(ZV_load_mps_file(bad, path.c_str()), -516);
    EXPECT_EQ(ZV_write_mps_file(bad, path.c_str()), -516);
  }
  {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_load_mps_file(zc.get(), "/nonexistent/m.mps"), 32);
    EXPECT_EQ(out.text(), "ERROR: file /nonexistent/m.mps not found.\n");
    EXPECT_EQ(ZV_load_mps_file(zc.get(), nullptr), -517);
    // A missing file or a null path leaves no error behind in the context, unlike the builder
    // error provoked further down.
    EXPECT_EQ(zc->stickyError, 0);
  }
  {  // not empty: nothing changes
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // A single variable is enough to make the problem count as not empty. The description is taken
    // before and after, so a load that changed something before it refused would show.
    ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
    const std::string before = describeModel(zc.get());
    EXPECT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 8);
    EXPECT_EQ(out.text(), "ERROR: Problem zc should be empty");
    EXPECT_EQ(describeModel(zc.get()), before);
  }
  {  // an earlier builder error: the sense is not set and the first builder refuses
    zvtest::ContextFixture zc;
    // The failed builder call leaves its error in the context, and the later builders refuse
    // because of it. Output is captured after this call, so the text compared below comes from the
    // load alone. The file asks for MAX, and failing to set it gives the warning before the load
    // returns 16.
    ASSERT_EQ(ZV_add_vars(zc.get(), -1, nullptr), -526);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 16);
    EXPECT_EQ(out.text(), "WARNING: fail to load objective sense. Set as MINIMIZE");
  }
  {  // called back while a call on the context holds it
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    {
      // Holding the lock in this thread puts the context in the state it has during a callback.
      // The inner block releases it before the context is inspected and destroyed.
      const ContextLock held(zc.get());
      EXPECT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), -515);
    }
    EXPECT_EQ(zc->app_n, 0);
    EXPECT_NE(out.text().find("ZV_load_mps_file() cannot be called from a callback"), std::string::npos);
  }
}

// The file is named .txt, so the type "m" must be what selects the MPS reader. The second call on
// the same context returns 8, as a direct load into a model that isn't empty does.
TEST(MpsReader, ReadProblemTakesTheMpsPath) {
  const ScratchDir dir;
  const std::string path = dir.file("m.txt", "ROWS\n N  obj\nCOLUMNS\n    x  obj  1\nENDATA\n");
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZV_read_problem(zc.get(), path.c_str(), "m"), 0);
  EXPECT_EQ(describeModel(zc.get()), "min\nvar x C 0 max\nlin obj x 1\n");
  EXPECT_EQ(ZV_read_problem(zc.get(), path.c_str(), "m"), 8);
}

// A NULL or foreign handle is refused before anything reads it, also when
// the file's format is unknown (that error prints through the context).
TEST(MpsReader, ReadProblemChecksTheContextFirst) {
  // Much smaller than a context, so the check has to decide from the first bytes and must not look
  // at later fields.
  uint32_t notAContext[4] = {0x12345678u, 0, 0, 0};
  auto *foreign = reinterpret_cast<ZV_context *>(notAContext);
  // One name without a known format and one with; neither file is created. Both must fail with
  // -516, which shows that the handle is checked before the format and before the file is opened.
  for (const char *file : {"model.txt", "model.mps"}) {
    SCOPED_TRACE(file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZV_read_problem(nullptr, file, nullptr), -516);
    EXPECT_EQ(ZV_read_problem(foreign, file, nullptr), -516);
    // The messages go to standard error, as there is no valid context to print through. They come
    // in the order of the two calls, null first.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fatal: ZV_read_problem() passed NULL for zorvan context pointer.\n"
              "Fatal: ZV_read_problem() passed zorvan context pointer with bad magic number.\n");
  }
  // A refused handle must not be written to either, for example to store an error code in it.
  EXPECT_EQ(notAContext[0], 0x12345678u);
  EXPECT_EQ(notAContext[1], 0u);
}

}  // namespace
