// Cuts added to contexts as constraints, one at a time and in bulk, read back
// through the getters.
#include "minlp/nodes/cut_application.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "minlp/expect_error.h"
#include "minlp/nodes/context_rows.h"
#include "support/test_support.h"

namespace {

using minlptest::expect_error;
using minlptest::StoredRow;
using zorvan::Cut;
using zorvan::CutList;

// Valid variable indices are 0 to 3, so the failure test takes kVariables itself as the first
// index out of range.
constexpr int kVariables = 4;

// A context with kVariables variables and one row 0 <= x0 + x1 <= 1.
void build_base(ZV_context *zc) {
  minlptest::add_variables(zc, kVariables);
  int row = -1;
  ASSERT_EQ(ZV_add_con(zc, &row), 0);
  const int vars[] = {0, 1};
  const double coefs[] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, row, vars, coefs), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, row, 0.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, row, 1.0), 0);
}

// One cut with both bounds, one with only an upper and one with only a lower bound. The first
// lists variable 3 before 0, so the rows read back show whether the values moved with their
// indices.
CutList three_cuts() {
  return {std::make_shared<const Cut>(zorvan::CUT_USER, std::vector<std::int32_t>{3, 0},
                                      std::vector<double>{2.0, -1.0}, 1.0, 4.0),
          std::make_shared<const Cut>(zorvan::CUT_GOMORY, std::vector<std::int32_t>{2}, std::vector<double>{1.5},
                                      -DBL_MAX, 7.0),
          std::make_shared<const Cut>(zorvan::CUT_MIXED_INTEGER_ROUNDING, std::vector<std::int32_t>{1, 2},
                                      std::vector<double>{1.0, 1.0}, -2.0, DBL_MAX)};
}

// Adds the same cuts to two equal contexts, in one bulk call and one by one, and expects the same
// literal rows from both. Reading starts at row 1 because row 0 comes from build_base.
TEST(CutApplication, BulkAddsTheRowsOfOneCallPerCut) {
  zvtest::ContextFixture bulk, single;
  build_base(bulk.get());
  build_base(single.get());
  const CutList cuts = three_cuts();
  zorvan::apply_cuts(bulk.get(), cuts);
  for (const auto &cut : cuts) zorvan::apply_cut(*cut, single.get());
  ASSERT_EQ(ZV_update(bulk.get()), 0);
  ASSERT_EQ(ZV_update(single.get()), 0);

  const std::vector<StoredRow> expected = {{{0, 3}, {-1.0, 2.0}, 1.0, 4.0},
                                           {{2}, {1.5}, -DBL_MAX, 7.0},
                                           {{1, 2}, {1.0, 1.0}, -2.0, DBL_MAX}};
  EXPECT_EQ(minlptest::stored_rows(bulk.get(), 1), expected);
  EXPECT_EQ(minlptest::stored_rows(single.get(), 1), expected);
  EXPECT_EQ(minlptest::stored_row(bulk.get(), 0), (StoredRow{{0, 1}, {1.0, 1.0}, 0.0, 1.0}));

  // No lower bound anywhere, one cut, no cut.
  const CutList upper_only = {cuts[1], cuts[1]};
  // Rows 1 to 3 hold the first three cuts, so these calls append rows 4 to 6: two from the
  // repeated cut, which is not merged, one from the single cut and none from the empty list.
  zorvan::apply_cuts(bulk.get(), upper_only);
  zorvan::apply_cuts(bulk.get(), {cuts[2]});
  zorvan::apply_cuts(bulk.get(), {});
  ASSERT_EQ(ZV_update(bulk.get()), 0);
  EXPECT_EQ(minlptest::stored_rows(bulk.get(), 4), (std::vector<StoredRow>{expected[1], expected[1], expected[2]}));
}

TEST(CutApplication, BuilderFailuresNameTheCallAndKeepWhatWasAppended) {
  const auto bad = std::make_shared<const Cut>(zorvan::CUT_USER, std::vector<std::int32_t>{0, kVariables},
                                               std::vector<double>{1.0, 1.0}, 0.0, 1.0);
  const CutList cuts = three_cuts();
  struct Case {
    bool sticky;  // the context's error is sticky beforehand
    CutList cuts;
    std::string message;
    int appended;  // constraints left behind
  };
  // A list of one cut fails in the single-row calls, a longer list in the bulk calls, and the
  // message tells which path ran.
  const std::vector<Case> cases = {
      {true, {cuts[0]}, "Failed to apply cut; ZV_add_con; return code: -515.", 0},
      {true, cuts, "Failed to apply cut; ZV_add_cons; return code: -515.", 0},
      {false, {bad}, "Failed to apply cut; ZV_add_con_linear_struct_one; return code: -528.", 1},
      {false, {cuts[0], bad}, "Failed to apply cuts; ZV_add_con_linear_struct; return code: -528.", 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    build_base(zc.get());
    if (c.sticky) {
      // The negative count makes this call fail, and the error it leaves in the context makes the
      // next builder call return -515 before a row is appended.
      ASSERT_NE(ZV_add_cons(zc.get(), -1, nullptr), 0);
    }
    expect_error<std::runtime_error>([&] { zorvan::apply_cuts(zc.get(), c.cuts); }, c.message);
    // Rows are appended before their entries, so a bad index leaves them behind: the base row plus
    // 2 gives 3 for {cuts[0], bad}.
    EXPECT_EQ(zc->app_m, 1 + c.appended);
  }
}

}  // namespace
