// The pivot choice of the substitutions and its acceptance tests on small
// rows: integrality, ties, stability, fill-in and the start point.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "presolve/techniques/row_activity.h"
#include "presolve/techniques/substitution_pivot.h"
#include "presolve/techniques/substitution_steps.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

// Row 0 of the model as a candidate list.
class PivotRow {
 public:
  PivotRow(ZV_context *zc, PresolveData *pd) : entries_(liveRowEntries(zc, pd, 0)) {
    list = SubstCandidates{0, entries_.count, entries_.indices, entries_.values, zc->app_cLoPresolve[0]};
  }
  ~PivotRow() { freeSparseRow(&entries_); }
  PivotRow(const PivotRow &) = delete;
  PivotRow &operator=(const PivotRow &) = delete;
  SubstCandidates list{};

 private:
  SparseRow entries_;
};

struct ChoiceCase {
  const char *name;
  Model model;
  int impliedFree, fillIn;  // the tests chooseSubstitutionVar applies
  int expected;             // position in row 0's list
};

TEST(SubstitutionPivot, ChoosesByIntegralityColumnLengthAndCost) {
  const std::vector<int32_t> integers{1, 1};
  const std::vector<ChoiceCase> cases{
      // y is rejected: 2 / 4 is not integral.
      {"2x + 4y = 6 over integers", {{0, 0}, {9, 9}, {{{2, 4}, 6, 6}}, {}, integers}, 0, 0, 0},
      // x passes the divisibility test, and 5 / 2 is not integral.
      {"2x + 4y = 5 over integers", {{0, 0}, {9, 9}, {{{2, 4}, 5, 5}}, {}, integers}, 0, 0, -2},
      {"4x + 2y = 6 over integers: the smaller pivot", {{0, 0}, {9, 9}, {{{4, 2}, 6, 6}}, {}, integers}, 0, 0, 1},
      {"x + y = 1, y integer", {{0, 0}, {9, 9}, {{{1, 1}, 1, 1}}, {}, {1, 0}}, 0, 0, 1},
      {"a mixed row without continuous candidate", {{0, 0}, {9, 9}, {{{1, 1}, 1.5, 1.5}}, {}, {1, 1}}, 0, 0, -2},
      {"equal pivots: the shorter column", {{0, 0}, {9, 9}, {{{1, 1}, 1, 1}, {{1, 0}, -kInf, 5}}}, 0, 0, 1},
      {"equal columns: the zero cost", {{0, 0}, {9, 9}, {{{1, 1}, 1, 1}}, {}, {}, false, {1, 0}}, 0, 0, 1},
      {"equal columns and costs: the first", {{0, 0}, {9, 9}, {{{1, 1}, 1, 1}}, {}, {}, false, {1, 1}}, 0, 0, 0},
      {"a stable pivot before an unstable one", {{0, 0}, {9, 9}, {{{1e-3, 1}, 1, 1}, {{1, 0}, -kInf, 5}}}, 0, 0, 1},
      {"only the free variable is implied free",
       {{0, 0, -kInf}, {5, 5, kInf}, {{{1, 1, 1}, 10, 10}, {{1, 0, 1}, -kInf, 4}}},
       1,
       1,
       2},
  };
  for (const ChoiceCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    PresolveData *pd = startPresolve(zc, 2);
    initRowActivities(zc, pd, 0);
    const PivotRow row(zc, pd);
    EXPECT_EQ(chooseSubstitutionVar(zc, pd, row.list, pd->colMatrix, c.impliedFree, c.fillIn, nullptr), c.expected);
  }
}

// Row 0: x0 + x1 + ... + x_k = 1 with x0 free, x0 also alone in row 1: its
// elimination brings k new entries into row 1.
Model fillInModel(int k) {
  const int n = k + 1;
  Model m{V(n, 0.0), V(n, 1.0), {{V(n, 1.0), 1, 1}, {V(n, 0.0), -kInf, 5}}};
  m.lo[0] = -kInf;
  m.up[0] = kInf;
  m.rows[1].coefs[0] = 1.0;
  return m;
}

TEST(SubstitutionPivot, FillInBeyondTheLimitIsCountedAndRejected) {
  for (const auto &[missing, expected] : std::vector<std::pair<int, int>>{{10, 0}, {11, -1}}) {
    SCOPED_TRACE(missing);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, fillInModel(missing)));
    PresolveData *pd = startPresolve(zc, 2);
    initRowActivities(zc, pd, 0);
    const PivotRow row(zc, pd);
    std::vector<int32_t> cache(zc->app_n, 0);
    EXPECT_EQ(chooseSubstitutionVar(zc, pd, row.list, pd->colMatrix, 1, 1, cache.data()), expected);
    EXPECT_EQ(checkRowFillIn(zc, pd, row.list, 0, 0), expected == 0 ? 1 : 0);
    // The bounded variables are not implied free, and the cache says so.
    EXPECT_EQ(cache[1], 1);
    EXPECT_EQ(pd->tooLargeFillin, expected == 0 ? 0 : 1);
    EXPECT_EQ(pd->noImpliedFree, 0);
  }
}

TEST(SubstitutionPivot, StabilityOfThePivot) {
  struct Case {
    double pivot, other, column;
    int stable;
  };
  // Row 0: pivot x0 + other x1 = 1; x0 also in row 1 with `column`.
  for (const Case &c : std::vector<Case>{{1e-3, 1, 1, 0}, {1e-2, 1, 1, 1}, {1e-3, 1e-2, 1, 1}, {1, 1, 1e9, 0},
                                         {2e8, 1, 1, 0}, {1e-3, 1e5, 1e4, 0}}) {
    SCOPED_TRACE(testing::Message() << c.pivot << " against " << c.other << ", column " << c.column);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {9, 9}, {{{c.pivot, c.other}, 1, 1}, {{c.column, 0}, -kInf, 5}}}));
    PresolveData *pd = startPresolve(zc, 2);
    const PivotRow row(zc, pd);
    EXPECT_EQ(isStablePivot(zc, row.list, 0, c.pivot, pd->colMatrix), c.stable);
  }
}

// Row 0: x0 + x1 = 2; x0 also in row 1, linear (x0 + x2 <= 3) or quadratic
// (x0 + x2^2 <= 3).
TEST(SubstitutionPivot, StartPointViolationAndNonlinearRows) {
  struct Case {
    const char *name;
    bool start, quadratic;
    V x;
    int accepted;
  };
  const std::vector<Case> cases{
      {"no start point", false, true, {0, 0, 0}, 1},
      {"a start point and a nonlinear row", true, true, {1, 1, 0}, 0},
      {"a start point that keeps row 1", true, false, {1, 1, 0}, 1},
      // x0 would become 2 - 0 = 2 and row 1 would read 2 + 2.5 > 3.
      {"a start point that row 1 loses", true, false, {0.5, 0, 2.5}, 0},
      // x0 would become 2 - (-9) = 11, far above its bound 9.
      {"a start point that x0's bound loses", true, false, {0, -9, -20}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    Model m{{0, -9, -20}, {9, 9, 9}, {{{1, 1, 0}, 2, 2}, {{1, 0, c.quadratic ? 0.0 : 1.0}, -kInf, 3}}};
    if (c.start) m.start = c.x;
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, m));
    if (c.quadratic) {
      ASSERT_EQ(ZV_add_con_quadratic_term(zc, 1, 2, 2, 1.0), 0);
    }
    PresolveData *pd = startPresolve(zc, 2);
    if (c.start) setValues(zc->app_x, c.x);
    const PivotRow row(zc, pd);
    EXPECT_EQ(checkInitialPointViolation(zc, pd, row.list, 0, 1.0, pd->colMatrix), c.accepted);
  }
}

TEST(SubstitutionPivot, RoomOfColumnsAndCountOfLiveEntries) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // x1 stays in row 0 only; x0 is in rows 0, 1 and 2.
  ASSERT_NO_FATAL_FAILURE(buildModel(
      zc, Model{{0, 0, 0}, {9, 9, 9}, {{{1, 1, 1}, 1, 1}, {{1, 0, 1}, -kInf, 5}, {{1, 0, 0}, -kInf, 5}}}));
  PresolveData *pd = startPresolve(zc, 2);  // substitutions off: no spare slots
  EXPECT_EQ(checkColumnRoom(zc, pd, 0, 1, 0, 0), 0);
  EXPECT_EQ(pd->colRoomRequests, nullptr);
  EXPECT_EQ(checkColumnRoom(zc, pd, 0, 1, 0, 1), 0);
  ASSERT_NE(pd->colRoomRequests, nullptr);
  EXPECT_EQ(pd->colRoomRequests[1], 2);
  EXPECT_EQ(applyRoomRequests(zc, pd), 0);
  EXPECT_EQ(checkColumnRoom(zc, pd, 0, 1, 0, 1), 1);
  EXPECT_EQ(countLiveRowEntries(zc, pd->rowMatrix, 0, -1), 3);
  EXPECT_EQ(countLiveRowEntries(zc, pd->rowMatrix, 0, 2), 2);
  zc->app_xPresolveRemoved[1] = 1;
  EXPECT_EQ(countLiveRowEntries(zc, pd->rowMatrix, 0, -1), 2);
}

}  // namespace
}  // namespace presolvetest
