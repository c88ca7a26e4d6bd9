// The integer-feasibility search, one iteration per call, on the callback
// MIQP and the callback knapsack: a nearly feasible rounded point goes
// straight to the fixed-integer solve, the pump measures its distance to the
// target, the complementarity form is refused without pure binaries, and a
// refused search stays finished.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../classic_fixtures.h"
#include "heuristic_fixture.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-6;
constexpr int kMaxCalls = 20;

class SearchTest : public HeuristicTest {
 protected:
  void options(int feaspump, int mpec, int terminate = 1) {
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_HEUR_FEASPUMP, feaspump), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_HEUR_MPEC, mpec), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_HEUR_TERMINATE, terminate), 0);
  }
  // The search from the relaxation point p until it finds a point or gives up.
  int searchFrom(const std::vector<double> &p) {
    makeSearch();
    std::copy(p.begin(), p.end(), x.begin());
    int rc = kHeurSearchNothing;
    for (int k = 0; k < kMaxCalls && rc == kHeurSearchNothing; ++k) rc = searchOnce();
    return rc;
  }
};

TEST_F(SearchTest, NearlyFeasibleRoundedPointGoesStraightToTheFixedIntegerSolve) {
  zvtest::buildCallbackMiqp(zc.get());
  options(1, 0);
  start();
  DebugFile debug;
  makeSearch();
  heur->nDebug = 1;
  heur->fDebug = debug.get();
  x[0] = 2.05;
  x[1] = 0.95;
  EXPECT_EQ(searchOnce(), kHeurSearchFound);
  EXPECT_EQ(x[0], 2.0);
  EXPECT_EQ(x[1], 1.0);
  EXPECT_NEAR(obj, 0.25, kTol);
  EXPECT_NEAR(c[0], 3.0, kTol);
  EXPECT_EQ(solver->nNumSolves, 1);  // the fixed-integer solve only
  EXPECT_TRUE(logHas("Zorvan searching for integer feasible point using heuristic\n")) << log;
  EXPECT_TRUE(logHas("*  iter =      1: Iinf =      0, FeasError = ")) << log;
  EXPECT_TRUE(logHas("Zorvan found integer feasible point in 1 heuristic iteration\n")) << log;
  EXPECT_NE(debug.text().find("Rounding heuristic solution computed a point where\n  f(x) = "), std::string::npos);
  // Finished: nothing more.
  EXPECT_EQ(searchOnce(), kHeurSearchNothing);
  EXPECT_EQ(solver->nNumSolves, 1);
}

// The rounded point (3, 1) violates x + y <= 3 by one unit; the pump pulls
// the point to distance 1 from it, which the log reports (as written the
// distance read 0 and the unmoved point counted as reached).
TEST_F(SearchTest, PumpIterationReportsTheDistanceToItsTarget) {
  zvtest::buildCallbackMiqp(zc.get());
  options(1, 0);
  start();
  makeSearch();
  x[0] = 2.6;
  x[1] = 0.6;
  EXPECT_EQ(searchOnce(), kHeurSearchNothing);
  EXPECT_TRUE(logHas(", FeasError =   1.000e+00\n")) << log;
  EXPECT_LE(heur->pX[0] + heur->pX[1], 3.0 + kTol);
  EXPECT_EQ(solver->nNumSolves, 1);
  // Later iterations reach an integer feasible point.
  int rc = kHeurSearchNothing;
  for (int k = 0; k < kMaxCalls && rc == kHeurSearchNothing; ++k) rc = searchOnce();
  ASSERT_EQ(rc, kHeurSearchFound) << log;
  EXPECT_EQ(x[0], std::round(x[0]));
  EXPECT_EQ(x[1], std::round(x[1]));
  EXPECT_LE(x[0] + x[1], 3.0 + kTol);
  EXPECT_NEAR(obj, x[0] * x[0] - 4.8 * x[0] + x[1] * x[1] - 2.6 * x[1] + 7.45, kTol);
}

// The knapsack's relaxation (1, 2/3, 1) rounds to (1, 1, 1), which violates
// its row, so every case reaches the choice of the subproblem.
TEST_F(SearchTest, ComplementarityFormNeedsPureBinaries) {
  zvtest::buildCallbackKnapsack(zc.get());
  start();
  struct Case {
    int feaspump, mpec, numInt, numBin;
  };
  const Case cases[] = {{0, 1, 1, 3}, {0, 1, 0, 0}, {0, 0, 0, 3}};
  for (const Case &k : cases) {
    options(k.feaspump, k.mpec);
    HEURfree(heur, 0);
    makeSearch();
    heur->nNumIntVars = k.numInt;
    heur->nNumBinVars = k.numBin;
    x = {1.0, 2.0 / 3.0, 1.0};
    EXPECT_EQ(searchOnce(), kHeurSearchFailed) << k.numInt << " " << k.numBin;
    EXPECT_EQ(searchOnce(), kHeurSearchNothing);
  }
}

TEST_F(SearchTest, ComplementarityFormFindsABinaryPointOfTheKnapsack) {
  zvtest::buildCallbackKnapsack(zc.get());
  options(0, 1);
  start();
  ASSERT_EQ(searchFrom({1.0, 2.0 / 3.0, 1.0}), kHeurSearchFound) << log;
  for (int j = 0; j < 3; ++j) EXPECT_TRUE(x[j] == 0.0 || x[j] == 1.0) << j;
  EXPECT_LE(2 * x[0] + 3 * x[1] + x[2], 5.0 + kTol);
  EXPECT_NEAR(obj, 5 * x[0] + 4 * x[1] + 3 * x[2], kTol);
}

}  // namespace
}  // namespace classictest
