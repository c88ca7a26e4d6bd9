// The rounding rules of the classic heuristics: the nearest-integer rule of
// the integer-feasibility search and the activity-direction rule of the
// rounding heuristic (ties down, values near an integer to it, results
// clipped into the model bounds), and the cycle breaking of the search's
// ring of rounded points.
#include <gtest/gtest.h>

#include <vector>

#include "context/alloc.h"
#include "heuristic_fixture.h"
#include "minlp/classic/heur_steps.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace classictest {
namespace {

// x0 integer in [0, 5], x1 binary, x2 continuous in [0, 10]; one row
// x0 + x2 <= 6.
void buildMixed(ZV_context *zc) {
  zvtest::variables(zc, {0.0, 0.0, 0.0}, {5.0, 1.0, 10.0}, {});
  ASSERT_EQ(ZV_set_var_types_all(zc, std::vector<int>{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_BINARY, 0}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 6.0), 0);
  zvtest::linearRow(zc, 0, {0, 2}, {1.0, 1.0});
}

class RoundingRulesTest : public HeuristicTest {
 protected:
  RoundingRulesTest() {
    buildMixed(zc.get());
    start();
  }
};

TEST_F(RoundingRulesTest, NearestRuleRoundsTiesDownAndClipsIntoTheModelBounds) {
  struct Case {
    std::vector<double> in, out;
  };
  const Case cases[] = {
      {{2.5, 0.5, 0.5}, {2.0, 0.0, 0.5}},          // ties down, the continuous value kept
      {{2.5000001, 0.7, 3.3}, {3.0, 1.0, 3.3}},     // just above the tie
      {{7.2, 1.6, 12.0}, {5.0, 1.0, 12.0}},         // above the bounds: clipped
      {{-0.7, -0.2, 1.0}, {0.0, 0.0, 1.0}},         // below them
      {{3.0000000001, 1.0, 0.0}, {3.0, 1.0, 0.0}},  // integral within the tolerance
  };
  for (const Case &k : cases) {
    std::vector<double> out(3, -1.0);
    HEURroundNearest(zc.get(), k.in.data(), out.data());
    EXPECT_EQ(out, k.out) << k.in[0] << " " << k.in[1];
  }
}

TEST_F(RoundingRulesTest, ActivityRuleRoundsAwayFromActiveBoundsAndTiesDown) {
  MINLPround *round = HEURroundCreate(zc.get(), 0, nullptr);
  const std::vector<double> jac = {1.0, 1.0};  // d(x0 + x2)
  struct Case {
    std::vector<double> saved;
    double activity;
    std::vector<double> out;
  };
  const Case cases[] = {
      {{2.5, 0.5, 1.0}, 3.5, {2.0, 0.0, 1.0}},  // row far from its bound: nearest, ties down
      {{2.6, 0.5, 3.4}, 6.0, {2.0, 0.0, 3.4}},  // row at its upper bound: x0 goes down
      {{2.4, 0.5, 3.55}, 5.95, {2.0, 0.0, 3.55}},  // within 1% of the bound, as at it
      {{2.005, 0.5, 3.995}, 6.0, {2.0, 0.0, 3.995}},  // near an integer: to it whatever the row
      {{5.6, 0.5, 0.0}, 5.6, {5.0, 0.0, 0.0}},        // nearest 6 clipped to the bound 5
  };
  for (const Case &k : cases) {
    HEURroundSavePoint(k.saved.data(), round);
    std::vector<double> out(3, -1.0);
    const double c[] = {k.activity};
    HEURroundPoint(round, c, jac.data(), out.data());
    EXPECT_EQ(out, k.out) << k.saved[0];
  }
  HEURroundFree(round, zc.get());
}

TEST_F(RoundingRulesTest, ActivityRuleRoundsUpAwayFromAnActiveLowerBound) {
  ASSERT_EQ(ZV_set_con_lobnd(zc.get(), 0, 2.0), 0);
  zvtest::finalizeAsSolve(zc.get());
  MINLPround *round = HEURroundCreate(zc.get(), 0, nullptr);
  const std::vector<double> saved = {1.4, 0.5, 0.6}, jac = {1.0, 1.0};
  HEURroundSavePoint(saved.data(), round);
  const double c[] = {2.0};
  std::vector<double> out(3);
  HEURroundPoint(round, c, jac.data(), out.data());
  EXPECT_EQ(out, (std::vector<double>{2.0, 0.0, 0.6}));
  std::vector<double> restored(3);
  HEURroundRestorePoint(round, restored.data());
  EXPECT_EQ(restored, saved);
  HEURroundFree(round, zc.get());
}

// The ring of the search on the callback MIQP: pX = (2.2, 0.6) rounds to
// (2, 1); the move of x1 down lands nearer pX (0.6) than that of x0 up
// (0.8). A call ends at the first subproblem (the solve limit is reached), so
// x holds the ring's new point.
class RingTest : public HeuristicTest {
 protected:
  RingTest() {
    zvtest::buildCallbackMiqp(zc.get());
  }
  void begin() {
    start();
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_MAXSOLVES, 1), 0);
    solver->nNumSolves = 1;
    makeSearch();
    heur->nState = 1;
    heur->pX[0] = 2.2;
    heur->pX[1] = 0.6;
  }
  // A copy of p in ring slot k.
  void store(int k, std::vector<double> p) {
    allocDoubles(zc.get(), &heur->pPoints[k], 3);
    std::copy(p.begin(), p.end(), heur->pPoints[k]);
  }
};

// Walking the ring from its oldest point, each stored point equal to the
// slot as it stands moves one more variable. A ring that holds the rounded
// point and its earlier move (what a recurring rounding leaves behind) gives
// a third point; as written the copies of the unmoved point were counted
// first, so the earlier move came back and the search cycled.
TEST_F(RingTest, EachStoredPointEqualToTheSlotMovesOneMoreVariable) {
  struct Case {
    std::vector<std::vector<double>> ring;  // slots 0, 1, ... (oldest first)
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{}, {2.0, 1.0}},
      {{{2.0, 1.0}}, {2.0, 0.0}},
      {{{2.0, 1.0}, {2.0, 0.0}}, {3.0, 0.0}},
      // After the first move the slot no longer equals a second copy.
      {{{2.0, 1.0}, {2.0, 1.0}}, {2.0, 0.0}},
      // The moved point alone is not the rounded point.
      {{{2.0, 0.0}}, {2.0, 1.0}},
  };
  for (const Case &k : cases) {
    begin();
    heur->nPointPos = 10;
    heur->nNumIters = 10;
    for (size_t r = 0; r < k.ring.size(); ++r) store(static_cast<int>(r), k.ring[r]);
    store(5 + static_cast<int>(k.ring.size()), {4.0, 1.0});
    EXPECT_EQ(searchOnce(), kHeurSearchFailed);
    EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 2), k.expected) << k.ring.size();
    EXPECT_EQ(heur->nPointPos, 11);
    EXPECT_EQ(heur->nNumIters, 11);
    release();
  }
}

// After the ring has wrapped, the oldest point sits just after the newest
// slot: the walk meets the rounded point before its move wherever the two lie.
TEST_F(RingTest, TheWalkFollowsTheAgeOfThePointsAcrossTheWrap) {
  begin();
  heur->nPointPos = 50;
  heur->nNumIters = 150;
  store(52, {2.0, 1.0});  // 99 iterations old
  store(3, {2.0, 0.0});   // 48 iterations old, the move made then
  EXPECT_EQ(searchOnce(), kHeurSearchFailed);
  EXPECT_EQ(heur->nPointPos, 51);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 2), (std::vector<double>{3.0, 0.0}));
}

TEST_F(RingTest, PointsOlderThanNinetyNineIterationsAreNotSeen) {
  begin();
  heur->nPointPos = 98;
  heur->nNumIters = 150;
  store(99, {2.0, 1.0});  // 100 iterations old: overwritten by the new point
  EXPECT_EQ(searchOnce(), kHeurSearchFailed);
  EXPECT_EQ(heur->nPointPos, 99);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 2), (std::vector<double>{2.0, 1.0}));
  release();
  begin();
  heur->nPointPos = 98;
  heur->nNumIters = 150;
  store(0, {2.0, 1.0});  // 99 iterations old: still seen
  EXPECT_EQ(searchOnce(), kHeurSearchFailed);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 2), (std::vector<double>{2.0, 0.0}));
}

// A fixed variable never leaves its bounds: with x0 fixed at 2 only x1 can
// move (as written, the second equal point moved x0 up to 3, outside [2, 2]).
TEST_F(RingTest, AVariableWithoutRoomEitherWayIsNotMoved) {
  ASSERT_EQ(ZV_set_var_fxbnd(zc.get(), 0, 2.0), 0);
  begin();
  heur->pX[0] = 2.0;
  heur->pX[1] = 1.45;  // rounds to (2, 1); x1 moves up, nearer (0.55) than x0 (1)
  heur->nPointPos = 10;
  heur->nNumIters = 10;
  store(0, {2.0, 1.0});
  store(1, {2.0, 2.0});
  EXPECT_EQ(searchOnce(), kHeurSearchFailed);
  EXPECT_EQ(std::vector<double>(x.begin(), x.begin() + 2), (std::vector<double>{2.0, 2.0}));
}

}  // namespace
}  // namespace classictest
