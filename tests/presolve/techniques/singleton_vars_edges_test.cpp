// The edge cases of the singleton-variable pass and of the complementarity
// singletons of doubleton equalities, each run on its own on a small model:
// the bounds left, the operations recorded and what the records hold; then
// the postsolve of a complementarity record and the copy of the records.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/clone.h"
#include "options/option_resolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "presolve/problem/scaling_bracket.h"
#include "presolve/postsolve/singleton_var_records.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
// A variable in [-kInf, kInf] is free, which is what the substitution cases start from.
const double kInf = DBL_MAX;

// Runs the pass alone, with a zeroed work array of one entry more than there are variables.
int singletonPass(ZV_context *zc, PresolveData *pd) {
  std::vector<int32_t> colCount(static_cast<size_t>(zc->app_n) + 1);
  return presolveSingletonVars(zc, pd, 1, nullptr, colCount.data());
}

// Binds the pass number, so that the complementarity detection fits the run field of the table.
// The number is captured by value because the returned function outlives this call.
std::function<int(ZV_context *, PresolveData *)> mpecPass(int32_t pass) {
  return [pass](ZV_context *zc, PresolveData *pd) {
    std::vector<int32_t> colCount(static_cast<size_t>(zc->app_n) + 1);
    return detectMpecSingletonVars(zc, pd, pass, nullptr, colCount.data());
  };
}

// One small model, the function to run on it and the state expected afterwards.
struct EdgeCase {
  const char *name;
  Model model;
  std::function<int(ZV_context *, PresolveData *)> run;
  // 0 on success, -300 or -301 for an unbounded variable without or with constraints; the case
  // that runs the count expects its result, 3, here.
  int rc;
  // Types of the recorded operations from the bottom of the stack up, so their order is checked
  // too: {1, 7} is a fixing followed by a complementarity record.
  I ops;
  I removed;  // removal marks of the variables
  V lo, up;   // presolve bounds
  V tightLo{};  // empty: not compared
  // Changes the context between the setup and the run; left empty by the cases that need no such
  // change.
  std::function<void(ZV_context *)> before{};
};

TEST(SingletonVariableEdges, Table) {
  // x0 + x1 >= 3 with x1 at most 1 gives x0 >= 3 - 1 = 2. That is tighter than x0's own bound 0,
  // which can therefore be dropped, while 2 becomes the tight bound.
  const Row aboveThree{{1, 1}, 3, kInf};
  // 2 x0 + x2 = 4, where x1 is absent because it is the complementarity partner of x0. With x2
  // fixed at 2 the equation gives x0 = (4 - 2) / 2 = 1, and as x0 is then not 0, x1 has to be.
  const Row doubleton{{2, 0, 1}, 4, 4};
  // Marks x0's lower bound as in use, so the pass must keep it at 0 although the row still implies
  // 2.
  const auto usedLower = [](ZV_context *zc) { zc->app_xLoUsed[0] = 1; };
  const std::vector<EdgeCase> cases{
      // x1 >= 0 also drops x1's lower bound, which the row implies.
      {"unconstrained, fixed at its lower bound and kept", {{1, 0}, {5, 1}, {{{0, 1}, 0, kInf}}, {}, {}, false, {2}},
       singletonPass, 0, {}, {0, 0}, {1, -kInf}, {1, 1}, {1, 0}},
      {"unconstrained maximised at its upper bound", {{1}, {5}, {}, {}, {}, false, {2}, 1}, singletonPass, 0, {},
       {0}, {5}, {5}},
      {"unbounded without constraints", {{-kInf}, {5}, {}, {}, {}, false, {2}}, singletonPass, -300, {}, {0}, {-kInf},
       {5}},
      {"unbounded with constraints", {{-kInf, 0}, {5, 1}, {{{0, 1}, 0, kInf}}, {}, {}, false, {2}}, singletonPass,
       -301, {}, {0, 0}, {-kInf, 0}, {5, 1}},
      // The raised tight bound is recorded (op 9): a later fixing may make it
      // a bound of the presolved problem.
      {"implied lower bound dropped, not implied free", {{0, 0}, {10, 1}, {aboveThree}, {}, {}, false, {1}},
       singletonPass, 0, {9}, {0, 0}, {-kInf, 0}, {10, 1}, {2, 0}},
      {"a used lower bound is kept", {{0, 0}, {10, 1}, {aboveThree}, {}, {}, false, {1}}, singletonPass, 0, {9},
       {0, 0}, {0, 0}, {10, 1}, {2, 0}, usedLower},
      {"integer singleton untouched", {{0, 0}, {10, 1}, {aboveThree}, {}, {1, 0}, false, {1}}, singletonPass, 0, {},
       {0, 0}, {0, 0}, {10, 1}, {0, 0}},
      {"maximised onto the lower side, substituted", {{-kInf, 0}, {kInf, 1}, {aboveThree}, {}, {}, false, {-1}, 1},
       singletonPass, 0, {5}, {1, 0}, {-kInf, 0}, {kInf, 1}},
      {"cost pulls away from the only side", {{-kInf, 0}, {kInf, 1}, {{{1, 1}, -kInf, 3}}, {}, {}, false, {1}},
       singletonPass, 0, {}, {0, 0}, {-kInf, 0}, {kInf, 1}},
      {"ranged row is not a side the objective drives", {{-kInf, 0}, {kInf, 1}, {{{1, 1}, 3, 5}}, {}, {}, false, {1}},
       singletonPass, 0, {}, {0, 0}, {-kInf, 0}, {kInf, 1}},
      {"doubleton equality records the singleton and keeps it", {{0, 0, 0}, {10, 10, 2}, {doubleton}, {}, {}, true},
       mpecPass(1), 0, {7}, {0, 0, 0}, {0, 0, 0}, {10, 10, 2}},
      {"implied fixed singleton removed, its partner fixed at 0", {{0, 0, 2}, {10, 10, 2}, {doubleton}, {}, {}, true},
       mpecPass(1), 0, {1, 7}, {1, 0, 0}, {1, 0, 2}, {1, 0, 2}},
      {"other coefficient 2 not handled", {{0, 0, 0}, {10, 10, 2}, {{{2, 0, 2}, 4, 4}}, {}, {}, true}, mpecPass(1), 0,
       {}, {0, 0, 0}, {0, 0, 0}, {10, 10, 2}},
      {"the count leaves the doubleton equality alone", {{0, 0, 0}, {10, 10, 2}, {doubleton}, {}, {}, true},
       [](ZV_context *zc, PresolveData *pd) { return presolveCountSingletonVars(zc, pd); }, 3, {}, {0, 0, 0},
       {0, 0, 0}, {10, 10, 2}},
      {"a later pass not handled", {{0, 0, 0}, {10, 10, 2}, {doubleton}, {}, {}, true}, mpecPass(2), 0, {}, {0, 0, 0},
       {0, 0, 0}, {10, 10, 2}},
  };
  for (const EdgeCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    PresolveData *pd = startPresolve(zc, 2);
    // Calling an empty std::function would throw, hence the test.
    if (c.before) c.before(zc);
    const int n = zc->app_n;
    EXPECT_EQ(c.run(zc, pd), c.rc);
    I ops;
    // top is the index of the last entry, so the loop includes it, and it does not run at all when
    // top is -1.
    for (int32_t k = 0; k <= pd->opStack->top; ++k) ops.push_back(pd->opStack->entries[k].type);
    EXPECT_EQ(ops, c.ops);
    EXPECT_EQ(asVector(zc->app_xPresolveRemoved, n), c.removed);
    EXPECT_EQ(asVector(zc->app_xLoPresolve, n), c.lo);
    EXPECT_EQ(asVector(zc->app_xUpPresolve, n), c.up);
    // An empty vector means that the case says nothing about the tight bounds; comparing it would
    // fail on the size.
    if (!c.tightLo.empty()) {
      EXPECT_EQ(asVector(zc->app_xLoTight, n), c.tightLo);
    }
  }
}

// x0 free only in x0 + x1 >= 3 with cost 1: x0 = 3 - x1 moves -1 onto x1's
// cost and 3 into the constant; the record keeps the row without x0.
TEST(SingletonVariableEdges, SubstitutionRecordAndObjective) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // The cost 1 pushes x0 down until the row is active, and this is what allows the inequality to
  // be used as the equation x0 = 3 - x1.
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{-kInf, 0}, {kInf, 1}, {{{1, 1}, 3, kInf}}, {}, {}, false, {1}}));
  PresolveData *pd = startPresolve(zc, 2);
  ASSERT_EQ(singletonPass(zc, pd), 0);
  ASSERT_EQ(recordCount(pd, RECORDS_SINGLETON_VAR), 1);
  const SingletonVarRecord &r = recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, 0);
  EXPECT_EQ(r.cIndex, 0);
  EXPECT_EQ(r.xIndex, 0);
  EXPECT_EQ(r.xObjCoef, 1.0);
  EXPECT_EQ(r.xJacCoef, 1.0);
  // The lower side of the row, the one that x0 is driven onto.
  EXPECT_EQ(r.rhs, 3.0);
  // A substitution has no doubleton equality behind it, which the record shows as -1.
  EXPECT_EQ(r.doubleton, -1);
  EXPECT_EQ(asVector(r.row.indices, r.row.count), (I{1}));
  EXPECT_EQ(asVector(r.row.values, r.row.count), (V{1}));
  // x1 had no cost of its own: 0 - (1 / 1) * 1 = -1. The constant gains (1 / 1) * 3 = 3.
  EXPECT_EQ(pd->objCoefs[1], -1.0);
  EXPECT_EQ(pd->objConstant, 3.0);
  EXPECT_EQ(zc->app_xPresolveType[0], 5);
  EXPECT_EQ(zc->app_cPresolveType[0], 6);
  // Both the variable and its row leave the presolved problem: of two variables and one row, one
  // variable and no row remain.
  EXPECT_EQ(zc->pre_n, 1);
  EXPECT_EQ(zc->pre_m, 0);
}

// A complementarity record has no postsolve: the walk logs it and leaves
// the multipliers alone.
TEST(SingletonVariableEdges, ComplementarityRecordIsWalkedWithoutChange) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0, 0}, {10, 10, 2}, {{{2, 0, 1}, 4, 4}}, {}, {}, true}));
  PresolveData *pd = startPresolve(zc, 2);
  ASSERT_EQ(mpecPass(1)(zc, pd), 0);
  ASSERT_EQ(recordCount(pd, RECORDS_SINGLETON_VAR), 1);
  EXPECT_EQ(zc->app_xPresolveType[0], 7);
  EXPECT_EQ(zc->app_cPresolveType[0], 8);
  // The row has a presolve type and still stays in the problem, so a nonzero type does not by
  // itself mean that a row was removed.
  EXPECT_EQ(zc->app_cPresolveRemoved[0], 0);
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  // One multiplier for the row, then three for the variables. All are nonzero and different, so
  // that an overwritten or moved entry would show.
  const V lambda{0.5, -1, 2, 3};
  setValues(zc->app_l, lambda);
  presolvePostProcess(zc, pd);
  EXPECT_EQ(asVector(zc->app_l, 4), lambda);
  // The walk has to reach the record, otherwise unchanged multipliers would prove nothing.
  EXPECT_NE(out.text().find("  PSV ID=0: type=7; type_index=0\n"), std::string::npos) << out.text();
}

// Start values of a kept complementarity singleton from its equation
// 2 x0 + x2 = 4, for the variables the mixed-integer search added.
TEST(SingletonVariableEdges, StartValueFromTheDoubletonEquation) {
  // The value comes from x0 = (4 - x2) / 2. With x2 = 1 this is 1.5; with x2 = -20 it is 12, which
  // clamping with a margin of 0.5 below the upper bound 10 turns into 9.5.
  struct Case {
    const char *name;
    double x0, x2;
    int mode, clamp;
    double margin;
    bool aux;
    double expected;
    // The expected return value: 1 when x0 was moved, 0 when it already had the right value or the
    // case does not apply.
    int changed;
  };
  const std::vector<Case> cases{
      {"from the equation", 0, 1, 1, 0, 0, true, 1.5, 1},
      {"clamped inside the bounds", 0, -20, 1, 1, 0.5, true, 9.5, 1},
      {"already there", 1.5, 1, 1, 1, 0, true, 1.5, 0},
      {"another mode", 0, 1, 0, 0, 0, true, 0, 0},
      {"not an added variable", 0, 1, 1, 0, 0, false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    // x2 is unbounded here, so the equation implies no bounds on x0 and a value such as -20 for x2
    // is allowed.
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0, -kInf}, {10, 10, kInf}, {{{2, 0, 1}, 4, 4}}, {}, {}, true}));
    PresolveData *pd = startPresolve(zc, 2);
    ASSERT_EQ(mpecPass(1)(zc, pd), 0);
    ASSERT_EQ(recordCount(pd, RECORDS_SINGLETON_VAR), 1);
    // Without this block the marks of added variables are not set up by the test, and x0 must then
    // count as not added.
    if (c.aux) {
      allocInts(zc, &zc->app_xMpecAux, 3);
      // x0 alone is marked as added; the other entries are cleared explicitly.
      zc->app_xMpecAux[0] = 1;
      zc->app_xMpecAux[1] = zc->app_xMpecAux[2] = 0;
    }
    V x{c.x0, 0, c.x2};
    EXPECT_EQ(initSingletonVarValues(zc, pd, c.mode, c.clamp, c.margin, x.data()), c.changed);
    EXPECT_EQ(x[0], c.expected);
  }
}

// A clone of a presolved context copies the singleton records with rows of
// its own; both contexts free theirs (the sanitizer build checks it).
TEST(SingletonVariableEdges, CloneCopiesTheRecordsWithTheirRows) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // With three variables the row keeps two entries once x0 is taken out, which gives the copy an
  // array worth comparing.
  const Model model{{-kInf, 0, 0}, {kInf, 1, 1}, {{{1, 1, 1}, 3, kInf}}, {}, {}, false, {1}};
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  // The whole presolve runs here instead of the single pass, so the model has to be prepared and
  // the options resolved first.
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  const PresolveData *pd = zc->presolveData;
  ASSERT_EQ(recordCount(pd, RECORDS_SINGLETON_VAR), 1);
  ZV_context *clone = cloneSolverInstance(zc, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  // The presolve data of the clone is read after this call, which brings over the model and the
  // parameters.
  ASSERT_EQ(copyModelAndParams(zc, clone, 1, 1, 1), 0);
  const PresolveData *cd = clone->presolveData;
  ASSERT_NE(cd, nullptr);
  ASSERT_EQ(recordCount(cd, RECORDS_SINGLETON_VAR), 1);
  const SingletonVarRecord &a = recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, 0);
  const SingletonVarRecord &b = recordAt<SingletonVarRecord>(cd, RECORDS_SINGLETON_VAR, 0);
  EXPECT_EQ(b.cIndex, a.cIndex);
  EXPECT_EQ(b.xIndex, a.xIndex);
  EXPECT_EQ(b.xObjCoef, a.xObjCoef);
  EXPECT_EQ(b.xJacCoef, a.xJacCoef);
  EXPECT_EQ(b.rhs, a.rhs);
  EXPECT_EQ(b.doubleton, a.doubleton);
  // Fixes the length first; otherwise two empty rows would compare as equal below.
  ASSERT_EQ(a.row.count, 2);
  EXPECT_EQ(asVector(b.row.indices, b.row.count), asVector(a.row.indices, a.row.count));
  EXPECT_EQ(asVector(b.row.values, b.row.count), asVector(a.row.values, a.row.count));
  // Equal contents at a different address: with a shared array, freeing both contexts would
  // release it twice.
  EXPECT_NE(b.row.indices, a.row.indices);
  // The clone belongs to no fixture, so the test frees it itself.
  EXPECT_EQ(ZV_free(&clone), 0);
}

}  // namespace
}  // namespace presolvetest
