/*
 * Checks MPS output from several sides: the exact text, the model the reader rebuilds from it, the
 * names, the output options, the error returns and the row plans of mpsPlanRow. Small helpers fill
 * a context through the public calls. Round trips load the written file into a second context and
 * compare describeModel texts, sorted by name where index order may change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "io/mps_test_support.h"
#include "support/scratch_dir.h"
#include "io/mps_write_rows.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::describeModel;
using zvtest::ScratchDir;

constexpr double kMax = DBL_MAX;

// A failed ASSERT ends only this helper: the calling test is marked as failed but goes on.
void name(ZV_context *zc, bool variable, int index, const char *text) {
  ASSERT_EQ(variable ? ZV_set_var_name(zc, index, text) : ZV_set_con_name(zc, index, text), 0);
}

// Pass -kMax or kMax for a side that has no bound.
void bounds(ZV_context *zc, bool variable, int index, double lo, double up) {
  if (variable) {
    ASSERT_EQ(ZV_set_var_lobnd(zc, index, lo), 0);
    ASSERT_EQ(ZV_set_var_upbnd(zc, index, up), 0);
  } else {
    ASSERT_EQ(ZV_set_con_lobnd(zc, index, lo), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, index, up), 0);
  }
}

// One of each kind of line the writer makes.
void buildSample(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 8, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 4, nullptr), 0);
  // The null at index 1 and the unnamed constraint 3 make the writer generate X1 and C3. Variable
  // 4, "free", gets no bounds below, which gives the FR line.
  const char *varNames[] = {"x", nullptr, "neg", "z", "free", "fix", "lonely", "k"};
  for (int j = 0; j < 8; ++j) {
    if (varNames[j] != nullptr) name(zc, true, j, varNames[j]);
  }
  name(zc, false, 0, "rng");
  name(zc, false, 1, "eq");
  name(zc, false, 2, "low");
  bounds(zc, true, 0, 0.0, kMax);
  ASSERT_EQ(ZV_set_var_type(zc, 1, ZVL_VARTYPE_INTEGER), 0);
  // An integer variable with bounds 0 and 1 is expected as a single BV line, not as a UI line.
  bounds(zc, true, 1, 0.0, 1.0);
  bounds(zc, true, 2, -kMax, 0.0);
  bounds(zc, true, 3, -2.0, 3.25);
  ASSERT_EQ(ZV_set_var_fxbnd(zc, 5, 2.0), 0);
  // This variable is in no term, so COLUMNS does not mention it; the PL line is what puts it into
  // the file.
  bounds(zc, true, 6, 0.0, kMax);
  ASSERT_EQ(ZV_set_var_type(zc, 7, ZVL_VARTYPE_INTEGER), 0);
  bounds(zc, true, 7, -kMax, 7.0);
  // Expected as an L row with right side 5 and range 3, from which the lower bound follows as 5 -
  // 3 = 2.
  bounds(zc, false, 0, 2.0, 5.0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 4.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 2, 1.0), 0);
  // The constant moves to the right side: lower bound 1 less constant 2 gives the expected RHS of
  // -1.
  ASSERT_EQ(ZV_add_con_constant(zc, 2, 2.0), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, 1), 0);
  // An objective constant is written with its sign turned, so 5 appears as -5 on the OBJ line of
  // RHS.
  ASSERT_EQ(ZV_add_obj_constant(zc, 5.0), 0);
  const int objVars[] = {0, 3};
  const double objCoefs[] = {1.5, 0.1};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, objVars, objCoefs), 0);
  const int cons[] = {0, 0, 1, 2, 3};
  const int vars[] = {0, 3, 1, 2, 7};
  const double coefs[] = {1.0, 2.0, 1.0, 1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 5, cons, vars, coefs), 0);
  // The same two terms, 3 x x and 3 x z, go to the objective and to row rng, but the sections
  // scale them differently. QUADOBJ holds one triangle with squares doubled (6 and 3); QCMATRIX
  // holds the whole symmetric matrix, so the square stays 3 and the mixed term splits into 1.5 and
  // 1.5.
  const int q1[] = {0, 0};
  const int q2[] = {0, 3};
  const double q[] = {3.0, 3.0};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, q1, q2, q), 0);
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 0, q1, q2, q), 0);
}

TEST(MpsWriter, WritesEveryKindOfLine) {
  const ScratchDir dir;
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  buildSample(zc.get());
  const std::string path = dir.path() + "/sample.mps";
  ASSERT_EQ(ZV_write_mps_file(zc.get(), path.c_str()), 0);
  // A successful write prints nothing to the context's output.
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zvtest::readAll(path),
            "*   PROBLEM IN MPS FORMAT\n"
            "NAME          " + path + "\n"
            "OBJSENSE\n    MAX\n"
            "ROWS\n N  OBJ\n L  rng\n E  eq\n G  low\n G  C3\n"
            "COLUMNS\n"
            "    x         OBJ       1.5\n"
            "    x         rng       1\n"
            "    X1        eq        1\n"
            "    neg       low       1\n"
            "    z         OBJ       0.10000000000000001\n"
            "    z         rng       2\n"
            "    k         C3        1\n"
            "QUADOBJ\n"
            "    x         x         6\n"
            "    x         z         3\n"
            "QCMATRIX rng\n"
            "    x         x         3\n"
            "    x         z         1.5\n"
            "    z         x         1.5\n"
            "RHS\n"
            "    RHS       OBJ       -5\n"
            "    RHS       rng       5\n"
            "    RHS       eq        4\n"
            "    RHS       low       -1\n"
            "    RHS       C3        -1.7976931348623157e+308\n"
            "RANGES\n"
            "    RHS       rng       3\n"
            "    RHS       eq        0\n"
            "BOUNDS\n"
            " BV BND       X1\n"
            " MI BND       neg\n"
            " LO BND       z         -2\n"
            " UP BND       z         3.25\n"
            " FR BND       free\n"
            " FX BND       fix       2\n"
            " PL BND       lonely\n"
            " MI BND       k\n"
            " UI BND       k         7\n"
            "ENDATA\n");
}

// Lines "var", "con", "lin" and "quad" of describeModel, sorted, with the two
// variables of a quadratic term in name order: the model by name.
std::vector<std::string> byName(const std::string &description) {
  std::vector<std::string> lines;
  std::istringstream in(description);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // The fields are "quad", row, first variable, second variable and coefficient, so "quad obj v1
    // v0 a" becomes "quad obj v0 v1 a". The split is at white space, so names must not contain
    // any.
    if (f[0] == "quad" && f[2] > f[3]) line = "quad " + f[1] + " " + f[3] + " " + f[2] + " " + f[4];
    lines.push_back(line);
  }
  // Sorting takes index order out of the comparison, since a variable may get another index when
  // it is read back.
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Values that print and parse back only with all 17 digits, ranges whose
// bounds the reader's range rule reproduces only with a chosen range, integer
// variables and names.
TEST(MpsWriter, ModelsComeBackBitForBit) {
  const ScratchDir dir;
  zvtest::ContextFixture zc;
  const int n = 10;
  const int m = 6;
  ASSERT_EQ(ZV_add_vars(zc.get(), n, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), m, nullptr), 0);
  for (int j = 0; j < n; ++j) name(zc.get(), true, j, ("v" + std::to_string(j)).c_str());
  for (int i = 0; i < m; ++i) name(zc.get(), false, i, ("r" + std::to_string(i)).c_str());
  bounds(zc.get(), true, 0, 0.1, 1.0 / 3.0);
  bounds(zc.get(), true, 1, -kMax, 1e300);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 2, ZVL_VARTYPE_INTEGER), 0);
  bounds(zc.get(), true, 2, -5.0, 12.0);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 3, ZVL_VARTYPE_BINARY), 0);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 4, ZVL_VARTYPE_INTEGER), 0);
  bounds(zc.get(), true, 4, 3.0, kMax);
  // Both bounds are subnormal, the upper one being the smallest positive double; rounding either
  // to zero would show in the comparison.
  bounds(zc.get(), true, 5, -1e-310, 4.9406564584124654e-324);
  bounds(zc.get(), true, 6, 0.0, kMax);  // and no terms: only a BOUNDS line names it
  for (int j : {7, 8}) ASSERT_EQ(ZV_set_var_type(zc.get(), j, ZVL_VARTYPE_BINARY), 0);
  // Binaries fixed at 0 and at 1 must keep both their type and their narrowed bounds.
  bounds(zc.get(), true, 7, 0.0, 0.0);
  bounds(zc.get(), true, 8, 1.0, 1.0);
  ASSERT_EQ(ZV_set_var_type(zc.get(), 9, ZVL_VARTYPE_INTEGER), 0);
  // For {1, 1e20} the difference rounds to 1e20. An L row would give back 1e20 - 1e20 = 0 as the
  // lower bound, whereas a G row gives 1 + 1e20, which rounds to the right upper bound. {-1e20, 1}
  // is the mirror case and needs an L row.
  const double range[][2] = {{0.1, 0.3}, {1.0, 1e20}, {-1e20, 1.0}, {1e-20, 3.0}, {-kMax, -0.7}, {2.0 / 3.0, 2.0 / 3.0}};
  for (int i = 0; i < m; ++i) bounds(zc.get(), false, i, range[i][0], range[i][1]);
  ASSERT_EQ(ZV_add_obj_constant(zc.get(), -1.0 / 7.0), 0);
  const int objVars[] = {0, 1, 2, 5};
  const double objCoefs[] = {0.1, -2.0 / 3.0, 1e-300, 6.02214076e23};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 4, objVars, objCoefs), 0);
  const int cons[] = {0, 1, 2, 3, 4, 5, 0};
  const int vars[] = {1, 2, 3, 4, 0, 5, 4};
  const double coefs[] = {0.7, -1.1, 3.3, 1e-7, 5e-324, 123456789.123456789, -0.0001};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 7, cons, vars, coefs), 0);
  // The mixed pairs (1,0) and (4,2) have the larger index first, so they may come back swapped;
  // byName evens that out.
  const int q1[] = {0, 1, 4};
  const int q2[] = {0, 0, 2};
  const double q[] = {0.3, 1.0 / 3.0, -2.5e-8};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 3, q1, q2, q), 0);
  const int qc[] = {2, 2, 5};
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc.get(), 3, qc, q1, q2, q), 0);

  const std::string path = dir.path() + "/round.mps";
  ASSERT_EQ(ZV_write_mps_file(zc.get(), path.c_str()), 0);
  zvtest::ContextFixture back;
  zvtest::OutputCapture out(back.get());
  // If loading fails, the text captured from the second context is shown with the failure.
  ASSERT_EQ(ZV_load_mps_file(back.get(), path.c_str()), 0) << out.text();
  const std::string original = describeModel(zc.get());
  EXPECT_EQ(byName(describeModel(back.get())), byName(original)) << original;
}

TEST(MpsWriter, NamesTheReaderKeeps) {
  const ScratchDir dir;
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 6, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 5, nullptr), 0);
  const std::string long128(128, 'L');
  const std::string long127(127, 'K');
  // Expected to survive: "X1", the first "a" and the name of 127 characters. The name with a
  // space, the one of 128 characters and the second "a" are replaced by generated names. Index 1
  // would become X1, which is taken, so it becomes X1_1.
  const char *varNames[] = {"X1", "two words", long128.c_str(), "a", "a", long127.c_str()};
  for (int j = 0; j < 6; ++j) name(zc.get(), true, j, varNames[j]);
  // "OBJ" and "'MARKER'" have a meaning of their own in the file and give way to C0 and C1. The
  // second "c" would become C3, but constraint 4 was given that name, so the result is C3_1.
  const char *conNames[] = {"OBJ", "'MARKER'", "c", "c", "C3"};
  for (int i = 0; i < 5; ++i) name(zc.get(), false, i, conNames[i]);
  // Every variable has a term, so COLUMNS lists them all in index order and the descriptions can
  // be compared without byName.
  const int cons[] = {0, 1, 2, 3, 4, 0};
  const int vars[] = {0, 1, 2, 3, 4, 5};
  const double coefs[] = {1, 1, 1, 1, 1, 1};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 6, cons, vars, coefs), 0);
  const std::string path = dir.path() + "/names.mps";
  ASSERT_EQ(ZV_write_mps_file(zc.get(), path.c_str()), 0);
  zvtest::ContextFixture back;
  ASSERT_EQ(ZV_load_mps_file(back.get(), path.c_str()), 0);
  // x1 keeps "X1", so x0 ... : generated names step aside for given ones.
  EXPECT_EQ(describeModel(back.get()),
            "min\n"
            "var X1 C -max max\nvar X1_1 C -max max\nvar X2 C -max max\nvar a C -max max\nvar X4 C -max max\n"
            "var " + long127 + " C -max max\n"
            "con C0 -max max\ncon C1 -max max\ncon c -max max\ncon C3_1 -max max\ncon C3 -max max\n"
            "lin C0 X1 1\nlin C0 " + long127 + " 1\nlin C1 X1_1 1\nlin c X2 1\nlin C3_1 a 1\nlin C3 X4 1\n");
}

// The slot owns its string: the old value must be null or come from malloc, and the new one is a
// heap copy that outlives the argument.
void setString(char *&slot, const std::string &value) {
  std::free(slot);
  slot = strdup(value.c_str());
}

TEST(MpsWriter, OutputDirectoryAndAppending) {
  const ScratchDir dir;
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  // The trailing slash is included here, and the file is then looked for under this directory. The
  // NAME line still shows the file name just as it was passed.
  setString(zc->options.outdir, dir.path() + "/");
  zc->options.outappend = 1;
  ASSERT_EQ(ZV_write_mps_file(zc.get(), "twice.mps"), 0);
  ASSERT_EQ(ZV_write_mps_file(zc.get(), "twice.mps"), 0);
  // An otherwise empty minimisation model still gets its section headings, but no OBJSENSE, which
  // the sample shows for a maximised one.
  const std::string one = "*   PROBLEM IN MPS FORMAT\nNAME          twice.mps\nROWS\n N  OBJ\nCOLUMNS\nRHS\nRANGES\n"
                          "BOUNDS\n FR BND       X0\nENDATA\n";
  EXPECT_EQ(zvtest::readAll(dir.path() + "/twice.mps"), one + one);
  // With appending off, the next write replaces both earlier copies instead of adding a third.
  zc->options.outappend = 0;
  ASSERT_EQ(ZV_write_mps_file(zc.get(), "twice.mps"), 0);
  EXPECT_EQ(zvtest::readAll(dir.path() + "/twice.mps"), one);
}

TEST(MpsWriter, FailuresAreReported) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  EXPECT_EQ(ZV_write_mps_file(zc.get(), nullptr), -517);
  out.clear();
  EXPECT_EQ(ZV_write_mps_file(zc.get(), "/nonexistent/dir/m.mps"), 32);
  EXPECT_EQ(out.text(), "*** Could not open '/nonexistent/dir/m.mps' for output.\n");
  out.clear();
  // On Linux this device opens normally but fails every write for lack of space, so the error can
  // only come from checking the writes, not the opening.
  EXPECT_EQ(ZV_write_mps_file(zc.get(), "/dev/full"), 32);
  EXPECT_EQ(out.text(), "*** Could not write '/dev/full'.\n");
  // Failed file calls must not leave an error behind in the context.
  EXPECT_EQ(zc->stickyError, 0);
}

// A context of the older interface has no model: both file calls refuse it.
TEST(MpsWriter, OlderInterfaceContextIsRefused) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  {
    // The inner block ends the capture before ZVL_free releases the context it is attached to.
    zvtest::OutputCapture out(zc);
    const zvtest::ScratchDir dir;
    const std::string path = dir.path() + "/m.mps";
    EXPECT_EQ(ZV_write_mps_file(zc, path.c_str()), -515);
    EXPECT_EQ(out.text(), "ERROR: ZV_new*() must be called before calling ZV_write_mps_file().\n");
    out.clear();
    // No file was ever written at this path, so the expected message also shows that the context
    // is checked before the file is opened.
    EXPECT_EQ(ZV_load_mps_file(zc, path.c_str()), -515);
    EXPECT_EQ(out.text(), "ERROR: ZV_new*() must be called before calling ZV_load_mps_file().\n");
  }
  EXPECT_EQ(ZVL_free(&zc), 0);
}

TEST(MpsWriter, RowPlansGiveTheBoundsBack) {
  struct Case {
    double l, u, k;
    char type;
  };
  // Two cases traced: {2, 5, 0} gives an L row with right side 5 and range 3, hence 2 and 5 again.
  // {1, kMax, 2} gives a G row with right side 1 - 2 = -1 and no upper bound.
  const Case cases[] = {
      {2.0, 5.0, 0.0, 'L'},  {0.1, 0.3, 0.0, 'L'},   {1.0, 1e20, 0.0, 'G'},  {1e-20, 3.0, 0.0, 'G'},
      {-1e20, 1.0, 0.0, 'L'}, {-3.5, -1e-9, 0.0, 'L'}, {4.0, 4.0, 1.0, 'E'}, {1.0, kMax, 2.0, 'G'},
      {-kMax, kMax, 0.0, 'G'}, {-kMax, 7.0, 0.5, 'L'},
  };
  for (const Case &c : cases) {
    const MpsRowPlan p = mpsPlanRow(c.l, c.u, c.k);
    EXPECT_EQ(p.type, c.type) << c.l << " " << c.u;
    // Bounds the reader makes of the plan, less the constant.
    double lo = p.type == 'L' ? -kMax : p.rhs;
    double up = p.type == 'G' ? kMax : p.rhs;
    if (p.ranged && p.type == 'L') lo = p.rhs - std::fabs(p.range);
    if (p.ranged && p.type == 'G') up = p.rhs + std::fabs(p.range);
    // The constant is taken off finite bounds only; an infinite bound must come back as exactly
    // -kMax or kMax. The comparison allows no rounding error.
    EXPECT_EQ(lo, c.l == -kMax ? c.l : c.l - c.k) << c.l << " " << c.u;
    EXPECT_EQ(up, c.u == kMax ? c.u : c.u - c.k) << c.l << " " << c.u;
  }
}

}  // namespace
