#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "linalg/blas_table.h"
#include "linalg/vector_kernels.h"
#include "support/test_support.h"

namespace {

int libraryCopies = 0;
// Indexes straight from the given pointers, without moving the start for a negative increment, so
// it suits positive strides only. Its signature has to match the one the caller uses, because the
// table stores it as an untyped pointer.
extern "C" void countingDcopy(int n, const double *x, int incx, double *y, int incy) {
  ++libraryCopies;
  for (int k = 0; k < n; ++k) y[k * incy] = x[k * incx];
}

struct CopyCase {
  int32_t n, incx, incy;
  std::vector<int32_t> x, yBefore, yAfter;
};

// With a negative increment the walk starts at offset (1 - n) * inc: for n = 3 and incx = -1 that
// is index 2, so 1, 2, 3 is read as 3, 2, 1. Two negative increments cancel out, an increment of 0
// repeats the first entry, and n <= 0 leaves y alone.
TEST(VectorKernels, StridedIntCopiesFollowTheBlasConvention) {
  zvtest::ContextFixture zc;
  const CopyCase cases[] = {
      {3, -1, 1, {1, 2, 3}, {0, 0, 0}, {3, 2, 1}},
      {3, 1, -1, {1, 2, 3}, {0, 0, 0}, {3, 2, 1}},
      {3, -1, -1, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}},
      {2, 2, 1, {1, 2, 3}, {0, 0, 0}, {1, 3, 0}},
      {3, 0, 1, {7, 8, 9}, {0, 0, 0}, {7, 7, 7}},
      {3, 1, 1, {4, 5, 6}, {0, 0, 0}, {4, 5, 6}},
      {0, 1, 1, {4, 5, 6}, {9, 9, 9}, {9, 9, 9}},
      {-2, 1, 1, {4, 5, 6}, {9, 9, 9}, {9, 9, 9}},
  };
  for (const CopyCase &c : cases) {
    std::vector<int32_t> y = c.yBefore;
    vecIcopy(zc.get(), c.n, c.x.data(), c.incx, y.data(), c.incy);
    EXPECT_EQ(y, c.yAfter) << "n=" << c.n << " incx=" << c.incx << " incy=" << c.incy;
    std::vector<int32_t> y64 = c.yBefore;
    vecIcopy_64(zc.get(), c.n, c.x.data(), c.incx, y64.data(), c.incy);
    EXPECT_EQ(y64, c.yAfter);
  }
}

TEST(VectorKernels, WideCopiesKeepEveryBit) {
  zvtest::ContextFixture zc;
  // 2^53 + 1 has no exact double, so a copy that went through floating point would change it.
  const std::vector<int64_t> x = {(int64_t{1} << 53) + 1, -7, std::numeric_limits<int64_t>::min()};
  std::vector<int64_t> y(3), y2(3);
  vecLcopy(zc.get(), 3, x.data(), -1, y.data(), 1);
  EXPECT_EQ(y, (std::vector<int64_t>{x[2], x[1], x[0]}));
  vecLcopy2(zc.get(), 3, x.data(), 1, y2.data(), 1);
  EXPECT_EQ(y2, x);
  const std::vector<double> d = {1.5, -0.0, std::numeric_limits<double>::infinity(), 2.0};
  std::vector<double> e(4, 9.0);
  // The destination starts at (1 - 2) * -2 = 2, so d[0] lands in e[2] and d[2] in e[0]; e[1] and
  // e[3] keep their 9.
  blasDcopy_64(zc.get(), 2, d.data(), 2, e.data(), -2);
  EXPECT_EQ(e, (std::vector<double>{std::numeric_limits<double>::infinity(), 9.0, 1.5, 9.0}));
}

TEST(VectorKernels, FillsTouchOnlyTheStridedEntries) {
  zvtest::ContextFixture zc;
  struct FillCase {
    int32_t n, incx;
    double value;
    std::vector<double> after;
  };
  // Unlike the copies, a fill with a zero or negative stride does nothing at all.
  const FillCase cases[] = {
      {3, 2, 0.0, {0, 9, 0, 9, 0, 9}},
      {3, 2, 4.0, {4, 9, 4, 9, 4, 9}},
      {6, 1, 0.0, {0, 0, 0, 0, 0, 0}},
      {4, 1, -2.5, {-2.5, -2.5, -2.5, -2.5, 9, 9}},
      {3, 0, 0.0, {9, 9, 9, 9, 9, 9}},
      {3, -1, 1.0, {9, 9, 9, 9, 9, 9}},
      {0, 1, 1.0, {9, 9, 9, 9, 9, 9}},
  };
  for (const FillCase &c : cases) {
    std::vector<double> x(6, 9.0), x64(6, 9.0);
    vecDfill(zc.get(), c.n, c.value, x.data(), c.incx);
    vecDfill_64(zc.get(), c.n, c.value, x64.data(), c.incx);
    EXPECT_EQ(x, c.after) << "n=" << c.n << " incx=" << c.incx;
    EXPECT_EQ(x64, c.after);
  }
  std::vector<int32_t> ints(5, 1);
  // Starting at index 1 with stride 3 reaches entries 1 and 4.
  vecIfill(zc.get(), 2, -3, ints.data() + 1, 3);
  EXPECT_EQ(ints, (std::vector<int32_t>{1, -3, 1, 1, -3}));
  std::vector<int64_t> longs(3, 1);
  vecLfill(zc.get(), 3, int64_t{1} << 40, longs.data(), 1);
  EXPECT_EQ(longs, (std::vector<int64_t>(3, int64_t{1} << 40)));
  std::vector<char> chars(4, 'a');
  vecCfill(zc.get(), 2, 'z', chars.data(), 2);
  EXPECT_EQ(std::string(chars.begin(), chars.end()), "zaza");
}

TEST(VectorKernels, DebugTimingCountsOnlyCallsThatWork) {
  zvtest::ContextFixture zc;
  std::vector<double> x(4, 1.0), y(4);
  // Neither 0 nor 2 turns counting on; the value 1 set below does.
  for (int debug : {0, 2}) {
    zc->options.debug = debug;
    vecDfill(zc.get(), 4, 0.0, x.data(), 1);
    blasDcopy_64(zc.get(), 4, x.data(), 1, y.data(), 1);
    vecDmul(zc.get(), 4, x.data(), x.data(), y.data());
  }
  EXPECT_EQ(zc->blasCallCount, 0);
  EXPECT_EQ(zc->timers->wallTotal[8], 0.0f);

  zc->options.debug = 1;
  // Empty and negative lengths return without being counted, and the null pointers are not read.
  vecDfill(zc.get(), 0, 0.0, x.data(), 1);
  vecIcopy(zc.get(), -1, nullptr, 1, nullptr, 1);
  EXPECT_EQ(zc->blasCallCount, 0);
  vecDfill(zc.get(), 4, 0.0, x.data(), 1);
  EXPECT_EQ(zc->blasCallCount, 1);
  blasDcopy_64(zc.get(), 4, x.data(), 1, y.data(), 1);
  vecLfill(zc.get(), 1, 5, reinterpret_cast<int64_t *>(y.data()), 1);
  EXPECT_EQ(zc->blasCallCount, 3);
  EXPECT_GE(zc->timers->wallTotal[8], 0.0f);
  // Slot 8 receives all of the kernel time; the others must stay exactly zero.
  for (int slot = 0; slot < TIMER_WALL_SLOTS; ++slot) {
    if (slot != 8) {
      EXPECT_EQ(zc->timers->wallTotal[slot], 0.0f) << slot;
    }
  }
}

TEST(VectorKernels, DoubleCopiesUseTheBlasBackEnd) {
  zvtest::ContextFixture zc;
  BlasFunctionTable table{};
  table.entries[BLAS_ENTRY_DCOPY] = reinterpret_cast<void *>(&countingDcopy);
  const double x[] = {1, 2, 3, 4};
  struct Case {
    int32_t selection, setUp;
    BlasFunctionTable *table;
    int libraryCalls;
  };
  // The library routine runs only if all three hold: selection 2, layer set up and table present.
  // Each other row breaks at least one of them and must still copy correctly.
  const Case cases[] = {
      {2, 1, &table, 1},    // run-time library
      {2, 0, &table, 0},    // layer not set up yet: built-in copy
      {0, 1, &table, 0},    // built-in selection
      {2, 1, nullptr, 0},   // no library opened
      {1, 1, nullptr, 0},   // platform CBLAS
  };
  zc->options.debug = 1;
  for (const Case &c : cases) {
    zc->blasSelection = c.selection;
    zc->blasSetUp = c.setUp;
    zc->blasTable = c.table;
    libraryCopies = 0;
    // The count runs on across the cases, so each is measured against its own start: one more per
    // copy, whoever performs it.
    const int32_t before = zc->blasCallCount;
    double y[4] = {0, 0, 0, 0};
    blasDcopy_64(zc.get(), 2, x, 2, y, 1);
    EXPECT_EQ(std::vector<double>(y, y + 4), (std::vector<double>{1, 3, 0, 0})) << c.selection;
    EXPECT_EQ(libraryCopies, c.libraryCalls) << c.selection << " " << c.setUp;
    EXPECT_EQ(zc->blasCallCount, before + 1);
  }
  // The table is declared after the fixture and so is destroyed before it; clearing the pointer
  // keeps the context from holding a dead address during teardown.
  zc->blasTable = nullptr;
}

TEST(VectorKernels, NormAndProducts) {
  zvtest::ContextFixture zc;
  const double x[] = {1, -9, 3, 5};
  EXPECT_EQ(vecNormInf(zc.get(), 2, x, 2), 3.0);
  EXPECT_EQ(vecNormInf(zc.get(), 4, x, 1), 9.0);
  // Stride 0 reads the first entry four times, hence 1 and not 9.
  EXPECT_EQ(vecNormInf(zc.get(), 4, x, 0), 1.0);
  EXPECT_EQ(vecNormInf(zc.get(), 0, nullptr, 1), 0.0);
  const double ties[] = {-4, 4, 2};
  EXPECT_EQ(vecNormInf(zc.get(), 3, ties, 1), 4.0);

  const double d[] = {2, -1, 0.5};
  double y[] = {1, 2, 3}, w[] = {7, 7, 7};
  vecDmul(zc.get(), 3, d, y, w);
  EXPECT_EQ(std::vector<double>(w, w + 3), (std::vector<double>{2, -2, 1.5}));
  // The output may be the same array as the second factor.
  vecDmul(zc.get(), 3, d, y, y);  // in place
  EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{2, -2, 1.5}));

  double z[] = {0, 0, 0, 0};
  // The stride applies to both arrays: 1 and 3 are scaled to -2 and -6 and written to z[0] and
  // z[2].
  vecDscaleCopy(zc.get(), 2, x, 2, z, -2.0);
  EXPECT_EQ(std::vector<double>(z, z + 4), (std::vector<double>{-2, 0, -6, 0}));
}

}  // namespace
