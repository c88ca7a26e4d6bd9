/*
 * Tests the MA27 analyse phase: its pivot order, its elimination steps, its storage forecasts and
 * its messages. Most tests run it through Ma27Run, which keeps ikeep, info and the controls for
 * inspection, and some go on to factorise and solve so that the forecasts are tried in use. The
 * error tests call MA27AD directly, because they need bad sizes and exact workspace lengths.
 * Output is checked by capturing stdout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>

#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_controls.h"
#include "ma27_test_util.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;
using ma27_test::Ma27Run;

namespace {

// Needs an earlier CaptureStdout. The flush moves text still held in the stdio buffer into the
// capture before it is read.
std::string captured() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

int64_t countOf(const std::string &text, const std::string &what) {
  int64_t count = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++count;
  return count;
}

// ikeep is an N by 3 array stored by columns, so column c starts at c * n. After the analysis,
// column 0 holds each variable's pivot position, column 1 the eliminations of each step and column
// 2 the blocks each step assembles. Only the first nsteps entries of columns 1 and 2 are meant to
// be read.
std::vector<int64_t> column(const Ma27Run &run, int c, int64_t count) {
  return {run.ikeep.begin() + c * run.n, run.ikeep.begin() + c * run.n + count};
}

// The analyse outputs describe a pivot order and a consistent sequence of
// steps: a permutation, eliminations adding up to N, and no step assembling
// more blocks than the earlier steps can have left.
void expectValidAnalysis(const Ma27Run &run) {
  const int64_t n = run.n;
  ASSERT_GE(run.nsteps, 1);
  ASSERT_LE(run.nsteps, n);
  // Positions count from 1, so the sorted column must be 1 to N without gaps or repeats.
  std::vector<int64_t> perm = column(run, 0, n);
  std::sort(perm.begin(), perm.end());
  std::vector<int64_t> identity(n);
  std::iota(identity.begin(), identity.end(), int64_t{1});
  EXPECT_EQ(perm, identity);
  const std::vector<int64_t> elim = column(run, 1, run.nsteps);
  const std::vector<int64_t> blocks = column(run, 2, run.nsteps);
  EXPECT_EQ(std::accumulate(elim.begin(), elim.end(), int64_t{0}), n);
  int64_t available = 0;
  for (int64_t s = 0; s < run.nsteps; ++s) {
    EXPECT_GE(elim[s], 1);
    EXPECT_LE(blocks[s], available);
    // A step uses up blocks[s] earlier blocks and leaves one of its own. Ten leaf steps with 0
    // blocks thus make 10 available, and a root may then assemble all 10, leaving 1.
    available += 1 - blocks[s];
  }
  // Space without compressions can't be less than space with them, and either must at least hold
  // the finished factors. Each pivot stores at least one real, hence the bound n.
  EXPECT_GE(run.info[2], run.info[4]);
  EXPECT_GE(run.info[3], run.info[5]);
  EXPECT_GE(run.info[6], n);
  EXPECT_GE(run.info[4], run.info[6]);
  EXPECT_GE(run.info[5], run.info[7]);
}

struct Pattern {
  std::string name;
  // A function rather than a matrix, so each matrix is built when its test runs, not when the
  // tests are registered.
  std::function<CooMatrix()> make;
};

class Ma27AnalysePatterns : public testing::TestWithParam<std::tuple<Pattern, int64_t>> {};

// For every pattern family, by minimum degree (IFLAG 0) and by a given random
// order (IFLAG 1): valid outputs, and a factorisation with exactly the
// forecast arrays reproduces the matrix.
TEST_P(Ma27AnalysePatterns, GivesValidOrderStepsAndForecasts) {
  zvtest::ContextFixture zc;
  const CooMatrix a = std::get<0>(GetParam()).make();
  const int64_t iflag = std::get<1>(GetParam());
  Ma27Run run(zc.get());
  // For a given order, ikeep must already have its full 3 N entries, with the positions in the
  // first column, when analyse is called.
  if (iflag == 1) {
    run.n = a.n;
    const std::vector<int64_t> order = ldlt_test::randomPermutation(a.n, 17);
    run.ikeep.assign(3 * a.n, 0);
    std::copy(order.begin(), order.end(), run.ikeep.begin());
  }
  run.analyse(a, iflag);
  ASSERT_EQ(run.info[0], 0);
  expectValidAnalysis(run);
  run.factorise(a);
  ASSERT_GE(run.info[0], 0);
  // The right side is made from a known vector, so the system has a solution even before its
  // factors are known.
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 3));
  EXPECT_LE(ldlt_test::scaledResidual(a, run.solve(b), b), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(
    Families, Ma27AnalysePatterns,
    testing::Combine(
        testing::Values(
            Pattern{"Diagonal", [] { return ldlt_test::diagonalMatrix(30, 1); }},
            Pattern{"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(100, 2); }},
            Pattern{"Arrow", [] { return ldlt_test::arrowMatrix(50, 7, 3); }},
            Pattern{"Random", [] { return ldlt_test::randomSparseMatrix(300, 6, 4); }},
            Pattern{"Kkt", [] { return ldlt_test::kktMatrix(200, 80, 4, 0.0, 5); }}),
        testing::Values(int64_t{0}, int64_t{1})),
    [](const testing::TestParamInfo<std::tuple<Pattern, int64_t>> &p) {
      // Combines family and ordering into names such as KktMinDegree; the five families and two
      // flags give ten tests.
      return std::get<0>(p.param).name + (std::get<1>(p.param) == 1 ? "GivenOrder" : "MinDegree");
    });

// Without delayed pivots the factorisation stores exactly the forecast
// factors and fits in the forecast arrays without compressions (NRLTOT,
// NIRTOT) or with them (NRLNEC, NIRNEC).
TEST(Ma27Analyse, ForecastsAreExactForADefiniteMatrix) {
  zvtest::ContextFixture zc;
  const CooMatrix h = ldlt_test::kktMatrix(400, 0, 6, 0.0, 11);
  for (const bool tight : {false, true}) {
    Ma27Run run(zc.get());
    run.analyse(h);
    const int64_t la = tight ? run.info[4] : run.info[2];
    const int64_t liw = tight ? run.info[5] : run.info[3];
    // Copied before factorise, which reports through the same info array.
    const int64_t nrladu = run.info[6];
    const int64_t niradu = run.info[7];
    run.factorise(h, la, liw);
    ASSERT_EQ(run.info[0], 0);
    EXPECT_EQ(run.info[8], nrladu);
    EXPECT_EQ(run.info[9], niradu);
    // Unchanged lengths show that the arrays given were enough, even at the smaller sizes.
    EXPECT_EQ(run.la(), la);
    EXPECT_EQ(run.liw(), liw);
    EXPECT_EQ(run.icntl[28], 0) << "no array was grown";
    // Compressions are ruled out only with the larger arrays; the tight ones are allowed to need
    // them.
    if (!tight) {
      EXPECT_EQ(run.info[11], 0);
      EXPECT_EQ(run.info[12], 0);
    }
  }
}

TEST(Ma27Analyse, DiagonalMatrixMakesOneStepPerVariable) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::diagonalMatrix(6, 1);
  Ma27Run run(zc.get());
  run.analyse(a);
  ASSERT_EQ(run.nsteps, 6);
  // Roots are numbered from the highest variable down.
  EXPECT_EQ(column(run, 0, 6), (std::vector<int64_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(column(run, 1, 6), std::vector<int64_t>(6, 1));
  // No variable has a neighbour, so no step has earlier blocks to assemble.
  EXPECT_EQ(column(run, 2, 6), std::vector<int64_t>(6, 0));
  EXPECT_EQ(run.ops, 0.0);
}

TEST(Ma27Analyse, SingleVariableWithoutEntries) {
  zvtest::ContextFixture zc;
  CooMatrix a;
  a.n = 1;
  Ma27Run run(zc.get());
  run.analyse(a);
  EXPECT_EQ(run.info[0], 0);
  EXPECT_EQ(run.nsteps, 1);
  EXPECT_EQ(run.ikeep[0], 1);
  // With N = 1 the second column starts at index 1, so this is the number of eliminations in the
  // only step.
  EXPECT_EQ(run.ikeep[1], 1);
  EXPECT_EQ(run.ops, 0.0);
}

// Minimum degree sets the hub aside after the first elimination and orders
// it last: every other step has a front of 2 and hangs under the final root.
// Given first in the order, the hub's element makes a chain merged into one
// step.
TEST(Ma27Analyse, ArrowMatrixHubIsOrderedLastOrMakesOneStep) {
  zvtest::ContextFixture zc;
  const int64_t n = 12;
  const int64_t hub = 5;
  const CooMatrix a = ldlt_test::arrowMatrix(n, hub, 2);
  Ma27Run md(zc.get());
  md.analyse(a);
  ASSERT_EQ(md.info[0], 0);
  // hub counts from 1 while ikeep is indexed from 0. With N = 12 the hub must be at position 12.
  EXPECT_EQ(md.ikeep[hub - 1], n);
  ASSERT_EQ(md.nsteps, n - 1);
  for (int64_t s = 0; s + 1 < md.nsteps; ++s) {
    EXPECT_EQ(md.ikeep[n + s], 1);
    EXPECT_EQ(md.ikeep[2 * n + s], 0);
  }
  // The last step, at index n - 2, eliminates the hub together with the one variable left, and
  // assembles the blocks of the ten steps before it. The reals are 2 * 10 + 3 = 23.
  EXPECT_EQ(md.ikeep[n + n - 2], 2);
  EXPECT_EQ(md.ikeep[2 * n + n - 2], n - 2);
  EXPECT_EQ(md.info[6], 2 * (n - 2) + 3) << "factor reals: n-2 rows of 2, then a 2x2 root";

  Ma27Run given(zc.get());
  given.n = n;
  given.ikeep.assign(3 * n, 0);
  // Puts the hub at position 1 and moves the variables before it up by one. With hub 5, variables
  // 1 to 4 take positions 2 to 5 and variable 6 stays at 6.
  for (int64_t v = 1; v <= n; ++v) given.ikeep[v - 1] = v == hub ? 1 : (v < hub ? v + 1 : v);
  given.analyse(a, 1);
  ASSERT_EQ(given.info[0], 0);
  // Eliminating the hub first joins all its neighbours into one dense front, so all 12 pivots fall
  // into a single step.
  EXPECT_EQ(given.nsteps, 1);
  EXPECT_EQ(given.ikeep[n], n);
}

TEST(Ma27Analyse, RepeatedEntriesAndOtherFlagsGiveTheSameOrdering) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::randomSparseMatrix(120, 5, 8);
  CooMatrix repeated = a;
  for (int copy = 0; copy < 3; ++copy) {
    // Row and column are swapped, so the copies are both repeated and mirrored; neither may change
    // the pattern seen by the ordering.
    for (int64_t e = 0; e < a.ne(); ++e) repeated.add(a.jcn[e], a.irn[e], a.val[e]);
  }
  Ma27Run base(zc.get());
  base.analyse(a);
  Ma27Run rep(zc.get());
  rep.analyse(repeated);
  Ma27Run flag2(zc.get());
  // Flag 2 must order by minimum degree, just as flag 0 does.
  flag2.analyse(a, 2);
  EXPECT_EQ(rep.ikeep, base.ikeep);
  EXPECT_EQ(rep.nsteps, base.nsteps);
  EXPECT_EQ(flag2.ikeep, base.ikeep);
  EXPECT_EQ(flag2.nsteps, base.nsteps);
}

TEST(Ma27Analyse, TridiagonalWorkIsLinear) {
  zvtest::ContextFixture zc;
  const int64_t n = 2000;
  Ma27Run run(zc.get());
  run.analyse(ldlt_test::tridiagonalMatrix(n, 3));
  ASSERT_EQ(run.info[0], 0);
  EXPECT_LE(run.ops, 2.0 * n);
  // Without fill, each row but the last holds its pivot and one neighbour, which makes 2 n - 1 =
  // 3999 reals.
  EXPECT_LE(run.info[6], 2 * n);
}

TEST(Ma27Analyse, DenseRatioSetsHighDegreeVariablesAside) {
  zvtest::ContextFixture zc;
  // Two hubs adjacent to every other variable: with ratio 1 neither reaches
  // the whole remaining set at first; with ratio 0.5 both are set aside and
  // ordered last together.
  const int64_t n = 20;
  CooMatrix a;
  a.n = n;
  for (int64_t v = 1; v <= n; ++v) a.add(v, v, 1.0);
  // The hubs, variables 1 and 2, have no entry between them. Each has 18 of 19 possible
  // neighbours: short of ratio 1, but well over 0.5.
  for (int64_t v = 3; v <= n; ++v) {
    a.add(v, 1, 0.1);
    a.add(v, 2, 0.1);
  }
  Ma27Run run(zc.get());
  run.cntl[1] = 0.5;
  run.analyse(a);
  ASSERT_EQ(run.info[0], 0);
  // The bound is 18 rather than 19 because an ordinary variable may share the final step with the
  // hubs.
  EXPECT_GE(run.ikeep[0], n - 2);
  EXPECT_GE(run.ikeep[1], n - 2);
  EXPECT_GE(run.ikeep[n + run.nsteps - 1], 2);
}

struct AnalyseError {
  std::string name;
  int64_t n, nz, liw, iflag;
  // An info2 of -99 means the call must leave the detail as the test preset it.
  int64_t info1, info2;
  std::string message;
};

class Ma27AnalyseErrors : public testing::TestWithParam<AnalyseError> {};

TEST_P(Ma27AnalyseErrors, ReportsCodeDetailAndMessage) {
  const AnalyseError &e = GetParam();
  std::vector<int32_t> irn, icn;
  for (int64_t k = 0; k < std::max<int64_t>(e.nz, 0); ++k) {
    // Rows cycle through 1 to at most 64, so the entries stay in range whenever n is valid. With n
    // = 4 and nz = 5 they are 1, 2, 3, 4, 1.
    irn.push_back(static_cast<int32_t>(1 + k % std::min<int64_t>(std::max<int64_t>(e.n, 1), 64)));
    icn.push_back(1);
  }
  // The arrays are capped at 64 variables because one case passes an n above two thousand million,
  // which must be refused before any array is touched.
  const int64_t room = std::min<int64_t>(std::max<int64_t>(e.n, 1), 64);
  std::vector<int64_t> iw(std::max<int64_t>(e.liw, 1)), ikeep(3 * room), iw1(2 * room);
  int64_t icntl[30], info[20] = {0, -99};
  double cntl[5], ops = 0.0;
  int64_t nsteps = 0;
  for (const bool loud : {true, false}) {
    // Defaults are restored on each pass, so silencing the second pass is the only difference;
    // codes must be the same with and without messages.
    ma27Defaults(icntl, cntl);
    if (!loud) icntl[0] = icntl[1] = 0;
    info[1] = -99;
    testing::internal::CaptureStdout();
    MA27AD(&e.n, &e.nz, irn.data(), icn.data(), iw.data(), &e.liw, ikeep.data(), iw1.data(),
           &nsteps, &e.iflag, icntl, cntl, info, &ops);
    const std::string out = captured();
    EXPECT_EQ(info[0], e.info1);
    EXPECT_EQ(info[1], e.info2);
    if (loud) {
      EXPECT_EQ(out, e.message);
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

// The workspace must exceed 2 NZ + 3 N for minimum degree and NZ + 3 N for a given order. With N =
// 4 and NZ = 5 a length of 22 fails and asks for 23, and 17 fails and asks for 18; the last case
// shows that 23 is enough.
INSTANTIATE_TEST_SUITE_P(
    Table, Ma27AnalyseErrors,
    testing::Values(
        AnalyseError{"NegativeN", -5, 0, 100, 0, -1, -99,
                     "**** ERROR RETURN FROM MA27AD **** INFO(1)= -1"
                     "VALUE OF N OUT OF RANGE ... = -5"},
        AnalyseError{"NAboveLimit", 2139062144, 0, 100, 0, -1, -99,
                     "**** ERROR RETURN FROM MA27AD **** INFO(1)= -1"
                     "VALUE OF N OUT OF RANGE ... = 2139062144"},
        AnalyseError{"NegativeNz", 3, -1, 100, 0, -2, -99,
                     "**** ERROR RETURN FROM MA27AD **** INFO(1)=-2\n"
                     "VALUE OF NZ OUT OF RANGE .. = -1\n"},
        AnalyseError{"LiwAtMinDegreeBound", 4, 5, 2 * 5 + 3 * 4, 0, -3, 2 * 5 + 3 * 4 + 1,
                     "**** ERROR RETURN FROM MA27AD **** INFO(1)=-3\n"
                     "LIW TOO SMALL, MUST BE INCREASED FROM 22 TO AT LEAST 23)"},
        AnalyseError{"LiwAtGivenOrderBound", 4, 5, 5 + 3 * 4, 1, -3, 5 + 3 * 4 + 1,
                     "**** ERROR RETURN FROM MA27AD **** INFO(1)=-3\n"
                     "LIW TOO SMALL, MUST BE INCREASED FROM 17 TO AT LEAST 18)"},
        AnalyseError{"LiwOneAboveBound", 4, 5, 2 * 5 + 3 * 4 + 1, 0, 0, 0, ""}),
    [](const testing::TestParamInfo<AnalyseError> &p) { return p.param.name; });

TEST(Ma27Analyse, WorkspaceBoundUses64BitCounts) {
  // Twice 2^33 is 2^34, which would be 0 in 32 bits. The bound would then be 30, and a length of
  // 1000 would wrongly pass.
  const int64_t n = 10, nz = int64_t{1} << 33, liw = 1000, iflag = 0;
  int64_t icntl[30], info[20] = {}, nsteps = 0;
  double cntl[5], ops = 0.0;
  ma27Defaults(icntl, cntl);
  icntl[0] = 0;
  // The null arrays are allowed here because the length check returns before they are read.
  MA27AD(&n, &nz, nullptr, nullptr, nullptr, &liw, nullptr, nullptr, &nsteps, &iflag, icntl,
         cntl, info, &ops);
  EXPECT_EQ(info[0], -3);
  EXPECT_EQ(info[1], 2 * nz + 3 * n + 1);
}

TEST(Ma27Analyse, EntriesOutOfRangeAreIgnoredAndCounted) {
  zvtest::ContextFixture zc;
  const int64_t n = 30;
  CooMatrix a = ldlt_test::tridiagonalMatrix(n, 4);
  // Even k adds row 0, odd k adds column 31, so there are six of each kind after the regular
  // entries.
  for (int k = 0; k < 12; ++k) a.add(k % 2 == 0 ? 0 : 3, k % 2 == 0 ? 2 : n + 1, 1.0);
  const CooMatrix clean = ldlt_test::tridiagonalMatrix(n, 4);
  for (const int64_t iflag : {int64_t{0}, int64_t{1}}) {
    Ma27Run ref(zc.get());
    Ma27Run run(zc.get());
    for (Ma27Run *r : {&ref, &run}) {
      r->n = n;
      r->ikeep.assign(3 * n, 0);
      // The natural order is a starting value that matters for flag 1, where ikeep is input.
      std::iota(r->ikeep.begin(), r->ikeep.begin() + n, int64_t{1});
    }
    ref.analyse(clean, iflag);
    run.icntl[1] = 6;
    testing::internal::CaptureStdout();
    run.analyse(a, iflag);
    const std::string out = captured();
    EXPECT_EQ(run.info[0], 1);
    EXPECT_EQ(run.info[1], 12);
    EXPECT_EQ(countOf(out, "*** WARNING MESSAGE FROM SUBROUTINE MA27AD  *** INFO(1) = 1\n"), 1);
    // All 12 entries are counted in info[1], but only the first ten are listed.
    EXPECT_EQ(countOf(out, "IGNORED\n"), 10);
    // The first bad entry has number ne + 1 and row 0; the second, number ne + 2, is the one in
    // row 3 and column 31.
    EXPECT_NE(out.find(std::to_string(clean.ne() + 2) + "TH NON-ZERO (IN ROW 3 AND COLUMN 31) IGNORED\n"),
              std::string::npos);
    EXPECT_EQ(run.ikeep, ref.ikeep);
    EXPECT_EQ(run.info[2], ref.info[2]);
  }
}

TEST(Ma27Analyse, DiagnosticsAtLevelOneAreShort) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::tridiagonalMatrix(15, 5);
  Ma27Run run(zc.get());
  run.icntl[1] = 6;
  run.icntl[2] = 1;
  testing::internal::CaptureStdout();
  run.analyse(a);
  const std::string out = captured();
  // Searching backwards from position 0 can only match at the very start. NZ is 29: 15 diagonal
  // and 14 off-diagonal entries.
  EXPECT_EQ(out.rfind("\n\nENTERING MA27AD WITH N=15 NZ=29 LIW=", 0), 0u);
  const size_t entries = out.find("MATRIX NON-ZEROS\n");
  ASSERT_NE(entries, std::string::npos);
  const size_t leaving = out.find("\nLEAVING MA27AD WITH NSTEPS=");
  ASSERT_NE(leaving, std::string::npos);
  EXPECT_EQ(countOf(out.substr(entries, leaving - entries), "\n"), 1 + 8 + 1);
  const size_t keep = out.find("IKEEP(.,1)=", leaving);
  ASSERT_NE(keep, std::string::npos);
  const std::string line = out.substr(keep, out.find('\n', keep) - keep);
  // Printing all 15 positions would need at least 14 separators, so nine spaces show that the list
  // is cut short.
  EXPECT_EQ(countOf(line, " "), 9);
}

TEST(Ma27Controls, DefaultsAreStable) {
  // The arrays start uninitialised, so the comparison below relies on ma27Defaults setting all 30
  // integers and all 5 reals.
  int64_t icntl[30], again[30];
  double cntl[5], cntlAgain[5];
  EXPECT_EQ(ma27Defaults(icntl, cntl), 0);
  EXPECT_EQ(ma27Defaults(again, cntlAgain), 0);
  EXPECT_TRUE(std::equal(icntl, icntl + 30, again));
  EXPECT_TRUE(std::equal(cntl, cntl + 5, cntlAgain));
  EXPECT_EQ(icntl[3], 0x7F7F7F7F);
  EXPECT_EQ(icntl[18], 32689);
  for (int i = 25; i < 30; ++i) EXPECT_EQ(icntl[i], 0);
  EXPECT_EQ(cntl[0], 0.1);
  EXPECT_EQ(cntl[1], 1.0);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(cntl[i], 0.0);
}

}  // namespace

namespace {

// A given order that is not a permutation (repeated and out-of-range
// positions) is taken by rank of its values, ties by variable number.
TEST(Ma27Analyse, GivenOrderThatIsNoPermutationIsRanked) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::randomSparseMatrix(40, 4, 9);
  Ma27Run run(zc.get());
  run.n = a.n;
  run.ikeep.assign(3 * a.n, 0);
  // Variables 1, 8, 15 and so on share the value 1000 and rank last; the others share -2 to 2.
  // Variable 6 is the first with -2 and so ranks first.
  for (int64_t v = 0; v < a.n; ++v) run.ikeep[v] = v % 7 == 0 ? 1000 : (v % 5) - 2;
  run.analyse(a, 1);
  ASSERT_EQ(run.info[0], 0);
  expectValidAnalysis(run);
  run.factorise(a);
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 3));
  EXPECT_LE(ldlt_test::scaledResidual(a, run.solve(b), b), 1e-10);
}

}  // namespace
