// Row norms of sparse matrices, the linear-model test, array copies and names.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "solve/array_utils.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;

// The symmetric matrix [[4, -1, 0], [-1, 0, 2], [0, 2, -3]] as its upper
// triangle, and its dense row norms.
const I kRows = {0, 0, 1, 2}, kCols = {0, 1, 2, 2};
// The off-diagonal entries -1 and 2 stand for two positions each when the matrix is read as
// symmetric. The squared row norms are then 17, 5 and 13; with the triangle taken as it stands
// they are 17, 4 and 9.
const V kVals = {4.0, -1.0, 2.0, -3.0};

V denseRowNorms(bool symmetric) {
  V dense(9, 0.0);
  for (size_t e = 0; e < kVals.size(); ++e) {
    dense[kRows[e] * 3 + kCols[e]] = kVals[e];
    // Assigning rather than adding keeps a diagonal entry from counting twice when it is mirrored
    // onto itself.
    if (symmetric) dense[kCols[e] * 3 + kRows[e]] = kVals[e];
  }
  V norms(3, 0.0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) norms[i] += dense[i * 3 + j] * dense[i * 3 + j];
    norms[i] = std::sqrt(norms[i]);
  }
  return norms;
}

TEST(RowNorms, MatchTheDenseMatrix) {
  zvtest::ContextFixture zc;
  for (int oneBased : {0, 1}) {
    for (int symmetric : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "oneBased " << oneBased << " symmetric " << symmetric);
      I rows = kRows, cols = kCols;
      for (size_t e = 0; e < rows.size(); ++e) rows[e] += oneBased, cols[e] += oneBased;
      // The 99s show that the function sets its output instead of adding to what is there; the
      // values come back with the square root already taken.
      V out(3, 99.0);
      accumulateSquaredEntries(zc.get(), oneBased, symmetric, 3, 4, kVals.data(), rows.data(), cols.data(),
                               out.data());
      const V expected = denseRowNorms(symmetric != 0);
      for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
    }
  }
  // This sum takes one-based rows and no column indices, so an off-diagonal entry counts for its
  // stored row alone: 4 + 1 = 5, then 2 and 3.
  const I oneBasedRows = {1, 1, 2, 3};
  V sums(3, 99.0);
  accumulateAbsEntries(zc.get(), 3, 4, kVals.data(), oneBasedRows.data(), sums.data());
  EXPECT_EQ(sums, (V{5.0, 2.0, 3.0}));
}

TEST(LinearModel, LinearConstraintsAndObjectiveWithoutPairs) {
  {
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    EXPECT_EQ(isLinearModel(zc.get()), 1);
    // Raising this count alone must turn the answer from 1 to 0, though the objective and the
    // constraints are still linear.
    zc->app_ncc = 1;
    EXPECT_EQ(isLinearModel(zc.get()), 0);
  }
  {
    zvtest::ContextFixture zc;  // quadratic objective
    zvtest::buildSmallQp(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    EXPECT_EQ(isLinearModel(zc.get()), 0);
  }
  {
    zvtest::ContextFixture zc;  // a quadratic constraint with a constant objective
    ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
    const int con = 0, var = 0;
    const double one = 1.0;
    ASSERT_EQ(ZV_add_con_quadratic_struct(zc.get(), 1, &con, &var, &var, &one), 0);
    zvtest::finalizeAsSolve(zc.get());
    EXPECT_EQ(isLinearModel(zc.get()), 0);
  }
}

TEST(ArrayCopies, CopyResizeAndClear) {
  zvtest::ContextFixture zc;
  double *d = nullptr;
  int32_t *i = nullptr;
  int64_t *l = nullptr;
  const V dv = {1.5, -2.5, 3.5};
  const I iv = {7, 8};
  // 2^40 does not fit in 32 bits, so a copy through a narrower type would show.
  const std::vector<int64_t> lv = {int64_t{1} << 40};
  // The count is in elements, not bytes: 3 brings back three doubles. The target pointer is passed
  // by address because the call provides the block, starting here from null, and may replace it
  // when a longer copy needs more room.
  copyByteArray(zc.get(), &d, 3, dv.data());
  copyIntArray(zc.get(), &i, 2, iv.data());
  copyLongArray(zc.get(), &l, 1, lv.data());
  EXPECT_EQ(V(d, d + 3), dv);
  EXPECT_EQ(I(i, i + 2), iv);
  EXPECT_EQ(l[0], lv[0]);
  const V longer = {9, 8, 7, 6, 5, 4};
  copyByteArray(zc.get(), &d, 6, longer.data());  // grows the block
  EXPECT_EQ(V(d, d + 6), longer);
  // A null source sets the target pointer to null even though the count is still above zero.
  copyByteArray(zc.get(), &d, 6, nullptr);
  copyIntArray(zc.get(), &i, 2, nullptr);
  copyLongArray(zc.get(), &l, 1, nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(i, nullptr);
  EXPECT_EQ(l, nullptr);
}

TEST(Names, FreedAndCleared) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const char *vars[] = {"a", "b"}, *cons[] = {"c"};
  ASSERT_EQ(ZV_set_var_names_all(zc.get(), vars), 0);
  ASSERT_EQ(ZV_set_con_names_all(zc.get(), cons), 0);
  ASSERT_EQ(ZV_set_obj_name(zc.get(), "cost"), 0);
  freeNames(zc.get());
  EXPECT_EQ(zc->objName, nullptr);
  EXPECT_EQ(zc->app_xNames, nullptr);
  EXPECT_EQ(zc->app_cNames, nullptr);
  freeNames(zc.get());  // nothing left to free
}

}  // namespace
