// CG preconditioner on small barrier problems: with cg_pmem >= n the factor
// is complete and the apply step must equal the dense projection; the
// projected vector lies in the null space of the whole barrier Jacobian.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linsys/cg_precond.h"
#include "linsys_fixtures.h"
#include "support/test_support.h"

namespace {

using linsys_test::BarrierProblem;
using linsys_test::BarrierSpec;

// Builds the same input on each run, with entries that differ in size and sign: entry 0 is about
// 0.955 and entry 2 about -0.129. An n of 0 gives an empty vector.
std::vector<double> residualVector(int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = std::cos(0.7 * i + 0.3);
  return v;
}

}  // namespace

TEST(CgPreconditioner, MatchesDenseProjection) {
  struct Case {
    const char *name;
    BarrierSpec spec;
    bool densePart;
  };
  BarrierSpec plain = linsys_test::smallBarrierSpec();
  BarrierSpec penalised = plain;
  penalised.penalise = true;
  penalised.preN = 4;
  // Together with preN = 4 this reads as a symmetric 4 by 4 block. Its diagonal 4, 3, 2, 5 exceeds
  // the off-diagonal row sums 1, 1.5, 0.5, 0, so the block is positive definite.
  penalised.hess = {4, 1, 0, 0, 1, 3, 0.5, 0, 0, 0.5, 2, 0, 0, 0, 0, 5};
  penalised.fixedVars = {3};
  BarrierSpec noEquality = plain;
  noEquality.eqRows.clear();
  BarrierSpec noInequality = plain;
  noInequality.ineqRows.clear();
  noInequality.bounds.clear();
  BarrierSpec twoEqualities = plain;
  twoEqualities.eqRows.push_back({{1, 1.0}, {2, 1.0}});
  const Case cases[] = {
      {"equality, inequality and bound rows", plain, true},
      {"every constraint penalised and a fixed variable", penalised, true},
      {"no equality rows", noEquality, false},
      {"no inequality rows", noInequality, true},
      {"two equality rows", twoEqualities, true},
  };
  zvtest::ContextFixture zc;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const BarrierProblem bp = linsys_test::buildBarrierProblem(c.spec);
    CgPrecond p{};
    // Passing numVars asks for the complete factor. With a smaller limit, the comparison to 1e-12
    // below would have no ground to hold. A failing ASSERT here ends the whole test, so later
    // cases would not run.
    ASSERT_EQ(0, cgPreconditionerSetup(zc.get(), &p, bp.input, bp.numVars));
    EXPECT_EQ(bp.numSlackRows, p.numSlackRows);
    ASSERT_EQ(0, cgPreconditionerFactor(zc.get(), &p, bp.input));
    EXPECT_EQ(0.0, p.shift);
    EXPECT_EQ(c.densePart, p.denseM != nullptr);

    const std::vector<double> v = residualVector(bp.numPrimal);
    // The fill value 7.0 makes an entry that the apply step leaves unwritten show up as a
    // mismatch.
    std::vector<double> g(bp.numPrimal, 7.0);
    ASSERT_EQ(0, cgPrecondApply(zc.get(), &p, v.data(), g.data()));
    const std::vector<double> want = bp.expectedProjection(v);
    for (int i = 0; i < bp.numPrimal; ++i) EXPECT_NEAR(want[i], g[i], 1e-12) << i;

    // A g = 0 for every barrier row.
    const std::vector<double> a = bp.denseJacobian();
    // This check does not rely on expectedProjection: it multiplies the row-major Jacobian, entry
    // (r, j) at r * numPrimal + j, by g directly.
    for (int r = 0; r < bp.numDual; ++r) {
      double ag = 0.0;
      for (int j = 0; j < bp.numPrimal; ++j) ag += a[r * bp.numPrimal + j] * g[j];
      EXPECT_NEAR(0.0, ag, 1e-12) << "row " << r;
    }
    cgPrecondFree(&p);
  }
}

// A new factorisation follows new slacks and multipliers.
TEST(CgPreconditioner, RefactorsAtNewValues) {
  zvtest::ContextFixture zc;
  BarrierProblem bp = linsys_test::buildBarrierProblem(linsys_test::smallBarrierSpec());
  CgPrecond p{};
  ASSERT_EQ(0, cgPreconditionerSetup(zc.get(), &p, bp.input, 0));
  ASSERT_EQ(0, cgPreconditionerFactor(zc.get(), &p, bp.input));
  for (int t = 0; t < bp.numSlackRows; ++t) {
    // The factor differs by row, 3 for t = 0 and 4 for t = 1, so the new barrier terms are not
    // just a common multiple of the old ones.
    bp.x[bp.slackPos[t]] *= 3.0 + t;
    bp.lambda[bp.slackRow[t]] *= 0.5;
  }
  // Columns from numVars on belong to the slacks and hold the negated slack value. They must be
  // rewritten after x changes, or the Jacobian would disagree with the slacks.
  for (size_t e = 0; e < bp.jacValues.size(); ++e)
    if (bp.jacCol[e] >= bp.numVars) bp.jacValues[e] = -bp.x[bp.jacCol[e]];
  // No second set-up is made: the structure in p is reused and only the numbers are new.
  ASSERT_EQ(0, cgPreconditionerFactor(zc.get(), &p, bp.input));
  const std::vector<double> v = residualVector(bp.numPrimal);
  std::vector<double> g(bp.numPrimal);
  ASSERT_EQ(0, cgPrecondApply(zc.get(), &p, v.data(), g.data()));
  const std::vector<double> want = bp.expectedProjection(v);
  for (int i = 0; i < bp.numPrimal; ++i) EXPECT_NEAR(want[i], g[i], 1e-12) << i;
  cgPrecondFree(&p);
}

// Entries outside the layout are refused by the set-up.
TEST(CgPreconditioner, RejectsEntriesOutsideTheLayout) {
  zvtest::ContextFixture zc;
  BarrierProblem bp = linsys_test::buildBarrierProblem(linsys_test::smallBarrierSpec());
  CgPrecond p{};
  bp.jacRow[0] = bp.numDual;
  EXPECT_LT(cgPreconditionerSetup(zc.get(), &p, bp.input, 2), 0);
  // The valid row index is put back first, so the second refusal can only come from the Hessian
  // column, which is one past the last variable.
  bp.jacRow[0] = 0;
  bp.hessCol[0] = bp.numVars;
  EXPECT_LT(cgPreconditionerSetup(zc.get(), &p, bp.input, 2), 0);
  cgPrecondFree(&p);
}
