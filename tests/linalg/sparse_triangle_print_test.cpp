/*
 * Checks that the upper-triangle routines keep the entries whose column is not less than their
 * row, in input order, for zero-based coordinate lists and one-based compressed rows, and that the
 * two print routines produce exact text. The compressed case takes two passes over the same input,
 * pattern first and then values.
 */
#include <gtest/gtest.h>

#include "linalg/sparse_print.h"
#include "linalg/sparse_triangle.h"
#include "support/test_support.h"

namespace {

TEST(SparseTriangle, CoordinateUpperEntriesInOrder) {
  const int64_t rows[] = {0, 2, 1, 1}, cols[] = {1, 0, 1, 3};
  const double vals[] = {1.0, 2.0, 3.0, 4.0};
  double outVals[4];
  int32_t outRows[4], outCols[4];
  int64_t count = 0;
  EXPECT_EQ(cooUpperTriangle(vals, rows, cols, outVals, outRows, outCols, 4, &count), 3);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::vector<double>(outVals, outVals + 3), (std::vector<double>{1.0, 3.0, 4.0}));
  EXPECT_EQ(std::vector<int32_t>(outRows, outRows + 3), (std::vector<int32_t>{0, 1, 1}));
  EXPECT_EQ(std::vector<int32_t>(outCols, outCols + 3), (std::vector<int32_t>{1, 1, 3}));
}

TEST(SparseTriangle, OneBasedCompressedUpperPart) {
  // Full 3 x 3 pattern, 1-based: row 1 {1, 2}, row 2 {1, 2, 3}, row 3 {3, 2}.
  const int64_t rowStart[] = {1, 3, 6, 8};
  const int32_t cols[] = {1, 2, 1, 2, 3, 3, 2};
  const double vals[] = {1, 2, 3, 4, 5, 6, 7};
  int64_t outStart[4], count = 0;
  int32_t outCols[7];
  double outVals[7];
  // The result 6 is the closing row start, one more than the 5 kept entries because positions
  // begin at 1.
  EXPECT_EQ(csrUpperPattern1(3, rowStart, cols, outStart, outCols, &count), 6);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(std::vector<int64_t>(outStart, outStart + 4), (std::vector<int64_t>{1, 3, 5, 6}));
  EXPECT_EQ(std::vector<int32_t>(outCols, outCols + 5), (std::vector<int32_t>{1, 2, 2, 3, 3}));
  // This pass is not given outCols, so it must walk the rows in the pattern pass's order; 3 at (2,
  // 1) and 7 at (3, 2) drop out.
  csrUpperValues1(3, rowStart, cols, vals, outVals);
  EXPECT_EQ(std::vector<double>(outVals, outVals + 5), (std::vector<double>{1, 2, 4, 5, 6}));
}

TEST(SparsePrint, Listings) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const std::string rule(40, '=');
  const int32_t rows[] = {0, 2}, cols[] = {1, 0};
  const double vals[] = {1.5, -2.0, 3.0};
  printCooMatrix(zc.get(), 2, vals, rows, cols);
  EXPECT_EQ(out.text(),
            rule + "\nrow=0, col=1, val=1.500000\nrow=2, col=0, val=-2.000000\n" + rule + "\n");
  out.clear();
  // Here 3 is the number of values and 2 the values per line, so the last line is short.
  printDenseMatrix(zc.get(), 3, 2, vals);
  EXPECT_EQ(out.text(), rule + "\n1.500000 -2.000000 \n3.000000 \n" + rule + "\n");
}

}  // namespace
