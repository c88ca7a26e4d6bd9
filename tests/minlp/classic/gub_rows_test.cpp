// GUB detection on small linear models: which rows are GUBs and of which
// kind, the order by size, and the iterators at their ends.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "classic_fixtures.h"
#include "context/context.h"
#include "minlp/classic/gub_rows.h"
#include "minlp/nodes/context_rows.h"
#include "support/test_support.h"

namespace {

using zorvan::MINLPgub;

// A bound of this magnitude or beyond means the row has no bound on that side: detect then skips
// the setter and the row keeps what ZV_add_con gave it.
constexpr double kNone = 1e20;
constexpr int kBinary = ZVL_VARTYPE_BINARY;

// Stands for lo <= sum of coefficient * variable + constant <= up, with terms as (variable index,
// coefficient). The constant belongs to the row body, so lo 1, up 2 and constant 1 leave the
// variables' sum between 0 and 1.
struct Row {
  double lo, up;
  std::vector<std::pair<int, double>> terms;
  double constant = 0.0;
};

// Owns the detected set. GUBfree takes the address of the pointer and nulls it, so a test may free
// the set early and the destructor then passes a pointer that is already null.
struct GubSet {
  explicit GubSet(MINLPgub *g) : gub(g) {}
  ~GubSet() { zorvan::GUBfree(&gub); }
  MINLPgub *gub;
};

// Variables of the given types and the rows, updated; the GUBs found.
std::unique_ptr<GubSet> detect(ZV_context *zc, const std::vector<int> &types, const std::vector<Row> &rows) {
  minlptest::add_variables(zc, static_cast<int>(types.size()));
  for (int j = 0; j < static_cast<int>(types.size()); ++j) {
    EXPECT_EQ(ZV_set_var_type(zc, j, types[static_cast<size_t>(j)]), 0);
  }
  for (const Row &row : rows) {
    // ZV_add_con writes the new row's index here. The tests count on rows being numbered from 0 in
    // list order when they compare against pCon.
    int r = -1;
    EXPECT_EQ(ZV_add_con(zc, &r), 0);
    if (row.lo > -kNone) {
      EXPECT_EQ(ZV_set_con_lobnd(zc, r, row.lo), 0);
    }
    if (row.up < kNone) {
      EXPECT_EQ(ZV_set_con_upbnd(zc, r, row.up), 0);
    }
    for (const auto &t : row.terms) EXPECT_EQ(ZV_add_con_linear_term(zc, r, t.first, t.second), 0);
    if (row.constant != 0.0) {
      EXPECT_EQ(ZV_add_con_constant(zc, r, row.constant), 0);
    }
  }
  EXPECT_EQ(ZV_update(zc), 0);
  return std::make_unique<GubSet>(zorvan::GUBdetect(zc));
}

// (constraint, kind) of each GUB in detection order.
std::vector<std::pair<int, int>> found(const MINLPgub *g) {
  std::vector<std::pair<int, int>> out;
  for (int k = 0; k < zorvan::GUBgetCount(g); ++k) out.emplace_back(g->pCon[static_cast<size_t>(k)], g->pKind[static_cast<size_t>(k)]);
  return out;
}

// A GUB here needs at least two variables, all binary, with coefficients all 1 or all -1. Negative
// rows are judged after a change of sign: -x0 - x1 >= -1 is x0 + x1 <= 1. An upper limit of 1 on
// the sum gives an inequality, both limits at 1 an equality, and a lower limit of 1 alone gives
// nothing.
TEST(GubRows, RowsOverUnitCoefficientsOfOneSignAreGubsByTheirBounds) {
  const int eq = zorvan::kGubEquality, ineq = zorvan::kGubInequality;
  struct Case {
    const char *name;
    Row row;
    int kind;  // -1: no GUB
  };
  const std::vector<Case> cases = {
      {"sum <= 1", {-kNone, 1, {{0, 1}, {1, 1}, {2, 1}}}, ineq},
      {"0 <= sum <= 1", {0, 1, {{0, 1}, {1, 1}, {2, 1}}}, ineq},
      {"sum = 1", {1, 1, {{0, 1}, {1, 1}, {2, 1}}}, eq},
      {"1 <= sum", {1, kNone, {{0, 1}, {1, 1}, {2, 1}}}, -1},
      {"-x0 - x1 >= -1", {-1, kNone, {{0, -1}, {1, -1}}}, ineq},
      {"-x0 - x1 = -1", {-1, -1, {{0, -1}, {1, -1}}}, eq},
      {"one variable", {-kNone, 1, {{0, 1}}}, -1},
      {"mixed signs", {-kNone, 1, {{0, 1}, {1, -1}}}, -1},
      {"a coefficient 2", {-kNone, 1, {{0, 1}, {1, 2}}}, -1},
      {"an integer variable", {-kNone, 1, {{0, 1}, {3, 1}}}, -1},
      {"a constant shifting the bounds to 0..1", {1, 2, {{0, 1}, {1, 1}}, 1.0}, ineq},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context per case keeps the row at index 0, which the expected pair {0, kind} relies
    // on.
    zvtest::ContextFixture zc;
    // Variable 3 is the only integer one and appears in just one case, so it cannot disturb the
    // others.
    const auto set = detect(zc.get(), {kBinary, kBinary, kBinary, ZVL_VARTYPE_INTEGER}, {c.row});
    if (c.kind < 0) {
      EXPECT_TRUE(found(set->gub).empty());
    } else {
      EXPECT_EQ(found(set->gub), (std::vector<std::pair<int, int>>{{0, c.kind}}));
      EXPECT_EQ(zorvan::GUBisEquality(set->gub, 0), c.kind == eq ? 1 : 0);
    }
  }
}

TEST(GubRows, OrderByDecreasingSizeAndIterators) {
  zvtest::ContextFixture zc;
  const std::vector<int> types(8, kBinary);
  const auto set = detect(zc.get(), types,
                          {{-kNone, 1, {{0, 1}, {1, 1}}},
                           {-kNone, 1, {{2, 1}, {3, 1}, {4, 1}}},
                           {1, 1, {{5, 1}, {6, 1}, {7, 1}}}});
  // The sizes are 2, 3 and 3, so GUBs 1 and 2 come before GUB 0, and the tie between them is
  // expected to keep detection order.
  std::vector<int> order;
  // The cursor starts at -1 and is advanced by the iterator. The return value is the GUB index, or
  // -1 at the end, so the loop must test the result and not the cursor.
  int position = -1;
  for (int k = zorvan::GUBnextInOrder(set->gub, &position); k >= 0; k = zorvan::GUBnextInOrder(set->gub, &position))
    order.push_back(k);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
  std::vector<int> members;
  // The cursor has to be reset before it serves another iteration, since the previous loop left it
  // at its end.
  position = -1;
  for (int v = zorvan::GUBnextVar(set->gub, 2, &position); v >= 0; v = zorvan::GUBnextVar(set->gub, 2, &position))
    members.push_back(v);
  EXPECT_EQ(members, (std::vector<int>{5, 6, 7}));
  zorvan::GUBfree(&set->gub);
  EXPECT_EQ(set->gub, nullptr);
  zorvan::GUBfree(nullptr);
}

// Row 0 is no GUB: the GUBs are rows 1 (EQ) and 2 (INEQ).
TEST(GubRows, LookupByConstraintAndDump) {
  zvtest::ContextFixture zc;
  const auto set = detect(zc.get(), std::vector<int>(5, kBinary),
                          {{-kNone, 1, {{0, 1}, {1, 2}}},
                           {1, 1, {{2, 1}, {4, 1}}},
                           {-kNone, 1, {{1, 1}, {2, 1}, {3, 1}}}});
  ASSERT_EQ(zorvan::GUBgetCount(set->gub), 2);
  EXPECT_EQ(zorvan::GUBgetConstraint(set->gub, 0), 1);
  EXPECT_EQ(zorvan::GUBgetConstraint(set->gub, 1), 2);
  // The lookup is the inverse of GUBgetConstraint: row 2 is GUB 1. Row 0 exists but is no GUB and
  // row 7 does not exist, and both give -1.
  EXPECT_EQ(zorvan::GUBfindByConstraint(set->gub, 2), 1);
  EXPECT_EQ(zorvan::GUBfindByConstraint(set->gub, 0), -1);
  EXPECT_EQ(zorvan::GUBfindByConstraint(set->gub, 7), -1);
  classictest::DebugFile file;
  zorvan::GUBdump(file.get(), set->gub, "Title");
  zorvan::GUBdump(file.get(), set->gub, "");
  // Members lie back to back in one array: GUB 0 fills slots 0 to 1 and GUB 1 slots 2 to 4. The
  // "ordered as" number is the rank by size, so GUB 1 with three variables has rank 0. Variable 2
  // is listed under both, as GUBs may overlap.
  const std::string body =
      "  Number of GUB constraints = 2\n"
      "  [ 0] (ordered as [ 1]) is constraint 1, EQ\n"
      "    num vars = 2, stored internally from 0 thru 1\n"
      "    [ 0] contains var    2\n"
      "    [ 1] contains var    4\n"
      "  [ 1] (ordered as [ 0]) is constraint 2, INEQ\n"
      "    num vars = 3, stored internally from 2 thru 4\n"
      "    [ 2] contains var    1\n"
      "    [ 3] contains var    2\n"
      "    [ 4] contains var    3\n"
      "---   END DUMP of MINLP GUB -------------------------\n";
  const std::string begin = "--- BEGIN DUMP of MINLP GUB -------------------------\n";
  EXPECT_EQ(file.text(), begin + "Title\n" + body + begin + body);
}

// The second variable is not given the binary type, so the row fails although its coefficients and
// bound fit. Detection still returns an object, with count 0, and the iterator ends at once.
TEST(GubRows, AModelWithoutGubsGivesAnEmptySet) {
  zvtest::ContextFixture zc;
  const auto set = detect(zc.get(), {kBinary, 0}, {{-kNone, 1, {{0, 1}, {1, 1}}}});
  ASSERT_NE(set->gub, nullptr);
  EXPECT_EQ(zorvan::GUBgetCount(set->gub), 0);
  int position = -1;
  EXPECT_EQ(zorvan::GUBnextInOrder(set->gub, &position), -1);
}

}  // namespace
