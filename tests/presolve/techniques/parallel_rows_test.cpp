// Parallel rows at the technique level: which row goes or which side drops
// for each kind of pair, the implied equality and its record, the errors of
// contradicting pairs, rows that become parallel only after removals, tiny
// coefficients, and the postsolve of an implied equality.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "presolve/techniques/parallel_rows.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
// DBL_MAX stands for a side that is absent, so a row given as {-kInf, 4} has an upper side alone.
const double kInf = DBL_MAX;

// One pair of rows and the state the technique must leave behind. Both rows are compared even when
// one of them goes, because a removed row keeps its entries in the working arrays.
struct PairCase {
  const char *name;
  std::vector<Row> rows;  // over x, y, z in [0, 10]
  // Either 0, or -204 when the pair contradicts itself; in the -204 cases both rows stay, with
  // type 0 and their original sides.
  int rc;
  // In the implied equality cases the kept row gets type 14 and the dropped one 13; a row removed
  // as redundant gets 9. A row that merely loses one side stays at type 0.
  I removed, types;       // per row after the technique
  // A removed row keeps its old sides here. The kept row of an implied equality has both: x + y <=
  // 4 with 2x + 2y >= 8 becomes 4 <= x + y <= 4, the 8 being halved.
  V lo, up;               // working sides after it
  // Two equalities count in ineqs as well, while ineqEq takes an equality with an inequality. A
  // pair where just a side is dropped, or nothing happens, counts in none of the three.
  int ineqs, ineqEq, impliedEq;
  int32_t removedVar = -1;  // removed before the technique runs
};

// Sides are compared after scaling one row onto the other, and a negative ratio swaps lower and
// upper. For example -x - y <= -5 reads x + y >= 5, which contradicts x + y <= 4, whereas -x - y
// <= -4 against x + y <= 5 leaves the range 4 to 5 and both rows.
TEST(ParallelRows, EachKindOfPairIsReduced) {
  const std::vector<PairCase> cases{
      {"opposite sides that meet form an equality", {{{1, 1, 0}, -kInf, 4}, {{2, 2, 0}, 8, kInf}},
       0, {0, 1}, {14, 13}, {4, 8}, {4, kInf}, 0, 0, 1},
      {"the lower side met from the kept row", {{{2, 2, 0}, 8, kInf}, {{1, 1, 0}, -kInf, 4}},
       0, {0, 1}, {14, 13}, {8, -kInf}, {8, 4}, 0, 0, 1},
      {"opposite sides that cross", {{{1, 1, 0}, -kInf, 4}, {{-1, -1, 0}, -kInf, -5}},
       -204, {0, 0}, {0, 0}, {-kInf, -kInf}, {4, -5}, 0, 0, 0},
      {"opposite sides apart leave both rows", {{{1, 1, 0}, -kInf, 5}, {{-1, -1, 0}, -kInf, -4}},
       0, {0, 0}, {0, 0}, {-kInf, -kInf}, {5, -4}, 0, 0, 0},
      {"a range row loses its dominated upper side", {{{1, 1, 0}, 1, 9}, {{1, 1, 0}, -kInf, 5}},
       0, {0, 0}, {0, 0}, {1, -kInf}, {kInf, 5}, 0, 0, 0},
      {"the same against a scaled row", {{{1, 1, 0}, 1, 9}, {{2, 2, 0}, -kInf, 6}},
       0, {0, 0}, {0, 0}, {1, -kInf}, {kInf, 6}, 0, 0, 0},
      {"the weaker later row goes", {{{1, 1, 0}, -kInf, 5}, {{1, 1, 0}, -kInf, 7}},
       0, {0, 1}, {0, 9}, {-kInf, -kInf}, {5, 7}, 1, 0, 0},
      {"the weaker first row goes", {{{1, 1, 0}, -kInf, 7}, {{1, 1, 0}, -kInf, 5}},
       0, {1, 0}, {9, 0}, {-kInf, -kInf}, {7, 5}, 1, 0, 0},
      {"equal sides: the first row goes", {{{1, 1, 0}, -kInf, 5}, {{1, 1, 0}, -kInf, 5}},
       0, {1, 0}, {9, 0}, {-kInf, -kInf}, {5, 5}, 1, 0, 0},
      {"lower sides of rows of opposite sign", {{{1, 1, 0}, 2, kInf}, {{-3, -3, 0}, -kInf, -3}},
       0, {0, 1}, {0, 9}, {2, -kInf}, {kInf, -3}, 1, 0, 0},
      {"duplicate equalities", {{{1, 1, 0}, 2, 2}, {{2, 2, 0}, 4, 4}},
       0, {0, 1}, {0, 9}, {2, 4}, {2, 4}, 1, 0, 0},
      {"contradicting equalities", {{{1, 1, 0}, 2, 2}, {{2, 2, 0}, 5, 5}},
       -204, {0, 0}, {0, 0}, {2, 5}, {2, 5}, 0, 0, 0},
      {"an inequality parallel to an equality", {{{1, 1, 0}, 2, 2}, {{3, 3, 0}, -kInf, 9}},
       0, {0, 1}, {0, 9}, {2, -kInf}, {2, 9}, 0, 1, 0},
      {"an equality after the inequality", {{{1, 1, 0}, -kInf, 9}, {{1, 1, 0}, 2, 2}},
       0, {1, 0}, {9, 0}, {-kInf, 2}, {9, 2}, 0, 1, 0},
      {"an inequality the equality violates", {{{1, 1, 0}, 2, 2}, {{1, 1, 0}, 3, kInf}},
       -204, {0, 0}, {0, 0}, {2, 3}, {2, kInf}, 0, 0, 0},
      {"rows parallel once z is removed", {{{1, 1, 1}, -kInf, 4}, {{2, 2, 0}, 8, kInf}},
       0, {0, 1}, {14, 13}, {4, 8}, {4, kInf}, 0, 0, 1, 2},
      {"rows that differ in z", {{{1, 1, 1}, -kInf, 4}, {{2, 2, 0}, 8, kInf}},
       0, {0, 0}, {0, 0}, {-kInf, 8}, {4, kInf}, 0, 0, 0},
      {"coefficients of 1e-6 are never parallel", {{{1e-6, 1e-6, 0}, -kInf, 4e-6}, {{2e-6, 2e-6, 0}, 8e-6, kInf}},
       0, {0, 0}, {0, 0}, {-kInf, 8e-6}, {4e-6, kInf}, 0, 0, 0},
  };
  for (const PairCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0, 0}, {10, 10, 10}, c.rows}));
    PresolveData *pd = startPresolve(zc, 0);
    zc->options.presolve_dbg = 2;  // every log line runs
    // The mark is set by hand, so z counts as removed without another technique having run. Then x
    // + y + z <= 4 compares as x + y <= 4; the next case in the table has the same rows without
    // the mark and must find nothing.
    if (c.removedVar >= 0) zc->app_xPresolveRemoved[c.removedVar] = 1;
    zvtest::OutputCapture out(zc);
    EXPECT_EQ(presolveParallelRows(zc, pd), c.rc) << out.text();
    EXPECT_EQ(asVector(zc->app_cPresolveRemoved, 2), c.removed);
    EXPECT_EQ(asVector(zc->app_cPresolveType, 2), c.types);
    // Exact comparison works because each side that changes is dropped to infinity or scaled by 2
    // or 0.5, which is exact in binary.
    EXPECT_EQ(asVector(zc->app_cLoPresolve, 2), c.lo);
    EXPECT_EQ(asVector(zc->app_cUpPresolve, 2), c.up);
    EXPECT_EQ(pd->parallelIneqPairs, c.ineqs);
    EXPECT_EQ(pd->ineqEqPairs, c.ineqEq);
    // This must stop the case on a mismatch, since the record is read by index below.
    ASSERT_EQ(recordCount(pd, RECORDS_IMPLIED_EQUALITY), c.impliedEq);
    // top is the index of the last entry and -1 on an empty stack, hence the + 1.
    EXPECT_EQ(pd->opStack->top + 1, c.impliedEq);
    if (c.impliedEq == 1) {
      const ImpliedEquality &r = recordAt<ImpliedEquality>(pd, RECORDS_IMPLIED_EQUALITY, 0);
      // The record must name the same row as dropped that the removal marks show; with two rows
      // the kept one is the other index.
      EXPECT_EQ(r.dropped, c.removed[0] == 1 ? 0 : 1);
      EXPECT_EQ(r.kept, 1 - r.dropped);
      // Holds because the implied equality cases of the table all have a positive ratio between
      // the rows. A new case with opposite signs would need its own expected value.
      EXPECT_EQ(r.sameSign, 1);
      EXPECT_EQ(pd->opStack->entries[0].type, PRESOLVE_OP_IMPLIED_EQUALITY);
    }
    if (c.rc == -204) {
      // The first row of the pair is named first, and the two lines must follow each other
      // directly.
      EXPECT_NE(out.text().find("ERROR: Inconsistent constraint bounds deduced from presolve.\n"
                                "       Inconsistent bounds between c[0] and c[1]\n"),
                std::string::npos)
          << out.text();
      EXPECT_EQ(pd->errComponent, PRESOLVE_ERR_CONSTRAINT);
      EXPECT_EQ(pd->errCode, -204);
    }
  }
}

// Without recording (a MIP model) the equality is formed but not recorded.
TEST(ParallelRows, ImpliedEqualityWithoutRecordingLeavesNoOperation) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, -kInf, 4}, {{2, 2}, 8, kInf}}}));
  PresolveData *pd = startPresolve(zc, 0);
  // Switched off after the setup and before the technique runs, as it decides whether a record and
  // a stack entry are written.
  pd->recordOps = 0;
  EXPECT_EQ(presolveParallelRows(zc, pd), 0);
  // The same types as with recording, which shows that the rows were still merged.
  EXPECT_EQ(asVector(zc->app_cPresolveType, 2), (I{14, 13}));
  EXPECT_EQ(recordCount(pd, RECORDS_IMPLIED_EQUALITY), 0);
  EXPECT_EQ(pd->opStack->top, -1);
}

// A copy of the presolve data (a clone's) keeps the implied equalities.
TEST(ParallelRows, CopiedPresolveDataKeepsTheImpliedEqualities) {
  zvtest::ContextFixture fixture, clone;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, -kInf, 4}, {{2, 2}, 8, kInf}}}));
  PresolveData *pd = startPresolve(zc, 0);
  ASSERT_EQ(presolveParallelRows(zc, pd), 0);
  // The clone has no model built into it, so its sizes are set by hand to match the two variables
  // and two rows of the source.
  clone->app_n = 2;
  clone->app_m = 2;
  clone->options.presolve_dbg = 2;
  zvtest::OutputCapture out(clone.get());
  copyPresolveData(clone.get(), zc);
  // The copy starts with no room for records and grows to the one that the source holds.
  EXPECT_NE(out.text().find("      ->Resizing implied equality vector: 0 -> 1\n"), std::string::npos) << out.text();
  const PresolveData *copy = clone->presolveData;
  ASSERT_EQ(recordCount(copy, RECORDS_IMPLIED_EQUALITY), 1);
  const ImpliedEquality &r = recordAt<ImpliedEquality>(copy, RECORDS_IMPLIED_EQUALITY, 0);
  EXPECT_EQ(r.dropped, 1);
  EXPECT_EQ(r.kept, 0);
  // The side the kept row x + y <= 4 had of its own; its lower side came from the dropped row.
  EXPECT_EQ(r.side, IMPLIED_EQ_UPPER);
  // The factor from the dropped row to the kept one: 0.5 * (2x + 2y) = x + y, and 0.5 * 8 = 4.
  EXPECT_EQ(r.scale, 0.5);
}

// Names in the error lines are the full model names.
TEST(ParallelRows, ErrorLinesNameTheRows) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // The rows demand x + y = 2 and x + y = 3, so the pair is bound to fail.
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, 2, 2}, {{1, 1}, 3, 3}}}));
  const char *names[] = {"supply_balance_row", "demand"};
  ASSERT_EQ(ZV_set_con_names_all(zc, names), 0);
  PresolveData *pd = startPresolve(zc, 0);
  zvtest::OutputCapture out(zc);
  EXPECT_EQ(presolveParallelRows(zc, pd), -204);
  EXPECT_NE(out.text().find("       Inconsistent bounds between supply_balance_row and demand\n"), std::string::npos)
      << out.text();
  // The error index is that of the first row of the pair.
  EXPECT_EQ(pd->errIndex, 0);
}

// One call of the postsolve on a hand-made record, without any presolve before it.
struct PostsolveCase {
  const char *name;
  int goal;
  // side is the one the kept row had itself; a multiplier that belongs to the opposite side is due
  // to the dropped row.
  int32_t side, sameSign;
  double scale, kept;
  V lambda;  // kept row, dropped row after the postsolve
};

// When minimising, a negative multiplier belongs to a lower side and a positive one to an upper
// side; maximising reverses this. With side upper and multiplier -1, the active lower side came
// from the dropped row, so that row gets -1 * 0.5 = -0.5 and the kept row 0.
TEST(ParallelRows, PostsolveMovesTheMultiplierOfTheSideTheKeptRowLost) {
  const std::vector<PostsolveCase> cases{
      {"minimising, lower side, positive multiplier moves", 0, IMPLIED_EQ_LOWER, 0, -1, 0.5, {0, -0.5}},
      {"minimising, lower side, negative multiplier stays", 0, IMPLIED_EQ_LOWER, 0, -1, -0.5, {-0.5, 0}},
      {"minimising, upper side, negative multiplier moves rescaled", 0, IMPLIED_EQ_UPPER, 1, 0.5, -1, {0, -0.5}},
      {"minimising, upper side, positive multiplier stays", 0, IMPLIED_EQ_UPPER, 1, 0.5, 1, {1, 0}},
      {"maximising, lower side, negative multiplier moves", 1, IMPLIED_EQ_LOWER, 1, 2, -0.5, {0, -1}},
      {"maximising, upper side, negative multiplier stays", 1, IMPLIED_EQ_UPPER, 1, 2, -0.5, {-0.5, 0}},
  };
  for (const PostsolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    zc->objGoal = c.goal;
    // The 7 is a leftover value that must be overwritten in each case, with 0 when the multiplier
    // stays on the kept row.
    V lambda{c.kept, 7.0};
    postsolveImpliedEquality(zc, ImpliedEquality{1, 0, c.side, c.sameSign, c.scale}, nullptr, lambda.data());
    EXPECT_EQ(lambda, c.lambda);
  }
}

}  // namespace
}  // namespace presolvetest
