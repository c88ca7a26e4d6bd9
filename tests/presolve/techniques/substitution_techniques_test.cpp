// The simple and the general substitution on small models: the edits of
// the rows, sides, bounds and objective, the records and their replay, the
// sweep that waits for room, the singleton inequalities made equalities,
// the integer-infeasible row, and a chain of substitutions whose replay
// satisfies every removed row.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "options/option_resolve.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/row_activity.h"
#include "presolve/problem/scaling_bracket.h"
#include "presolve/postsolve/subst_records.h"
#include "presolve/techniques/substitution_steps.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

// Entry (i, j) of a matrix line, 0 when absent.
double entry(const CompressedMatrix *m, int32_t line, int32_t k) {
  for (int64_t p = m->lines[line].start; p < m->lines[line].end; ++p) {
    if (m->minor[p] == k) return m->values[p];
  }
  return 0.0;
}

// constant: added to row 0, whose sides stay as the model gives them.
PresolveData *start(ZV_context *zc, const Model &model, int32_t substitution, int32_t initpt = 2,
                    double constant = 0.0) {
  buildModel(zc, model);
  if (constant != 0.0) {
    EXPECT_EQ(ZV_add_con_constant(zc, 0, constant), 0);
  }
  zc->resolvedPresolveopSubstitution = substitution;  // spare room in the matrices
  return startPresolve(zc, initpt);
}

// x0 + 2 x1 = 4 with x0 in [0, 10], x1 in [0, 1], and rows of the other
// variables: c1: 3 x0 + x2 <= 20, c2: x1 + x2 >= 1, c3: x1 - x2 <= 3. x0's
// column is the shorter one, so x0 goes.
const Model kSimple{{0, 0, 0},
                    {10, 1, 5},
                    {{{1, 2, 0}, 4, 4}, {{3, 0, 1}, -kInf, 20}, {{0, 1, 1}, 1, kInf}, {{0, 1, -1}, -kInf, 3}},
                    {},
                    {},
                    false,
                    {1, 3, 0}};

TEST(SimpleSubstitution, EliminatesTheShorterColumnAndWaitsForRoom) {
  // Without spare slots x1's column has no room for row 1 until the sweep
  // after the rebuild.
  for (const int32_t substitution : {1, 0}) {
    SCOPED_TRACE(substitution);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    PresolveData *pd = start(zc, kSimple, substitution);
    zc->options.presolve_dbg = 2;
    zvtest::OutputCapture out(zc);
    ASSERT_EQ(presolveSimpleSubstitution(zc, pd, nullptr), 0);
    const std::string text = out.text();
    const size_t retried = text.find("    -> Impossible to apply simple substitution from c0: x0 := (4 - 2 * x1) / 1\n");
    const size_t rebuilt = text.find("Resetting CW-jacobian buffers");
    const size_t done = text.find("    ->Substitution from c0: x0 := (4 - 2 * x1) / 1\n");
    ASSERT_NE(done, std::string::npos) << text;
    if (substitution == 0) {
      ASSERT_NE(retried, std::string::npos) << text;
      EXPECT_LT(retried, rebuilt);
      EXPECT_LT(rebuilt, done);
    } else {
      EXPECT_EQ(rebuilt, std::string::npos) << text;
    }
    EXPECT_NE(text.find("      Coefficient increment: c1: x1 -> -6\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      Objective update: x1: 3 -> 1\n"), std::string::npos) << text;

    ASSERT_EQ(recordCount(pd, RECORDS_SIMPLE_SUBST), 1);
    const SimpleSubstRecord &rec = recordAt<SimpleSubstRecord>(pd, RECORDS_SIMPLE_SUBST, 0);
    EXPECT_EQ(rec.row, 0);
    EXPECT_EQ(rec.substi, 0);
    EXPECT_EQ(rec.stay, 1);
    EXPECT_EQ(rec.coefSubsti, 1.0);
    EXPECT_EQ(rec.coefStay, 2.0);
    EXPECT_EQ(rec.objSubsti, 1.0);
    EXPECT_EQ(rec.rhs, 4.0);
    // The implied bounds [-3, 2] of x1 are no tighter than [0, 1].
    EXPECT_EQ(rec.stayLo, 0.0);
    EXPECT_EQ(rec.stayUp, 1.0);
    EXPECT_EQ(recordCount(pd, RECORDS_VAR_BOUND), 0);
    EXPECT_EQ(zc->app_xPresolveType[0], 10);
    EXPECT_EQ(zc->app_cPresolveType[0], 11);
    EXPECT_EQ(pd->opStack->entries[pd->opStack->top].type, PRESOLVE_OP_SIMPLE_SUBST);

    // Row 1 gains -2 a_r on x1 and its side moves by -4 a_r.
    EXPECT_EQ(entry(pd->rowMatrix, 1, 0), 0.0);
    EXPECT_EQ(entry(pd->rowMatrix, 1, 1), -6.0);
    EXPECT_EQ(entry(pd->colMatrix, 1, 1), -6.0);
    EXPECT_EQ(zc->app_cUpPresolve[1], 8.0);
    EXPECT_EQ(entry(pd->rowMatrix, 2, 1), 1.0);  // rows without x0 keep x1's entry
    EXPECT_EQ(pd->objCoefs[1], 1.0);
    EXPECT_EQ(pd->objConstant, 4.0);
    EXPECT_EQ(asVector(pd->rowModified, 4), (std::vector<int32_t>{0, 1, 1, 1}));

    V x{9, 0.5, 9};
    EXPECT_EQ(expandSimpleSubst(zc, x.data(), rec), 1);
    EXPECT_EQ(x[0], 3.0);
    EXPECT_EQ(expandSimpleSubst(zc, x.data(), rec), 0);
  }
}

TEST(SimpleSubstitution, RowsLeftAlone) {
  struct Case {
    const char *name;
    Model model;
    V x;  // start values of the host
    int records;
    double constant = 0.0;  // of row 0
  };
  const Model twoRows{{0, 0}, {9, 9}, {{{1, 1}, 2, 2}, {{1, -1}, 0, 0}}};
  Model violated = twoRows, kept = twoRows;
  violated.start = {0, 1};
  kept.start = {1, 1};
  Model oneRow{{0, 0}, {9, 9}, {{{1, 1}, 2, 2}}};
  oneRow.start = {1, 1};
  const std::vector<Case> cases{
      // After the first row the second has one live variable.
      {"two rows over the same variables", twoRows, {}, 1},
      {"a start point that violates both rows", violated, {0, 1}, 0},
      {"a start point that satisfies both rows", kept, {1, 1}, 1},
      // x0 + x1 + 1 = 2 holds at (0.5, 0.5): the constant counts once.
      {"a start point that satisfies a row with a constant", oneRow, {0.5, 0.5}, 1, 1.0},
      {"a start point that misses a row with a constant", oneRow, {1, 1}, 0, 1.0},
      {"an inequality", Model{{0, 0}, {9, 9}, {{{1, 1}, 2, 3}}}, {}, 0},
      {"three variables", Model{{0, 0, 0}, {9, 9, 9}, {{{1, 1, 1}, 2, 2}}}, {}, 0},
      {"a complementarity pair", Model{{0, 0}, {9, 9}, {{{1, 1}, 2, 2}}, {}, {}, true}, {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    PresolveData *pd = start(zc, c.model, 1, 0, c.constant);
    if (!c.x.empty()) setValues(zc->app_x, c.x);
    ASSERT_EQ(presolveSimpleSubstitution(zc, pd, nullptr), 0);
    EXPECT_EQ(recordCount(pd, RECORDS_SIMPLE_SUBST), c.records);
  }
}

// 2 x + 4 y = 5 over the integers has no solution: the report names the
// row and fills the error record.
TEST(SimpleSubstitution, IntegerInfeasibleRowFillsTheErrorRecord) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  PresolveData *pd = start(zc, Model{{0, 0}, {9, 9}, {{{2, 4}, 5, 5}}, {}, {1, 1}}, 1);
  zvtest::OutputCapture out(zc);
  EXPECT_EQ(presolveSimpleSubstitution(zc, pd, nullptr), -200);
  EXPECT_EQ(out.text(), "ERROR: Presolve deduced constraint 'c[0]' is integer infeasible.\n");
  int component = 0, index = -1, error = 0;
  double violation = -1.0;
  EXPECT_EQ(ZV_get_presolve_error(zc, &component, &index, &error, &violation), 1);
  EXPECT_EQ(component, 3);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(error, -200);
  EXPECT_EQ(violation, 0.0);
}

// x0 + x1 + x2 = 10 with x2 free and x0, x1 in [0, 5]; c1: 2 x0 + x2 <= 30.
TEST(GeneralSubstitution, SubstitutesTheImpliedFreeVariable) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  const Model model{{0, 0, -kInf}, {5, 5, kInf}, {{{1, 1, 1}, 10, 10}, {{2, 0, 1}, -kInf, 30}}, {}, {}, false,
                    {1, 2, 4}};
  PresolveData *pd = start(zc, model, 2);
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveSubstitution(zc, pd, nullptr), 0);
  const std::string text = out.text();
  EXPECT_NE(text.find("    ->Substitution from c0: x2 := (10 -1 x0 -1 x1) / 1 (involved constraints=1)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("      Coefficient increments: c1: -1 x0 -1 x1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  ->Leaving presolveSubstitution: No implied-free: 0 / Too large fillin: 0 / Increased "
                      "violation: 0\n"),
            std::string::npos)
      << text;
  ASSERT_EQ(recordCount(pd, RECORDS_SUBST), 1);
  const SubstRecord &rec = recordAt<SubstRecord>(pd, RECORDS_SUBST, 0);
  EXPECT_EQ(rec.row, 0);
  EXPECT_EQ(rec.substiPos, 2);
  EXPECT_EQ(rec.objSubsti, 4.0);
  EXPECT_EQ(rec.rhs, 10.0);
  EXPECT_EQ(zc->app_xPresolveType[2], 11);
  EXPECT_EQ(zc->app_cPresolveType[0], 12);
  // Row 1 gets -e on x0 and x1 and its side moves by -10 e.
  EXPECT_EQ(entry(pd->rowMatrix, 1, 0), 1.0);
  EXPECT_EQ(entry(pd->rowMatrix, 1, 1), -1.0);
  EXPECT_EQ(entry(pd->rowMatrix, 1, 2), 0.0);
  EXPECT_EQ(entry(pd->colMatrix, 1, 1), -1.0);
  EXPECT_EQ(zc->app_cUpPresolve[1], 20.0);
  EXPECT_EQ(asVector(pd->objCoefs, 2), (V{-3, -2}));
  EXPECT_EQ(pd->objConstant, 40.0);
  V x{1, 2, 0};
  EXPECT_EQ(expandSubst(zc, pd, x.data(), rec), 1);
  EXPECT_EQ(x[2], 7.0);
}

// x0 + x1 + x2 = 10, x2 in [0, 10] and x0, x1 with tight bounds [0, 5]
// but only their upper bounds in the presolved problem: x2's bounds are
// implied only through the tight lower bounds, which become presolve bounds.
TEST(GeneralSubstitution, RaisesTheBoundsTheImplicationUses) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  PresolveData *pd = start(zc, Model{{0, 0, 0}, {5, 5, 10}, {{{1, 1, 1}, 10, 10}}}, 2);
  zc->app_xLoPresolve[0] = zc->app_xLoPresolve[1] = -kInf;
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveSubstitution(zc, pd, nullptr), 0);
  ASSERT_EQ(recordCount(pd, RECORDS_SUBST), 1);
  EXPECT_EQ(zc->app_xPresolveRemoved[2], 1);
  const std::string text = out.text();
  const size_t raised = text.find("      Inf raised: x0: -1.79769e+308 -> 0 (from previous deduction)\n");
  ASSERT_NE(raised, std::string::npos) << text;
  EXPECT_LT(text.find("    ->Substitution from c0"), raised);
  EXPECT_NE(text.find("      Inf raised: x1: -1.79769e+308 -> 0 (from previous deduction)\n"), std::string::npos);
  EXPECT_EQ(zc->app_xLoPresolve[0], 0.0);
  EXPECT_EQ(zc->app_xLoPresolve[1], 0.0);
}

TEST(GeneralSubstitution, TriesShorterRowsFirstAndSkipsRowsWithoutImpliedFreeVariable) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // c0 over x0..x3 (x0 free), c1 over x4..x6 (x4 free), c2 over x7..x9 (all
  // bounded).
  Model m{V(10, 0.0), V(10, 5.0), {}};
  m.lo[0] = m.lo[4] = -kInf;
  m.up[0] = m.up[4] = kInf;
  auto row = [](std::vector<int> vars, double b) {
    Row r{V(10, 0.0), b, b};
    for (int j : vars) r.coefs[j] = 1.0;
    return r;
  };
  m.rows = {row({0, 1, 2, 3}, 4), row({4, 5, 6}, 3), row({7, 8, 9}, 3)};
  PresolveData *pd = start(zc, m, 2);
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveSubstitution(zc, pd, nullptr), 0);
  const std::string text = out.text();
  const size_t first = text.find("->Substitution from c1"), second = text.find("->Substitution from c0");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_EQ(recordCount(pd, RECORDS_SUBST), 2);
  EXPECT_EQ(pd->noImpliedFree, 1);
}

// A free variable whose only row is 0 <= a x0 + x1 <= 5.
TEST(GeneralSubstitution, SingletonInequalityBecomesAnEquality) {
  struct Case {
    const char *name;
    double a, c;
    int goal;
    bool integer;
    V sides;
  };
  const std::vector<Case> cases{
      {"coefficient -1, minimising a positive cost", -1, 1, 0, false, {5, 5}},
      {"coefficient +1, minimising a positive cost", 1, 1, 0, false, {0, 0}},
      {"coefficient -1, maximising", -1, 1, 1, false, {0, 0}},
      {"an integer variable", -1, 1, 0, true, {0, 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    Model m{{-kInf, 0}, {kInf, 1}, {{{c.a, 1}, 0, 5}}, {}, {}, false, {c.c, 0}, c.goal};
    if (c.integer) m.types = {1, 0};
    PresolveData *pd = start(zc, m, 2);
    initRowActivities(zc, pd, 0);
    fixSingletonVarInequalities(zc, pd);
    EXPECT_EQ(zc->app_cLoPresolve[0], c.sides[0]);
    EXPECT_EQ(zc->app_cUpPresolve[0], c.sides[1]);
    EXPECT_EQ(pd->dualFixedIneqs, c.integer ? 0 : 1);
  }
}

// Simple and general substitutions in a chain: whatever point the
// algorithm returns, the replay gives the eliminated variables values that
// satisfy every removed row.
TEST(Substitutions, ReplayedPointSatisfiesEveryRemovedRow) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // c0: x0 - x1 = 0, c1: x1 + x2 + x3 = 6 (x3 free), c2: x2 - 2 x4 = 1,
  // c3: x0 + x2 + x4 <= 12, c4: x3 + x5 >= -20.
  const std::vector<Term> terms{{0, 0, 1}, {0, 1, -1}, {1, 1, 1},  {1, 2, 1}, {1, 3, 1}, {2, 2, 1},
                                {2, 4, -2}, {3, 0, 1}, {3, 2, 1}, {3, 4, 1}, {4, 3, 1}, {4, 5, 1}};
  const V cLo{0, 6, 1, -kInf, -20}, cUp{0, 6, 1, 12, kInf};
  ASSERT_NO_FATAL_FAILURE(
      buildFromTerms(zc, 0, {1, 0, 1, 1, 1, 1}, {0, 0, 0, -kInf, 0, 0}, {10, 10, 10, kInf, 10, 10}, terms, cLo, cUp));
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolveop_singvar = 0;
  prepareModel(zc);
  resolvePresolveOptions(zc, 1);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1) << out.text();
  PresolveData *pd = zc->presolveData;
  ASSERT_GE(recordCount(pd, RECORDS_SIMPLE_SUBST), 1);
  ASSERT_GE(recordCount(pd, RECORDS_SUBST), 1);
  for (int32_t k = 0; k < zc->pre_n; ++k) {
    const double lo = zc->pre_xLoBnds[k], up = zc->pre_xUpBnds[k];
    zc->pre_x[k] = lo > -1e20 && up < 1e20 ? 0.3 * lo + 0.7 * up : lo > -1e20 ? lo + 1.5 : up < 1e20 ? up - 1.5 : 0.25;
  }
  unscaleSolution(zc, pd);
  int removedEqualities = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] == 0 || cLo[i] != cUp[i]) continue;
    double value = 0.0;
    for (const Term &t : terms) value += t.row == i ? t.coef * zc->app_x[t.var] : 0.0;
    EXPECT_NEAR(value, cLo[i], 1e-9) << "row " << i;
    ++removedEqualities;
  }
  EXPECT_EQ(removedEqualities, 3);
}

}  // namespace
}  // namespace presolvetest
