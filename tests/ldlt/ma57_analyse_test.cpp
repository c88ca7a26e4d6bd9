#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

#include "ldlt/ma57_keep.h"
#include "ldlt/ma57_ordering.h"
#include "support/ldlt_harness.h"
#include "support/ma57_support.h"

using ldltfix::SparseSym;
using ma57test::analyse;
using ma57test::controls;
using ma57test::keepFault;

TEST(Ma57Controls, DefaultsMatchTheTable) {
  Ma57Controls c;
  for (auto &x : c.icntl) x = -99;
  for (auto &x : c.cntl) x = -99;
  EXPECT_EQ(ma57Defaults(c.cntl, c.icntl), 0);
  const double cntl[5] = {0.01, 1e-20, 0.5, 0.0, 0.0};
  const int64_t icntl[20] = {6, 6, 6, -1, 2, 5, 1, 0, 10, 0, 16, 16, 10, 100, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.cntl[i], cntl[i]) << i;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(c.icntl[i], icntl[i]) << i;
}

// Every ordering, on patterns with duplicates, missing diagonals, both
// triangles and dense rows, leaves a KEEP that matches the input.
TEST(Ma57Analyse, KeepIsConsistentForEveryOrdering) {
  std::vector<SparseSym> mats = {
      ldltfix::randomSymmetric(60, 3, 1, true, true), ldltfix::randomKkt(40, 15, 2),
      ldltfix::gridKkt(6, 2),                         ldltfix::gridKkt(3, 3),
      ldltfix::arrow(100),                            ldltfix::diagonal({1, -2, 3})};
  SparseSym both = ldltfix::randomSymmetric(30, 2, 3, true);
  for (int64_t k = 0, ne = both.ne(); k < ne; ++k)
    if (both.irn[k] != both.jcn[k]) both.add(both.jcn[k], both.irn[k], 0.5);
  mats.push_back(both);
  for (size_t m = 0; m < mats.size(); ++m) {
    for (int64_t ordering : {0, 1, 2, 3, 5, -1}) {
      for (int64_t nemin : {1, 16}) {
        SparseSym a = mats[m];
        std::vector<int64_t> given(a.n);
        for (int64_t i = 0; i < a.n; ++i) given[i] = a.n - i;  // reversed order
        auto an = analyse(a, controls(ordering, nemin), 0, ordering == 1 ? &given : nullptr);
        ASSERT_GE(an.info(1), 0) << m << " " << ordering;
        EXPECT_EQ(keepFault(a, an), "") << "matrix " << m << " ordering " << ordering;
        EXPECT_EQ(an.info(8), an.k(a.n + 1));
        EXPECT_EQ(an.info(36), ordering == 5 ? 2 : ordering);
        EXPECT_EQ(an.k(a.n + 3), 0);  // no interrupted factorisation
        EXPECT_GE(an.info(7), 1);
        EXPECT_GE(an.info(9), an.info(11));
      }
    }
  }
}

TEST(Ma57Analyse, DenseThresholdOfTheArrowMatrix) {
  // Row lengths of the order-100 arrow: one of 99, 99 of 1.
  double mu = (99.0 + 99.0) / 100.0;
  double sigma = std::sqrt(std::fabs((99.0 * 99.0 + 99.0) / 100.0 - mu * mu));
  EXPECT_NEAR(mu, 1.98, 1e-12);
  EXPECT_NEAR(sigma, 9.75, 0.01);
  EXPECT_EQ(ma57DenseThreshold(mu, sigma), 72);
  EXPECT_EQ(ma57DenseThreshold(1.6, 1.2), 0);  // the order-5 arrow: nothing dense
  EXPECT_EQ(ma57DenseThreshold(3.0, 0.0), 0);  // equal row counts
}

TEST(Ma57Analyse, ArrowHubIsTheFinalRootOnlyWithDenseRows) {
  const int64_t n = 100;
  Ma57KeepLayout lay{n, 0};
  for (int64_t ordering : {2, 0}) {
    SparseSym a = ldltfix::arrow(n);
    auto an = analyse(a, controls(ordering, 1));
    ASSERT_EQ(an.info(1), 0);
    lay.ne = a.ne();
    int64_t nsteps = an.k(lay.nstepsPos());
    EXPECT_EQ(an.k(lay.nodePos()), nsteps);
    int64_t rootChildren = an.k(lay.nstkPos() + nsteps - 1);
    if (ordering == 2) {
      EXPECT_EQ(an.k(1), n) << "hub is eliminated last";
      // Set aside as full: a root of its own under which every leaf hangs.
      EXPECT_EQ(nsteps, n);
      EXPECT_EQ(rootChildren, n - 1);
      EXPECT_EQ(an.info(7), 2);
    } else {
      // Ordered by degree: the leaf elements absorb one another in a chain.
      EXPECT_EQ(rootChildren, 1);
    }
    EXPECT_EQ(keepFault(a, an), "");
  }
}

// KKT patterns with dense rows: ordering 2 sets them aside, finds later that
// only they remain and re-examines them, and some rejoin the degree lists.
// The steps after the re-examination must keep every entry on its row's tree
// path, or the factors lose entries and solve another matrix.
TEST(Ma57Analyse, DenseRowsThatRejoinStayOnTheTree) {
  struct Pattern {
    int64_t nh, denseRows;
    uint64_t seed;
  };
  for (const Pattern &c : {Pattern{100, 1, 5}, Pattern{100, 1, 10}, Pattern{60, 2, 72}, Pattern{60, 3, 95}}) {
    SCOPED_TRACE(c.seed);
    SparseSym a = ldlt_test::kktMatrix(c.nh, c.nh / 2, 2, 1e-8, c.seed);
    std::mt19937_64 rng(c.seed * 7 + static_cast<uint64_t>(c.denseRows));
    for (int64_t d = 0; d < c.denseRows; ++d) {
      const int64_t v = 1 + static_cast<int64_t>(rng() % static_cast<uint64_t>(a.n));
      for (int64_t j = 1; j <= a.n; ++j)
        if (j != v && rng() % 100 < 40) a.add(v, j, 0.5);
    }
    SparseSym pattern = a;
    auto an = analyse(pattern, controls(2));
    ASSERT_GE(an.info(1), 0);  // 2: a dense row repeats an entry of the KKT pattern
    EXPECT_GE(an.info(13), 1) << "the set-aside rows are examined again";
    EXPECT_EQ(keepFault(a, an), "");
    ma57test::Context ctx;
    ma57test::Factors f = ma57test::factorise(a, an, ctx.zc);
    ASSERT_EQ(f.info(1), 0);
    const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, c.seed));
    std::vector<double> x = b;
    ASSERT_EQ(ma57test::solve(an, f, x, 1, 1, ctx.zc), 0);
    EXPECT_LE(ldlt_test::scaledResidual(a, x, b), 1e-12);
  }
}

TEST(Ma57Analyse, ErrorsAndWarnings) {
  SparseSym a = ldltfix::randomSymmetric(10, 2, 5, true);
  struct Case {
    const char *name;
    int64_t n, ne, lkeepDelta, ordering;
    int64_t info1, info2;
  };
  const int64_t ne = a.ne();
  const Case cases[] = {
      {"N < 1", 0, ne, 0, 2, -1, 0},
      {"NE < 0", 10, -1, 0, 2, -2, -1},
      {"LKEEP short, ordering 2", 10, ne, -1, 2, -15, ma57MinKeep(10, ne) - 1},
      {"LKEEP short, ordering 1", 10, ne, -1, 1, -15, ma57MinKeep(10, ne) - 1},
      {"LKEEP short, ordering 3", 10, ne, -1, 3, -15, ma57MinKeep(10, ne) - 1},
      {"nested dissection", 10, ne, 0, 4, -18, 0},
  };
  for (const Case &c : cases) {
    Ma57Controls ctl = controls(c.ordering);
    int64_t n = c.n, cne = c.ne;
    int64_t lkeep = ma57MinKeep(std::max<int64_t>(n, 1), std::max<int64_t>(cne, 0)) + c.lkeepDelta;
    std::vector<int64_t> keep(lkeep + 10, 0), iwork(60, 0);
    std::iota(keep.begin(), keep.begin() + 10, 1);
    Ma57Info inf;
    MA57AD(&n, &cne, a.irn.data(), a.jcn.data(), &lkeep, keep.data(), iwork.data(), ctl.icntl,
           inf.info, inf.rinfo);
    EXPECT_EQ(inf.info[0], c.info1) << c.name;
    EXPECT_EQ(inf.info[1], c.info2) << c.name;
  }
  // A repeated position in a given order: the index of its second occurrence.
  std::vector<int64_t> given = {1, 2, 3, 4, 5, 6, 7, 3, 9, 10};
  auto an = analyse(a, controls(1), 0, &given);
  EXPECT_EQ(an.info(1), -9);
  EXPECT_EQ(an.info(2), 8);
  given[7] = 11;
  EXPECT_EQ(analyse(a, controls(1), 0, &given).info(2), 8);
}

TEST(Ma57Analyse, OutOfRangeAndDuplicateWarnings) {
  SparseSym base = ldltfix::gridKkt(3, 2);  // order 12, no repeated entries
  SparseSym out = base;
  out.add(0, 3, 1.0);
  out.add(4, 13, 1.0);
  SparseSym dup = base;
  int64_t pairs = 0;
  for (int64_t k = 0, ne = base.ne(); k < ne; ++k)
    if (base.irn[k] != base.jcn[k]) dup.add(base.jcn[k], base.irn[k], 1.0), ++pairs;
  SparseSym both = dup;
  both.add(13, 13, 1.0);
  for (int64_t ordering : {0, 1, 2, 3}) {
    std::vector<int64_t> given(12);
    std::iota(given.begin(), given.end(), 1);
    const auto *g = ordering == 1 ? &given : nullptr;
    SparseSym a = out;
    auto an = analyse(a, controls(ordering), 0, g);
    EXPECT_EQ(an.info(1), 1) << ordering;
    EXPECT_EQ(an.info(ordering == 3 ? 2 : 3), 2) << ordering;
    Ma57KeepLayout lay{12, a.ne()};
    EXPECT_EQ(an.k(lay.mapPos() + a.ne() - 1), 0);
    if (ordering == 1) {
      EXPECT_EQ(a.irn[a.ne() - 2], 0);
      EXPECT_EQ(a.jcn[a.ne() - 2], 0);
    }
    EXPECT_EQ(keepFault(a, an), "");
    if (ordering == 3) continue;  // repeats are not counted by ordering 3
    a = dup;
    an = analyse(a, controls(ordering), 0, g);
    EXPECT_EQ(an.info(1), 2) << ordering;
    EXPECT_EQ(an.info(4), pairs) << ordering;
    a = both;
    EXPECT_EQ(analyse(a, controls(ordering), 0, g).info(1), 3) << ordering;
  }
}

TEST(Ma57Analyse, SmallPatterns) {
  // N = 1 without entries: one node, one slot for the absent diagonal.
  SparseSym one;
  one.n = 1;
  auto an = analyse(one, controls());
  EXPECT_EQ(an.info(1), 0);
  EXPECT_EQ(an.k(2), 1);  // NSTEPS
  EXPECT_EQ(an.k(3), 1);  // EXPNE
  EXPECT_EQ(an.k(1 + 43), 1);
  // A diagonal matrix: one node per variable, in increasing order.
  SparseSym d = ldltfix::diagonal({4, -1, 2, 3, -5});
  d.add(3, 3, 1.0);  // a repeated diagonal adds a slot
  an = analyse(d, controls(2, 16));
  EXPECT_EQ(an.info(8), 5);
  EXPECT_EQ(an.info(5), 5);
  EXPECT_EQ(an.rinfo(2), 5.0);
  EXPECT_EQ(an.k(5 + 2), 6);  // EXPNE
  // Roots are numbered from the largest variable down.
  for (int64_t v = 1; v <= 5; ++v) EXPECT_EQ(an.k(v), 6 - v);
  EXPECT_EQ(keepFault(d, an), "");
}
