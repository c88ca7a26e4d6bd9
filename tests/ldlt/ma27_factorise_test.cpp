/*
 * Checks the MA27 factorisation of symmetric sparse matrices through its pivots, rank, inertia,
 * INFO codes and printed text. Each test builds a coordinate matrix, runs analyse and then
 * factorise on an Ma27Run, and many go on to solve with the factors and bound the scaled residual.
 * Controls are changed on the run object between those steps, so where an assignment stands
 * decides which step sees it. Expected values come from small hand-worked tables or from a dense
 * oracle. Code indices are zero-based while the messages count from one, so INFO(15) is info[14].
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_controls.h"
#include "ma27_test_util.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;
using ma27_test::Ma27Run;

namespace {

// The matrix is held as a function so that registering the suite builds nothing; the test body
// creates it when it runs.
struct Family {
  std::string name;
  std::function<CooMatrix()> make;
  int64_t knownNegatives;  // -1: ask the dense oracle
};

class Ma27Inertia : public testing::TestWithParam<Family> {};

// The factors are a congruence of the matrix, so by Sylvester's law of inertia the negative
// eigenvalues of the pivot blocks, reported in INFO(15), must equal those of the matrix itself.
TEST_P(Ma27Inertia, CountsNegativeEigenvaluesAndSolvesAccurately) {
  zvtest::ContextFixture zc;
  const CooMatrix a = GetParam().make();
  Ma27Run run(zc.get());
  std::vector<double> b;
  const std::vector<double> x = ma27_test::solveWithRandomRhs(run, a, &b);
  ASSERT_EQ(run.info[0], 0);
  int64_t expected = GetParam().knownNegatives;
  if (expected < 0) {
    const ldlt_test::Inertia oracle = ldlt_test::denseInertia(a);
    // A zero eigenvalue would leave the system without a unique solution, so the oracle must
    // confirm that the matrix is nonsingular before its negative count is used.
    ASSERT_EQ(oracle.zero, 0);
    expected = oracle.negative;
  }
  EXPECT_EQ(run.info[14], expected);
  EXPECT_LE(ldlt_test::scaledResidual(a, x, b), 1e-10);
}

// The KKT rows expect as many negatives as the second argument of kktMatrix, for instance 1000 for
// KktLarge, which avoids running the dense oracle on them. The names become part of the googletest
// names, so they must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(
    Families, Ma27Inertia,
    testing::Values(
        Family{"Diagonal", [] { return ldlt_test::diagonalMatrix(40, 1); }, -1},
        Family{"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(200, 2); }, -1},
        Family{"ArrowHubFirst", [] { return ldlt_test::arrowMatrix(60, 1, 3); }, -1},
        Family{"ArrowHubLast", [] { return ldlt_test::arrowMatrix(60, 60, 4); }, -1},
        Family{"RandomSmall", [] { return ldlt_test::randomSparseMatrix(80, 4, 5); }, -1},
        Family{"RandomDense", [] { return ldlt_test::randomSparseMatrix(150, 40, 6); }, -1},
        Family{"RandomLarge", [] { return ldlt_test::randomSparseMatrix(1200, 5, 7); }, -1},
        Family{"KktRegularised", [] { return ldlt_test::kktMatrix(300, 120, 4, 1e-8, 8); }, 120},
        Family{"KktUnregularised", [] { return ldlt_test::kktMatrix(200, 200, 3, 0.0, 9); }, 200},
        Family{"KktLarge", [] { return ldlt_test::kktMatrix(2500, 1000, 5, 1e-6, 10); }, 1000}),
    [](const testing::TestParamInfo<Family> &p) { return p.param.name; });

}  // namespace

namespace {

// Ends a capture begun with CaptureStdout. The flush moves text still held in the stdio buffer
// into the capture before it is read.
std::string captured() {
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Indices count from 1, and an off-diagonal entry is given once for both triangles. The order is
// passed separately rather than taken from the entries, which lets a test include an index beyond
// n.
CooMatrix fromEntries(int64_t n, std::initializer_list<std::tuple<int, int, double>> entries) {
  CooMatrix a;
  a.n = n;
  for (const auto &[i, j, v] : entries) a.add(i, j, v);
  return a;
}

// The field iw1 is the expected first integer of the factors: the number of pivot blocks, negated
// when a 2x2 pivot was used. The fields ntwo and negatives are compared with INFO(14) and
// INFO(15).
struct SmallCase {
  std::string name;
  CooMatrix a;
  double u;
  int64_t iw1, ntwo, negatives;
};

class Ma27SmallFactors : public testing::TestWithParam<SmallCase> {};

TEST_P(Ma27SmallFactors, PivotsAndInertia) {
  zvtest::ContextFixture zc;
  const SmallCase &c = GetParam();
  Ma27Run run(zc.get());
  run.cntl[0] = c.u;
  std::vector<double> b;
  const std::vector<double> x = ma27_test::solveWithRandomRhs(run, c.a, &b);
  ASSERT_EQ(run.info[0], 0);
  EXPECT_EQ(run.iw()[0], c.iw1);
  EXPECT_EQ(run.info[13], c.ntwo);
  EXPECT_EQ(run.info[14], c.negatives);
  EXPECT_LE(ldlt_test::scaledResidual(c.a, x, b), 1e-14);
}

// The matrix with zero diagonal and off-diagonal 1 has eigenvalues 1 and -1 and no usable 1x1
// pivot, hence one 2x2 block, stored as -1, and one negative. The pair with diagonal -2 has
// eigenvalues -1 and -3, hence one block, no 2x2 pivot and two negatives.
INSTANTIATE_TEST_SUITE_P(
    Table, Ma27SmallFactors,
    testing::Values(
        SmallCase{"Diagonal", fromEntries(3, {{1, 1, 2.0}, {2, 2, -3.0}, {3, 3, 5.0}}), 0.1, 3, 0, 1},
        SmallCase{"ZeroDiagonalNeedsTwoByTwo", fromEntries(2, {{2, 1, 1.0}}), 0.1, -1, 1, 1},
        SmallCase{"NegativeDefinitePair",
                  fromEntries(2, {{1, 1, -2.0}, {2, 1, 1.0}, {2, 2, -2.0}}), 0.5, 1, 0, 2},
        SmallCase{"ThresholdAboveHalfIsClamped",
                  fromEntries(2, {{1, 1, -2.0}, {2, 1, 1.0}, {2, 2, -2.0}}), 0.7, 1, 0, 2}),
    [](const testing::TestParamInfo<SmallCase> &p) { return p.param.name; });

TEST(Ma27Factorise, ZeroRowAndColumnGivesRankDeficiency) {
  zvtest::ContextFixture zc;
  const int64_t k = 17;
  for (const CooMatrix &full : {ldlt_test::randomSparseMatrix(60, 4, 12),
                                ldlt_test::kktMatrix(40, 15, 3, 0.0, 13)}) {
    const CooMatrix a = ldlt_test::withoutRowColumn(full, k);
    Ma27Run run(zc.get());
    run.analyse(a);
    run.factorise(a);
    EXPECT_EQ(run.info[0], 3);
    // With code 3 INFO(2) holds the rank, here one less than the order because only variable k has
    // lost its row and column.
    EXPECT_EQ(run.info[1], a.n - 1);
    // The variable without a pivot keeps its right-hand side; the rest
    // solves the nonsingular part.
    std::vector<double> x0 = ldlt_test::randomVector(a.n, 5);
    x0[k - 1] = 0.0;
    std::vector<double> b = ldlt_test::multiply(a, x0);
    // Row k of the product is zero, so a nonzero value is planted there to show that the solve
    // passes it through unchanged.
    b[k - 1] = 0.25;
    const std::vector<double> x = run.solve(b);
    EXPECT_EQ(x[k - 1], 0.25);
    std::vector<double> xr = x;
    // No x can satisfy the empty row k with a nonzero right-hand side, so both sides are cleared
    // there and the residual measures the remaining equations only.
    xr[k - 1] = 0.0;
    b[k - 1] = 0.0;
    EXPECT_LE(ldlt_test::scaledResidual(a, xr, b), 1e-10);
  }
}

TEST(Ma27Factorise, DuplicatedConstraintRowsAreRankDeficient) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::kktWithDuplicatedRows(60, 20, 3, 3, 14);
  Ma27Run run(zc.get());
  run.cntl[2] = 1e-12;  // the dependent rows leave rounding-level pivots
  run.analyse(a);
  run.factorise(a);
  EXPECT_EQ(run.info[0], 3);
  // The three dependent rows each take one from the rank.
  EXPECT_EQ(run.info[1], a.n - 3);
}

// The threshold u is zero or negative here, which declares the matrix definite: with zero a sign
// change is only a warning, with a negative value it is an error. The meaning of info2 depends on
// info1: the number of sign changes for 2, the failing pivot stage for -5 and -6.
struct DefiniteCase {
  std::string name;
  std::vector<double> diagonal;
  double u;
  int64_t info1, info2;
  std::string message;
};

class Ma27Definite : public testing::TestWithParam<DefiniteCase> {};

// Diagonal matrices are pivoted from the last variable to the first.
TEST_P(Ma27Definite, SignChangesAndZeroPivots) {
  zvtest::ContextFixture zc;
  const DefiniteCase &c = GetParam();
  CooMatrix a;
  a.n = static_cast<int64_t>(c.diagonal.size());
  for (int64_t i = 1; i <= a.n; ++i) a.add(i, i, c.diagonal[i - 1]);
  Ma27Run run(zc.get());
  run.cntl[0] = c.u;
  run.analyse(a);
  // Printing is turned on after analyse and the capture spans factorise alone, because the text is
  // compared in full.
  run.icntl[0] = run.icntl[1] = 6;
  testing::internal::CaptureStdout();
  run.factorise(a);
  const std::string out = captured();
  EXPECT_EQ(run.info[0], c.info1);
  EXPECT_EQ(run.info[1], c.info2);
  EXPECT_EQ(out, c.message);
  // Code 2 is a warning, so the factors remain usable. With a right-hand side of ones a diagonal
  // system gives the reciprocals, here 1, -1 and 1.
  if (c.info1 == 2) {
    std::vector<double> b(a.n, 1.0);
    const std::vector<double> x = run.solve(b);
    for (int64_t i = 0; i < a.n; ++i) EXPECT_DOUBLE_EQ(x[i], 1.0 / c.diagonal[i]);
  }
}

const char *kSignWarning =
    "*** WARNING MESSAGE FROM SUBROUTINE MA27BD  *** INFO(1) = 2\n"
    "PIVOT %d HAS DIFFERENT SIGN FROM THE PREVIOUS ONE)\n";

// Builds the warning for one pivot, so that a run with several sign changes is expected as the
// joined texts.
std::string signWarning(int pivot) {
  char buf[200];
  std::snprintf(buf, sizeof buf, kSignWarning, pivot);
  return buf;
}

// Pivoting 1, -1, 1 from the end changes sign at pivots 2 and 3, so u = 0 warns twice and reports
// 2, while a negative u warns once and stops at pivot 2. In 0, 1, 1 the zero belongs to the first
// variable and is reached last, hence stage 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Ma27Definite,
    testing::Values(
        DefiniteCase{"SignChangesWarn", {1.0, -1.0, 1.0}, 0.0, 2, 2, signWarning(2) + signWarning(3)},
        DefiniteCase{"SignChangeFails", {1.0, -1.0, 1.0}, -0.1, -6, 2,
                     signWarning(2) + "**** ERROR return from ma27bd() **** INFO(1)=-6\n"
                                      "CHANGE IN SIGN OF PIVOT ENCOUNTERED WHEN FACTORING "
                                      "ALLEGEDLY DEFINITE MATRIX\n"},
        DefiniteCase{"NegativeThresholdIsClamped", {1.0, -1.0, 1.0}, -3.0, -6, 2,
                     signWarning(2) + "**** ERROR return from ma27bd() **** INFO(1)=-6\n"
                                      "CHANGE IN SIGN OF PIVOT ENCOUNTERED WHEN FACTORING "
                                      "ALLEGEDLY DEFINITE MATRIX\n"},
        DefiniteCase{"ZeroPivotAtThirdStage", {0.0, 1.0, 1.0}, 0.0, -5, 3,
                     "**** ERROR return from ma27bd() **** INFO(1)=-5\n"
                     "ZERO PIVOT AT STAGE 3 WHEN INPUT MATRIX DECLARED DEFINITE\n"},
        DefiniteCase{"Definite", {2.0, 3.0, 4.0}, 0.0, 0, 0, ""}),
    [](const testing::TestParamInfo<DefiniteCase> &p) { return p.param.name; });

// The first four numbers are added to valid arguments, so each row of the table disturbs one
// argument and leaves the others acceptable.
struct EntryError {
  std::string name;
  int64_t dn, dnz, dla, dliw, nsteps;  // changes to N, NZ, LA, LIW; NSTEPS (0 = analysed)
  int64_t info1, info2;                // info2 -99: unchanged
  std::string message;
};

class Ma27FactoriseErrors : public testing::TestWithParam<EntryError> {};

// A tridiagonal matrix of order 5 (NZ = 9) given the smallest accepted arrays.
TEST_P(Ma27FactoriseErrors, ReportsCodeDetailAndMessage) {
  zvtest::ContextFixture zc;
  const EntryError &e = GetParam();
  const CooMatrix a = ldlt_test::tridiagonalMatrix(5, 1);
  for (const bool loud : {true, false}) {
    Ma27Run run(zc.get());
    run.analyse(a);
    int64_t n = a.n + e.dn, nz = a.ne() + e.dnz;
    int64_t la = a.n + a.ne() + e.dla, liw = a.ne() + e.dliw;
    int64_t nsteps = e.nsteps != 0 ? e.nsteps : run.nsteps;
    // The real buffers are longer than any length passed in la and liw, so the shortages come from
    // the declared lengths alone.
    std::vector<double> values(100, 1.0);
    std::vector<int64_t> ints(100, 0);
    if (loud) run.icntl[0] = run.icntl[1] = 6;
    // The marker shows whether INFO(2) was written: rows that expect -99 require the call to leave
    // it alone.
    run.info[1] = -99;
    testing::internal::CaptureStdout();
    MA27BD(&n, &nz, a.irn.data(), a.jcn.data(), values.data(), &la, ints.data(), &liw,
           run.ikeep.data(), &nsteps, &run.maxfrt, run.iw1.data(), run.icntl, run.cntl,
           run.info, zc.get(), 0);
    const std::string out = captured();
    EXPECT_EQ(run.info[0], e.info1);
    EXPECT_EQ(run.info[1], e.info2);
    // The quiet pass must give the same codes with no output at all.
    EXPECT_EQ(out, loud ? e.message : "");
  }
}

// From n = 5 and nz = 9 the changes give n = 0, nz = 9 - 10 = -1, liw = 9 - 1 = 8 against 9
// needed, and la = 14 - 1 = 13 against 14 needed. Six steps are too many because there are only
// five variables.
INSTANTIATE_TEST_SUITE_P(
    Table, Ma27FactoriseErrors,
    testing::Values(
        EntryError{"NOutOfRange", -5, 0, 0, 0, 0, -1, -99,
                   "**** ERROR return from ma27bd() **** INFO(1)=-1\n"
                   "VALUE OF N OUT OF RANGE ... = 0\n"},
        EntryError{"NegativeNz", 0, -10, 0, 0, 0, -2, -99,
                   "**** ERROR return from ma27bd() **** INFO(1)=-2\n"
                   "VALUE OF NZ OUT OF RANGE .. = -1\n"},
        EntryError{"LiwBelowNz", 0, 0, 0, -1, 0, -3, 9,
                   "**** ERROR return from ma27bd() **** INFO(1)=-3\n"
                   "LIW TOO SMALL, MUST BE INCREASED FROM 8 TO AT LEAST 9\n"},
        EntryError{"LaBelowNPlusNz", 0, 0, -1, 0, 0, -4, 14,
                   "**** ERROR return from ma27bd() **** INFO(1)=-4\n"
                   "LA TOO SMALL, MUST BE INCREASED FROM 13 TO AT LEAST 14\n"},
        EntryError{"NoSteps", 0, 0, 0, 0, -1, -7, -99,
                   "**** ERROR return from ma27bd() **** INFO(1)=-7\nNSTEPS is out of range\n"},
        EntryError{"TooManySteps", 0, 0, 0, 0, 6, -7, -99,
                   "**** ERROR return from ma27bd() **** INFO(1)=-7\nNSTEPS is out of range\n"}),
    [](const testing::TestParamInfo<EntryError> &p) { return p.param.name; });

// Without diagonal entries the sorted rows need N more places than the input.
TEST(Ma27Factorise, SortingShortagesReportTheNeededLength) {
  zvtest::ContextFixture zc;
  CooMatrix a;
  a.n = 6;
  for (int64_t i = 2; i <= 6; ++i) a.add(i, i - 1, 1.0);
  // Five off-diagonal entries plus a diagonal place for each of six variables make 11.
  const int64_t ns = 6 + 5;
  for (const bool shortInts : {true, false}) {
    Ma27Run run(zc.get());
    run.analyse(a);
    // Both short lengths pass the entry checks and fail only in the sort: liw = 5 equals nz but 11
    // integers are needed, and la = 6 + 5 = 11 but 6 + 11 = 17 reals are needed.
    run.factorise(a, shortInts ? 100 : a.n + a.ne(), shortInts ? a.ne() : 100);
    EXPECT_EQ(run.info[0], shortInts ? -3 : -4);
    EXPECT_EQ(run.info[1], shortInts ? ns : a.n + ns);
  }
}

// Starting from arrays that only hold the sorted input, the factorisation
// grows the context's arrays and ends with the factors of a call with ample
// arrays; a caller whose arrays cannot be grown gets the shortage.
TEST(Ma27Factorise, GrowsTheContextArraysFromTheSmallestLengths) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::kktMatrix(300, 120, 4, 0.0, 21);
  int64_t diagonals = 0;
  for (int64_t e = 0; e < a.ne(); ++e) diagonals += a.irn[e] == a.jcn[e] ? 1 : 0;
  // Every variable gets one diagonal place whether or not the input holds its diagonal, so
  // diagonal entries already present are not counted twice.
  const int64_t ns = a.n + a.ne() - diagonals;
  Ma27Run ample(zc.get(), 1);
  std::vector<double> b;
  const std::vector<double> expected = ma27_test::solveWithRandomRhs(ample, a, &b);
  ASSERT_EQ(ample.info[0], 0);

  Ma27Run grown(zc.get(), 2);
  grown.analyse(a);
  grown.factorise(a, a.n + ns, ns);
  ASSERT_EQ(grown.info[0], 0);
  EXPECT_GT(grown.la(), a.n + ns);
  EXPECT_GT(grown.liw(), ns);
  EXPECT_GT(grown.icntl[28], 0);
  EXPECT_EQ(grown.icntl[29], 0);
  for (const int i : {8, 9, 13, 14}) EXPECT_EQ(grown.info[i], ample.info[i]) << "INFO(" << i + 1 << ")";
  // Exact equality is intended: moving to larger arrays must not change the arithmetic or the
  // pivot order.
  EXPECT_EQ(grown.solve(b), expected);

  Ma27Run fixed(zc.get(), 0);
  fixed.analyse(a);
  fixed.factorise(a, a.n + ns, ns);
  // Either array may run short first, so both codes are accepted, but the reported length must
  // exceed the one supplied.
  EXPECT_TRUE(fixed.info[0] == -3 || fixed.info[0] == -4);
  EXPECT_GT(fixed.info[1], fixed.info[0] == -3 ? ns : a.n + ns);
}

TEST(Ma27Factorise, OutOfMemoryWhileGrowingLeavesAnEmptyArray) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::kktMatrix(100, 40, 4, 0.0, 22);
  Ma27Run run(zc.get(), 3);
  run.analyse(a);
  run.factorise(a);
  ASSERT_EQ(run.info[0], 0);
  // Again with ample reals, integers for the sorted input only, and the
  // allocator failing at the first growth.
  std::copy(a.val.begin(), a.val.end(), run.a());
  int64_t la = run.la(), liw = a.n + a.ne();
  int64_t n = a.n, nz = a.ne();
  // Slot 2 belongs to system id 3, which is passed to MA27BD below. The array and its recorded
  // length have to be replaced together, since the factorisation relies on the length to know when
  // to grow.
  freeSizes(&zc->ma27IW[2]);
  allocSizes(zc.get(), &zc->ma27IW[2], static_cast<uint64_t>(liw));
  zc->ma27LIW[2] = liw;
  zc->ma27LA[2] = la;
  bool thrown = false;
  {
    // The forced failure is confined to this block, so allocations work normally again for the
    // checks after it.
    zvtest::ForcedAllocationFailure fail(0);
    try {
      MA27BD(&n, &nz, a.irn.data(), a.jcn.data(), run.a(), &zc->ma27LA[2], zc->ma27IW[2],
             &zc->ma27LIW[2], run.ikeep.data(), &run.nsteps, &run.maxfrt, run.iw1.data(),
             run.icntl, run.cntl, run.info, zc.get(), 3);
    } catch (const ZvFatalError &e) {
      thrown = e.code == -503;
    }
  }
  EXPECT_TRUE(thrown);
  // The pointer and the length must both be cleared, so that the context does not describe storage
  // it no longer has.
  EXPECT_EQ(zc->ma27IW[2], nullptr);
  EXPECT_EQ(zc->ma27LIW[2], 0);
  EXPECT_EQ(run.icntl[29], 0);
}

TEST(Ma27Factorise, OutOfRangeEntriesAreIgnoredAndRepeatedEntriesSummed) {
  zvtest::ContextFixture zc;
  // Entries (1,2) and (2,1) name the same symmetric position and add up to 1 + 2 = 3. Entry (4,1)
  // lies outside order 3 and is the sixth in the list, which is the position the warning names.
  const CooMatrix a = fromEntries(3, {{1, 1, 4.0}, {1, 2, 1.0}, {2, 1, 2.0}, {2, 2, 5.0},
                                      {3, 3, 1.0}, {4, 1, 7.0}});
  const CooMatrix summed = fromEntries(3, {{1, 1, 4.0}, {2, 1, 3.0}, {2, 2, 5.0}, {3, 3, 1.0}});
  Ma27Run run(zc.get());
  run.analyse(a);
  run.icntl[1] = 6;
  testing::internal::CaptureStdout();
  run.factorise(a);
  const std::string out = captured();
  EXPECT_EQ(run.info[0], 1);
  EXPECT_EQ(run.info[1], 1);
  EXPECT_EQ(out,
            "*** WARNING MESSAGE FROM SUBROUTINE MA27BD  *** INFO(1) = 1"
            "6TH NON-ZERO (IN ROW 4 AND COLUMN 1) IGNORED\n");
  const std::vector<double> b = {1.0, 2.0, 3.0};
  const std::vector<double> x = run.solve(b);
  EXPECT_LE(ldlt_test::scaledResidual(summed, x, b), 1e-15);

  // A singular result overwrites the warning.
  const CooMatrix singular = fromEntries(3, {{1, 1, 4.0}, {2, 2, 5.0}, {4, 1, 7.0}});
  Ma27Run sing(zc.get());
  sing.analyse(singular);
  sing.factorise(singular);
  EXPECT_EQ(sing.info[0], 3);
  EXPECT_EQ(sing.info[1], 2);
}

}  // namespace

namespace {

// IKEEP that no analyse could have produced is refused before it is used.
TEST(Ma27Factorise, InconsistentAnalyseDataIsRefused) {
  zvtest::ContextFixture zc;
  const CooMatrix a = ldlt_test::tridiagonalMatrix(8, 3);
  // IKEEP holds three runs of n values: the pivot order, the eliminations per step and the blocks
  // assembled per step. The second variant raises the eliminations to 9 for 8 variables, and the
  // third asks step one for a block when none has been stacked yet.
  for (int variant = 0; variant < 3; ++variant) {
    Ma27Run run(zc.get());
    run.analyse(a);
    if (variant == 0) run.ikeep[1] = run.ikeep[0];  // not a permutation
    if (variant == 1) run.ikeep[a.n] += 1;  // eliminations exceed N
    if (variant == 2) run.ikeep[2 * a.n] = 1;  // first step assembles a block
    run.factorise(a);
    EXPECT_EQ(run.info[0], -7) << variant;
  }
}

}  // namespace

namespace {

TEST(Ma27Factorise, DiagnosticsShowTheFirstBlockAtLevelOne) {
  zvtest::ContextFixture zc;
  // The last variable is pivoted first, so block 1 shows column 3 and the stored inverse 1/8 =
  // 0.125. Three 1x1 blocks take 3 reals and 1 + 3 * 2 = 7 integers: the block count, then a
  // header and an index for each.
  const CooMatrix a = fromEntries(3, {{1, 1, 2.0}, {2, 2, -4.0}, {3, 3, 8.0}});
  Ma27Run run(zc.get());
  run.analyse(a);
  run.icntl[1] = 6;
  run.icntl[2] = 1;
  testing::internal::CaptureStdout();
  run.factorise(a);
  const std::string out = captured();
  EXPECT_EQ(out.rfind("\n\n Entering ma27bd() n=3 nz=3 la=", 0), 0u);
  EXPECT_NE(out.find("matrix non-zeros\n2.000000e+00 1 1\n"), std::string::npos);
  EXPECT_NE(out.find("ikeep(.,1) 3 2 1\nikeep(.,2) 1 1 1\nikeep(.,3) 0 0 0\n"), std::string::npos);
  EXPECT_NE(out.find("\n LEAVING MA27BD WITH MAXFRT=1 INFO(1)=0 NRLBDU=3 NIRBDU=7 NCMPBR=0 "
                     "NCMPBI=0 NTWO=0 IERROR=0\n"
                     "BLOCK PIVOT = 1 NROWS = 1 NCOLS = 1\nCOLUMN INDICES\n 3\n"
                     "REAL ENTRIES .. EACH ROW STARTS ON A NEW LINE\n1.250000e-01 \n"),
            std::string::npos);
  EXPECT_EQ(out.find("BLOCK PIVOT = 2"), std::string::npos);
}

}  // namespace

namespace {

// Seeded sweep over pattern families and controls (threshold, amalgamation,
// given order, arrays that must grow, four system ids): the rank and inertia
// agree with the dense oracle and nonsingular systems are solved accurately.
TEST(Ma27Factorise, SweepOfPatternsAndControlsAgreesWithTheOracle) {
  zvtest::ContextFixture zc;
  const double thresholds[] = {0.1, 0.5, 0.01, 1e-8};
  // The seed fixes the family, the controls and the order, and it labels the failures, so a
  // failing case can be rerun alone. The remainder modulo 4 selects both the family and the system
  // id, giving 20 seeds to each pairing.
  for (uint64_t seed = 1; seed <= 80; ++seed) {
    std::mt19937_64 rng(seed);
    CooMatrix a;
    switch (seed % 4) {
      case 0: a = ldlt_test::randomSparseMatrix(20 + rng() % 150, 1 + rng() % 10, seed); break;
      case 1: a = ldlt_test::kktMatrix(60 + rng() % 100, 1 + rng() % 60, 1 + rng() % 5,
                                       rng() % 2 ? 0.0 : 1e-6, seed); break;
      case 2: a = ldlt_test::kktWithDuplicatedRows(30 + rng() % 50, 10, 1 + rng() % 3, 3, seed); break;
      default: a = ldlt_test::withoutRowColumn(ldlt_test::randomSparseMatrix(40 + rng() % 60, 3, seed), 5);
    }
    Ma27Run run(zc.get(), static_cast<int32_t>(1 + seed % 4));
    run.cntl[0] = thresholds[rng() % 4];
    run.cntl[2] = 1e-12;
    run.icntl[4] = 1 + static_cast<int64_t>(rng() % 5);
    const int64_t iflag = rng() % 3 == 0 ? 1 : 0;
    if (iflag == 1) {
      // A given order has to be in the first n places of IKEEP before analyse runs, so the run's
      // order and array are set up here by hand.
      run.n = a.n;
      run.ikeep.assign(3 * a.n, 0);
      const std::vector<int64_t> order = ldlt_test::randomPermutation(a.n, seed);
      std::copy(order.begin(), order.end(), run.ikeep.begin());
    }
    run.analyse(a, iflag);
    ASSERT_EQ(run.info[0], 0) << seed;
    if (rng() % 2 == 0) {
      run.factorise(a);
    } else {
      run.factorise(a, 2 * a.n + a.ne(), a.n + a.ne());  // room for the input only: grows
    }
    // Code 3 is a valid outcome for the deliberately singular families, so only negative codes
    // stop the sweep.
    ASSERT_GE(run.info[0], 0) << seed;
    const ldlt_test::Inertia oracle = ldlt_test::denseInertia(a, 1e-9);
    // INFO(2) is read as the rank only with code 3; otherwise the factorisation claims full rank
    // n.
    EXPECT_EQ(run.info[0] == 3 ? run.info[1] : a.n, a.n - oracle.zero) << seed;
    if (oracle.zero != 0) continue;
    EXPECT_EQ(run.info[14], oracle.negative) << seed;
    const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, seed));
    // A threshold of 1e-8 accepts very small pivots and so allows more growth in the factors,
    // hence the looser bound for it.
    EXPECT_LE(ldlt_test::scaledResidual(a, run.solve(b), b), run.cntl[0] < 1e-3 ? 1e-8 : 1e-11)
        << seed;
  }
}

}  // namespace
