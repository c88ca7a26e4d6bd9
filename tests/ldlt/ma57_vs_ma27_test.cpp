// MA57 and MA27 on the same matrices: the same inertia and rank, and the
// same solution of nonsingular systems.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/ldlt_harness.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_ordering.h"
#include "ldlt/ma57_ordering.h"
#include "ma27_test_util.h"
#include "support/ma57_support.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;

namespace {

// The matrix is built by a function, so registering the suite costs nothing and construction
// happens inside the running test. `singular` selects the zero-pivot tolerance and the expected
// return codes, and must match what `make` builds.
struct Family {
  std::string name;
  std::function<CooMatrix()> make;
  bool singular;
};

class Ma57AgreesWithMa27 : public testing::TestWithParam<Family> {};

TEST_P(Ma57AgreesWithMa27, InertiaRankAndSolution) {
  const CooMatrix a = GetParam().make();
  const bool singular = GetParam().singular;
  // Forming b as a times a vector keeps the system consistent even when a is singular.
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 41));
  // Dependent rows leave rounding-level pivots: both codes take them as zero.
  const double zeroPivot = singular ? 1e-12 : 0.0;

  zvtest::ContextFixture zc;
  ma27_test::Ma27Run ma27(zc.get());
  // The same tolerance is CNTL(3) in MA27 and CNTL(2) in MA57. Both must get it, or the two codes
  // could count different ranks.
  if (singular) ma27.cntl[2] = zeroPivot;
  ma27.analyse(a);
  ma27.factorise(a);
  // Rank deficiency is INFO(1) = 3 in MA27 and 4 in MA57. MA27 then gives the rank in INFO(2);
  // otherwise the rank is taken as n.
  ASSERT_EQ(ma27.info[0], singular ? 3 : 0);
  const int64_t rank27 = ma27.info[0] == 3 ? ma27.info[1] : a.n;
  const std::vector<double> x27 = ma27.solve(b);

  ma57test::Context ctx;
  for (int64_t scaling : {0, 1}) {
    Ma57Controls ctl = ma57test::controls(2);
    ctl.icntl[14] = scaling;
    if (singular) ctl.cntl[1] = zeroPivot;
    CooMatrix pattern = a;
    ma57test::Analysis an = ma57test::analyse(pattern, ctl);
    ASSERT_GE(an.info(1), 0);
    // Four times the lengths suggested by the analysis, since delayed pivots can make the factors
    // larger than forecast.
    ma57test::Factors f = ma57test::factorise(a, an, ctx.zc, 4 * an.info(11), 4 * an.info(12));
    ASSERT_EQ(f.info(1), singular ? 4 : 0) << "scaling " << scaling;
    // Symmetric scaling is a congruence and keeps the signs of the eigenvalues, so one MA27 run
    // serves as reference for both settings.
    EXPECT_EQ(f.info(24), ma27.info[14]) << "scaling " << scaling;
    EXPECT_EQ(f.info(25), rank27) << "scaling " << scaling;
    // A singular system has no unique solution, so the two codes may rightly differ.
    if (singular) continue;
    std::vector<double> x57 = b;
    ASSERT_EQ(ma57test::solve(an, f, x57, 1, 1, ctx.zc), 0);
    double diff = 0.0, size = 0.0;
    for (int64_t i = 0; i < a.n; ++i) {
      diff = std::max(diff, std::fabs(x57[i] - x27[i]));
      size = std::max(size, std::fabs(x27[i]));
    }
    // The largest difference is measured against the largest component: with size 100 the bound is
    // 1e-7, also for components that are themselves tiny.
    EXPECT_LE(diff, 1e-9 * size) << "scaling " << scaling;
  }
}

// The last argument turns the family name into part of the test name, so names must be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(
    Families, Ma57AgreesWithMa27,
    testing::Values(
        Family{"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(300, 2); }, false},
        Family{"Arrow", [] { return ldlt_test::arrowMatrix(80, 40, 3); }, false},
        Family{"RandomSmall", [] { return ldlt_test::randomSparseMatrix(80, 4, 5); }, false},
        Family{"RandomDense", [] { return ldlt_test::randomSparseMatrix(150, 40, 6); }, false},
        Family{"RandomLarge", [] { return ldlt_test::randomSparseMatrix(1500, 5, 7); }, false},
        Family{"KktRegularised", [] { return ldlt_test::kktMatrix(300, 120, 4, 1e-8, 8); }, false},
        Family{"KktUnregularised", [] { return ldlt_test::kktMatrix(200, 200, 3, 0.0, 9); }, false},
        Family{"KktLarge", [] { return ldlt_test::kktMatrix(1500, 600, 5, 1e-6, 10); }, false},
        Family{"KktDependentRows",
               [] { return ldlt_test::kktWithDuplicatedRows(60, 20, 3, 3, 14); }, true},
        Family{"RandomZeroRow",
               [] {
                 return ldlt_test::withoutRowColumn(ldlt_test::randomSparseMatrix(60, 4, 12), 17);
               },
               true}),
    [](const testing::TestParamInfo<Family> &p) { return p.param.name; });

// The tree vectors (link, size) of a minimum-degree ordering; every
// absorbed variable points straight at its principal variable.
struct OrderingTree {
  // A negative link holds the one-based index of the variable above, and 0 ends the chain. A size
  // of 0 marks an absorbed variable.
  std::vector<int64_t> link, size;
  int64_t compressions = 0;
};

// Absorption can leave chains, and their depth would make equal trees compare unequal. With link
// {-2, -3, 0} and size {0, 0, 3}, variable 1 goes through 2 to 3 and its link becomes -3. Links of
// principal variables are left alone, as are chains that end in 0.
void redirectToPrincipal(OrderingTree &t) {
  for (size_t i = 0; i < t.link.size(); ++i) {
    if (t.size[i] != 0) continue;
    int64_t j = -t.link[i];
    while (j > 0 && t.size[j - 1] == 0) j = -t.link[j - 1];
    if (j > 0) t.link[i] = -j;
  }
}

// MA27's minimum-degree path with its defaults (dense ratio 1) in a store of
// `capacity` words.
OrderingTree ma27Ordering(const CooMatrix &a, int64_t capacity) {
  const int64_t n = a.n;
  int64_t icntl[30];
  double cntl[5];
  ma27Defaults(icntl, cntl);
  icntl[1] = 0;
  int64_t info[20] = {};
  std::vector<int64_t> iw(capacity), count(n), fill(n), flag(n), next(n), prev(n), head(n), degree(n);
  OrderingTree t{std::vector<int64_t>(n), std::vector<int64_t>(n)};
  // The store refers to t.link, so the list pointers made by the build step and the links left by
  // the ordering both go straight into the result. The build must come first, because the ordering
  // consumes its lists.
  ma27::ListStore store{iw.data(), capacity, 0, {t.link.data()}, n};
  ma27::ma27BuildAdjacency(n, a.ne(), a.irn.data(), a.jcn.data(), store, {count.data()}, {fill.data()},
                           {flag.data()}, icntl, info);
  ma27::ma27MinDegree(store, {t.size.data()},
                      ma27::MinDegreeWork{{flag.data()}, {next.data()}, {prev.data()}, {head.data()}, {degree.data()}},
                      icntl, cntl);
  t.compressions = store.compressions;
  redirectToPrincipal(t);
  return t;
}

// MA57's ordering 3 with ICNTL(14) = 100 (dense ratio 1).
OrderingTree ma57Ordering3(const CooMatrix &a, int64_t capacity) {
  const int64_t n = a.n;
  // One work array serves as four vectors of length n: for n = 10 the views below start at 1, 11,
  // 21 and 31.
  std::vector<int64_t> iw(capacity), count(n), fill(n), flag(n), work(4 * n), info(40, 0);
  OrderingTree t{std::vector<int64_t>(n), std::vector<int64_t>(n)};
  const I64View w = oneBased(work.data());
  // Set by the build step as the first free position in iw and handed on to the ordering, so the
  // order of the two calls matters.
  int64_t iwfr = 0;
  ma57BuildGraphForMinDegree(n, a.ne(), a.irn.data(), a.jcn.data(), oneBased(iw.data()), capacity,
                             oneBased(t.link.data()), oneBased(count.data()), oneBased(fill.data()),
                             oneBased(flag.data()), &iwfr, oneBased(info.data()));
  const Ma57MinDegreeWork md{oneBased(flag.data()), w, w.from(n + 1), w.from(2 * n + 1), w.from(3 * n + 1)};
  t.compressions = ma57MinDegree(n, oneBased(iw.data()), capacity, oneBased(t.link.data()), iwfr,
                                 oneBased(t.size.data()), md, 1.0);
  redirectToPrincipal(t);
  return t;
}

// Ordering 3 of MA57 is the minimum degree of MA27: on the same pattern both
// give the same tree vectors (with or without compressions of a tight
// store), and MA57 factorisations in that order solve the system.
TEST(Ma57Ordering3, IsTheMa27MinimumDegree) {
  const std::vector<Family> patterns = {
      {"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(40, 2); }, false},
      {"Arrow", [] { return ldlt_test::arrowMatrix(30, 10, 3); }, false},
      {"RandomSmall", [] { return ldlt_test::randomSparseMatrix(80, 4, 5); }, false},
      {"RandomDense", [] { return ldlt_test::randomSparseMatrix(60, 20, 6); }, false},
      {"Kkt", [] { return ldlt_test::kktMatrix(60, 25, 3, 1e-8, 8); }, false},
  };
  for (const Family &p : patterns) {
    SCOPED_TRACE(p.name);
    const CooMatrix a = p.make();
    // A roomy store and one half its size: with ne = 100 and n = 40 these are 560 and 280 words.
    for (const int64_t capacity : {4 * a.ne() + 4 * a.n, 2 * a.ne() + 2 * a.n}) {
      SCOPED_TRACE(capacity);
      const OrderingTree t27 = ma27Ordering(a, capacity), t57 = ma57Ordering3(a, capacity);
      EXPECT_EQ(t57.link, t27.link);
      EXPECT_EQ(t57.size, t27.size);
      // Equal counts show that both codes ran out of space equally often, a stricter check than
      // the equal trees alone.
      EXPECT_EQ(t57.compressions, t27.compressions);
    }

    CooMatrix pattern = a;
    // The argument 3 selects ordering 3, so the full solver now runs in the order compared above.
    ma57test::Analysis an = ma57test::analyse(pattern, ma57test::controls(3));
    ASSERT_EQ(an.info(1), 0);
    EXPECT_EQ(ma57test::keepFault(a, an), "");
    const std::vector<double> x0 = ldlt_test::randomVector(a.n, 41);
    // The right-hand side comes from a known x0 and solve overwrites it, so x can be compared with
    // x0 directly.
    std::vector<double> x = ldlt_test::multiply(a, x0);
    ma57test::Context ctx;
    ma57test::Factors f = ma57test::factorise(a, an, ctx.zc, 4 * an.info(11), 4 * an.info(12));
    ASSERT_EQ(f.info(1), 0);
    ASSERT_EQ(ma57test::solve(an, f, x, 1, 1, ctx.zc), 0);
    for (int64_t i = 0; i < a.n; ++i) EXPECT_NEAR(x[i], x0[i], 1e-8 * (1 + std::fabs(x0[i]))) << i;
  }
}

}  // namespace
