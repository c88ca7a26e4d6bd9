// Bound propagation on one row: which bounds a row side implies, how they
// are rounded, filtered, snapped and marked as used, and the row activity
// cache, which after any bound update of the deductions holds, wherever it
// claims to be current, what a fresh computation gives.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "presolve/presolve_deductions.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
// Marks a missing bound or row side; a variable bound of this size makes its contribution to the
// row activity infinite.
const double kInf = DBL_MAX;

// One propagation of row 0 from the model's bounds, with the return code and the state expected
// afterwards.
struct PropagationCase {
  const char *name;
  Model model;
  int rc;
  // For continuous variables a deduced bound moves only the tight pair; for integer variables the
  // rounded bound moves the presolve pair too.
  V loTight, upTight, loPresolve, upPresolve;
  // Per variable, 1 if its lower bound served to deduce a bound of another variable. With x0 in
  // [0, 10], x1 unbounded below and x0 + x1 <= 4, x0's lower bound gives x1 <= 4 - 0, while x1's
  // gives x0 nothing, hence {1, 0}.
  I loUsed;
};

TEST(BoundPropagation, RowSidesImplyTheBoundsOfTheirVariables) {
  const V box{0.0, 0.0}, one{1.0, 1.0}, ten{10.0, 10.0};
  const I ints{ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER};
  // Each variable is bounded by the side minus the extreme activity of the others. For x0 - x1 >=
  // 2 on [0, 10] this gives x0 >= 2 + 0 and x1 <= 10 - 2 = 8. In the crossing case x0 >= 11 - 5 =
  // 6 exceeds its upper bound 5: the call stops with -205, leaves the 6 in place and never reaches
  // x1, whose lower bound stays 0.
  const std::vector<PropagationCase> cases{
      {"continuous: tight bounds only", {box, ten, {{{1, 1}, -kInf, 4}}}, 0, box, {4, 4}, box, ten, {1, 1}},
      {"one infinite contribution bounds its variable", {{0, -kInf}, ten, {{{1, 1}, -kInf, 4}}}, 0,
       {0, -kInf}, {10, 4}, {0, -kInf}, ten, {1, 0}},
      {"two infinite contributions bound nothing", {{-kInf, -kInf}, ten, {{{1, 1}, -kInf, 4}}}, 0,
       {-kInf, -kInf}, ten, {-kInf, -kInf}, ten, {0, 0}},
      {"integers: floor(3.5 + tol)", {box, ten, {{{1, 2}, -kInf, 7}}, {}, ints}, 0, box, {7, 3}, box, {7, 3},
       {1, 1}},
      {"integers: 2.9999999 rounds to 3", {box, ten, {{{1, 1}, -kInf, 2.9999999}}, {}, ints}, 0, box, {3, 3}, box,
       {3, 3}, {1, 1}},
      {"lower side, negative coefficient", {box, ten, {{{1, -1}, 2, kInf}}}, 0, {2, 0}, {10, 8}, box, ten, {0, 1}},
      {"a change below 1e-3 is not taken", {box, one, {{{1, 1}, -kInf, 0.9995}}}, 0, box, one, box, one, {0, 0}},
      {"nor one below 1e-3 relative to the bound", {box, ten, {{{1, 1}, -kInf, 9.995}}}, 0, box, ten, box, ten,
       {0, 0}},
      {"a change above 1e-3 is", {box, one, {{{1, 1}, -kInf, 0.998}}}, 0, box, {0.998, 0.998}, box, one, {1, 1}},
      {"bounds beyond 1e8 are ignored", {box, {1e9, 1e9}, {{{1, 1}, -kInf, 2e8}}}, 0, box, {1e9, 1e9}, box,
       {1e9, 1e9}, {0, 0}},
      {"a coefficient below 1e-6 deduces nothing", {box, ten, {{{1e-7, 1}, -kInf, 1}}}, 0, box, {10, 1}, box, ten,
       {1, 0}},
      {"bounds within snapTol meet", {box, {5, 5}, {{{1, 1}, 10 - 5e-7, kInf}}}, 0, {5, 5}, {5, 5}, box, {5, 5},
       {0, 0}},
      {"crossing bounds", {box, {5, 5}, {{{1, 1}, 11, kInf}}}, -205, {6, 0}, {5, 5}, box, {5, 5}, {0, 0}},
  };
  for (const PropagationCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    // A fatal assertion inside a helper only leaves the helper, so the wrapper is needed to end
    // the test when the model was not built.
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    PresolveData *pd = startPresolve(zc, 2);
    initPropagationQueue(zc, pd);
    EXPECT_EQ(propagateRow(zc, pd, 0, 0), c.rc);
    // The comparison is exact, so a snapped bound must be 5 itself and not 5 - 5e-7.
    EXPECT_EQ(asVector(zc->app_xLoTight, 2), c.loTight);
    EXPECT_EQ(asVector(zc->app_xUpTight, 2), c.upTight);
    EXPECT_EQ(asVector(zc->app_xLoPresolve, 2), c.loPresolve);
    EXPECT_EQ(asVector(zc->app_xUpPresolve, 2), c.upPresolve);
    EXPECT_EQ(asVector(zc->app_xLoUsed, 2), c.loUsed);
  }
}

// The same row as in the first propagation case, where both upper bounds would drop to 4.
TEST(BoundPropagation, RemovedRowIsLeftAlone) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, -kInf, 4}}}));
  PresolveData *pd = startPresolve(zc, 2);
  initPropagationQueue(zc, pd);
  markConRemoved(zc, 0, 5);
  EXPECT_EQ(propagateRow(zc, pd, 0, 0), 0);
  EXPECT_EQ(asVector(zc->app_xUpTight, 2), (V{10, 10}));
  // Neither validity bit is set, so nothing claims a current activity for the removed row.
  EXPECT_EQ(pd->activities[0].valid, 0);
}

// Every cached activity marked current equals the activity computed afresh.
void expectCacheCurrent(ZV_context *zc, PresolveData *pd) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    const RowActivity &a = pd->activities[i];
    int32_t inf = -2;
    // The two halves are flagged separately, and a stale half is skipped: an update may either
    // correct the cached value or withdraw its flag.
    if ((a.valid & ACTIVITY_MIN_VALID) != 0) {
      // Equality is exact, with no tolerance for drift from incremental updates.
      EXPECT_EQ(a.minAct, computeMinActivity(zc, i, zc->app_xLoTight, zc->app_xUpTight, pd->rowMatrix, nullptr, &inf))
          << "row " << i;
      EXPECT_EQ(a.minInfVar, inf) << "row " << i;
    }
    if ((a.valid & ACTIVITY_MAX_VALID) != 0) {
      EXPECT_EQ(a.maxAct, computeMaxActivity(zc, i, zc->app_xLoTight, zc->app_xUpTight, pd->rowMatrix, nullptr, &inf))
          << "row " << i;
      EXPECT_EQ(a.maxInfVar, inf) << "row " << i;
    }
  }
}

TEST(BoundPropagation, CachedActivitiesFollowEveryBoundUpdate) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // x0 + 2 x1 - x2 <= 8, -x0 + x3 >= -3, x1 + x2 + x3 >= 1 (x2 and x3 are
  // dual fixed at their upper bounds).
  const Model model{{0, -kInf, 0, 0},
                    {6, 5, 9, 4},
                    {{{1, 2, -1, 0}, -kInf, 8}, {{-1, 0, 0, 1}, -3, kInf}, {{0, 1, 1, 1}, 1, kInf}}};
  // Raising x2 or x3 never hurts a row: x2 has -1 in the <= row and 1 in a >= row, x3 has 1 in
  // both >= rows. That is what lets dual fixing act on them.
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  PresolveData *pd = startPresolve(zc, 2);
  // The computed table without the propagation queue, as the techniques
  // that run with the propagation off use it.
  initRowActivities(zc, pd, 0);
  // Only x1 has an infinite lower bound, so it is the one infinite contribution to the minimum of
  // rows 0 and 2. The maximum of row 2 is finite: 5 + 9 + 4 = 18.
  EXPECT_EQ(pd->activities[0].minInfVar, 1);
  EXPECT_EQ(pd->activities[2].maxAct, 18.0);
  EXPECT_EQ(pd->activities[2].minInfVar, 1);
  // The updates run in this order on one presolve state, so each starts from the bounds its
  // predecessors left.
  const std::vector<std::pair<const char *, void (*)(ZV_context *, PresolveData *)>> updates{
      {"tight lower", [](ZV_context *z, PresolveData *p) { deduceTightBound(z, p, BOUND_SIDE_LOWER, 1, 0, 2, -1, 2); }},
      {"presolve upper", [](ZV_context *z, PresolveData *p) { deducePresolveBound(z, p, BOUND_SIDE_UPPER, 2, 0, 2, 7, -1); }},
      {"tighten presolve", [](ZV_context *z, PresolveData *p) { tightenPresolveBound(z, p, BOUND_SIDE_LOWER, 0, 1); }},
      {"fix", [](ZV_context *z, PresolveData *p) { fixVariableBounds(z, p, 3, 2); }},
      {"propagate", [](ZV_context *z, PresolveData *p) { EXPECT_EQ(propagateRow(z, p, 2, 0), 0); }},
      {"dual fixing", [](ZV_context *z, PresolveData *p) { EXPECT_EQ(dualFixVariables(z, p), 0); }},
      {"propagate all", [](ZV_context *z, PresolveData *p) {
         for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(propagateRow(z, p, i, 1), 0);
       }},
  };
  for (const auto &u : updates) {
    SCOPED_TRACE(u.first);
    u.second(zc, pd);
    expectCacheCurrent(zc, pd);
    // Refreshing comes after the check, so it cannot hide a stale entry, and it gives the next
    // update filled activities to maintain; otherwise withdrawn flags would leave later checks
    // with little to compare.
    for (int32_t i = 0; i < 3; ++i) ensureRowActivities(zc, pd, i);
  }
}

}  // namespace
}  // namespace presolvetest
