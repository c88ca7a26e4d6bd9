/*
 * Checks the sparse matrix-vector products, from compressed rows and from coordinates, against
 * dense products, hand-computed numbers and one another. The table kKernels puts the products
 * behind one call signature, and two tests loop over it, using Shape to choose the lengths of x
 * and y and the expected result. The other tests call products directly for empty input, rows out
 * of range, handle slots, thread and size limits and call counts. blasSelection in the context
 * switches between built-in loops and the library and has to be set before the call. The OpenMP
 * thread count outlives a test, so tests that change it restore it.
 */
#include "linalg/sparse_products.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/mkl/mkl_spblas.h"
#include "sparse_fixtures.h"
#include "support/test_support.h"

namespace {

using namespace mkl;
using sparsetest::Coo;
using sparsetest::Csr;

// Fills y before a product that must overwrite it. A position that is skipped, or added to without
// being cleared, stays NaN, and NaN fails both the tolerance and the equality checks.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Transposed swaps the lengths of x and y. The two symmetric shapes take one stored triangle of a
// square matrix, and SymmetricAdd adds the product to what y already holds.
enum class Shape { General, Transposed, Symmetric, SymmetricAdd };

struct Kernel {
  const char *name;
  Shape shape;
  // Computes into y for the matrix m (in m's base) and its compressed rows c.
  std::function<void(ZV_context *, const Coo &, const Csr &, const double *, double *)> run;
};

// The lambdas hide the different argument orders and index widths. Compressed-row products read c
// and take their sizes from m; coordinate products ignore c. A name is more than a label:
// ThreadedProductsAreReproducible picks its kernels by the prefix "csr".
const Kernel kKernels[] = {
    {"csrMatVec", Shape::General,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       // The column count comes before the row count. The 1 goes with a null handle slot; with 0
       // the product expects its handle in the slot, as KeptHandleSlot shows.
       csrMatVec(zc, m.base, 1, m.ncols, m.nrows, m.nnz(), nullptr, c.vals.data(),
                 c.rowStart.data(), c.cols64.data(), x, y);
     }},
    {"csrMatTransVec", Shape::Transposed,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       csrMatTransVec(zc, m.base, 1, m.ncols, m.nrows, m.nnz(), nullptr, c.vals.data(),
                      c.rowStart.data(), c.cols64.data(), x, y);
     }},
    {"csrMatVec_32", Shape::General,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       csrMatVec_32(zc, m.base, 0, m.nrows, 0, c.vals.data(), c.rowStart.data(), c.cols.data(), x,
                    y);
     }},
    {"csrMatTransVec_32", Shape::Transposed,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       csrMatTransVec_32(zc, m.base, m.ncols, m.nrows, 0, c.vals.data(), c.rowStart.data(),
                         c.cols.data(), x, y);
     }},
    {"cooMatVec", Shape::General,
     [](ZV_context *zc, const Coo &m, const Csr &, const double *x, double *y) {
       cooMatVec(zc, m.base, 0, m.nrows, m.nnz(), m.vals.data(), m.rows.data(), m.cols.data(), x,
                 y);
     }},
    {"cooMatTransVec", Shape::Transposed,
     [](ZV_context *zc, const Coo &m, const Csr &, const double *x, double *y) {
       cooMatTransVec(zc, m.base, m.ncols, m.nrows, m.nnz(), m.vals.data(), m.rows.data(),
                      m.cols.data(), x, y);
     }},
    {"cooMatTransVec_64", Shape::Transposed,
     [](ZV_context *zc, const Coo &m, const Csr &, const double *x, double *y) {
       // The 64-bit copies of the indices live just for this call.
       std::vector<int64_t> rows(m.rows.begin(), m.rows.end()), cols(m.cols.begin(), m.cols.end());
       cooMatTransVec_64(zc, m.base, m.ncols, m.nrows, m.nnz(), m.vals.data(), rows.data(),
                         cols.data(), x, y);
     }},
    {"csrSymMatVec", Shape::Symmetric,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       csrSymMatVec(zc, m.base, m.nrows, c.vals.data(), c.rowStart.data(), c.cols.data(), x, y);
     }},
    {"csrSymMatVec_64", Shape::Symmetric,
     [](ZV_context *zc, const Coo &m, const Csr &c, const double *x, double *y) {
       csrSymMatVec_64(zc, m.base, 1, m.nrows, nullptr, c.vals.data(), c.rowStart.data(),
                       c.cols64.data(), x, y);
     }},
    {"cooSymMatVec", Shape::Symmetric,
     [](ZV_context *zc, const Coo &m, const Csr &, const double *x, double *y) {
       cooSymMatVec(zc, m.base, m.nrows, m.nnz(), m.vals.data(), m.rows.data(), m.cols.data(), x,
                    y);
     }},
    {"cooSymMatVecAdd", Shape::SymmetricAdd,
     [](ZV_context *zc, const Coo &m, const Csr &, const double *x, double *y) {
       // Adds into y, so y must hold numbers on entry; a NaN fill would spoil the result.
       cooSymMatVecAdd(zc, m.base, 0, m.nnz(), m.vals.data(), m.rows.data(), m.cols.data(), x, y);
     }},
};

bool symmetric(Shape s) {
  return s == Shape::Symmetric || s == Shape::SymmetricAdd;
}

// Every product, both index bases, built-in and library selection, against a
// dense product; entries come unordered and with duplicates.
TEST(SparseProducts, MatchDenseProductInBothBases) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(7);
  for (const Kernel &k : kKernels) {
    const bool sym = symmetric(k.shape);
    // A symmetric matrix must be square. The others are 17 x 23, so that swapped row and column
    // counts do not go unnoticed.
    const int32_t nrows = sym ? 23 : 17, ncols = 23;
    const Coo m0 = sparsetest::randomCoo(gen, nrows, ncols, 90, sym);
    const std::vector<double> a = sparsetest::dense(m0, sym);
    const bool transposed = k.shape == Shape::Transposed;
    const std::vector<double> x = sparsetest::randomVector(gen, transposed ? nrows : ncols);
    // Computed once from the 0-based m0. The index base changes how positions are written, not the
    // product, so the same numbers serve both bases and both selections.
    std::vector<double> expected = sparsetest::denseProduct(a, nrows, ncols, x, transposed);
    const std::vector<double> start = sparsetest::randomVector(gen, expected.size());
    if (k.shape == Shape::SymmetricAdd)
      for (size_t i = 0; i < expected.size(); ++i) expected[i] += start[i];
    for (int32_t base : {0, 1}) {
      for (int32_t selection : {0, 1}) {
        SCOPED_TRACE(std::string(k.name) + " base " + std::to_string(base) + " selection " +
                     std::to_string(selection));
        zc->blasSelection = selection;
        // Shifts the indices first, since toCsr carries the base of its input over into the row
        // starts and columns.
        const Coo m = sparsetest::withBase(m0, base);
        const Csr c = sparsetest::toCsr(m);
        std::vector<double> y =
            k.shape == Shape::SymmetricAdd ? start : std::vector<double>(expected.size(), kNaN);
        k.run(zc.get(), m, c, x.data(), y.data());
        for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], expected[i], 1e-12) << i;
      }
    }
  }
}

TEST(SparseProducts, EmptyCompressedRowProductsGiveZero) {
  zvtest::ContextFixture zc;
  zc->blasSelection = 1;
  // Row 0 holds 5.0 in column 0, row 1 is empty and row 2 holds 7.0 in column 1, so with x all
  // ones the full 3 x 2 product would be 5, 0, 7.
  const int64_t rowStart[] = {0, 1, 1, 2};
  const int64_t cols[] = {0, 1};
  const double vals[] = {5.0, 7.0}, x[] = {1.0, 1.0, 1.0};
  struct Case {
    int32_t nrows, ncols;
    int64_t nnz;
  };
  // The arrays stay the same and the sizes passed decide. With nnz 0 the result is zero although
  // the row starts still describe two entries. Without rows the transposed product must still
  // clear its 2 outputs, and without columns the plain one its 3.
  for (const Case &c : {Case{3, 2, 0}, Case{0, 2, 2}, Case{3, 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.nrows) + "x" + std::to_string(c.ncols) + " nnz " +
                 std::to_string(c.nnz));
    std::vector<double> y(3, kNaN);
    csrMatVec(zc.get(), 0, 1, c.ncols, c.nrows, c.nnz, nullptr, vals, rowStart, cols, x, y.data());
    for (int32_t i = 0; i < c.nrows; ++i) EXPECT_EQ(y[i], 0.0);
    y.assign(3, kNaN);
    csrMatTransVec(zc.get(), 0, 1, c.ncols, c.nrows, c.nnz, nullptr, vals, rowStart, cols, x,
                   y.data());
    for (int32_t j = 0; j < c.ncols; ++j) EXPECT_EQ(y[j], 0.0);
  }
}

TEST(SparseProducts, CoordinateEntriesOutsideTheRowsAreSkipped) {
  zvtest::ContextFixture zc;
  // Entry 1 has row 2 == nrows, entry 2 row -1: both are ignored.
  const int32_t rows[] = {0, 2, -1, 1}, cols[] = {1, 0, 0, 1};
  const double vals[] = {2.0, 100.0, 100.0, 3.0};
  const double x[] = {1.0, 10.0};
  double y[2] = {kNaN, kNaN};
  // Row 0 gets 2.0 * 10 = 20 and row 1 gets 3.0 * 10 = 30. Writing for the two ignored entries
  // would land outside y.
  cooMatVec(zc.get(), 0, 0, 2, 4, vals, rows, cols, x, y);
  EXPECT_EQ(y[0], 20.0);
  EXPECT_EQ(y[1], 30.0);
  // Here the row selects from x, so the ignored entries would read x[2] and x[-1]. Both lie in
  // column 0, which therefore stays 0, while column 1 gets 2.0 * 1 + 3.0 * 10 = 32.
  cooMatTransVec(zc.get(), 0, 2, 2, 4, vals, rows, cols, x, y);
  EXPECT_EQ(y[0], 0.0);
  EXPECT_EQ(y[1], 2.0 + 30.0);
}

TEST(SparseProducts, CoordinateSymmetricSmallCases) {
  zvtest::ContextFixture zc;
  struct Case {
    int32_t row, col;
    double x0, x1, y0, y1;
  };
  // A diagonal entry counts once: 2 * 3 = 6, not 12. An entry at (0, 1) acts in both places: y0 =
  // 2 * x1 = 6 and y1 = 2 * x0 = 2.
  for (const Case &c : {Case{1, 1, 0.0, 3.0, 0.0, 6.0}, Case{0, 1, 1.0, 3.0, 6.0, 2.0}}) {
    const double vals[] = {2.0}, x[] = {c.x0, c.x1};
    double y[2] = {kNaN, kNaN};
    cooSymMatVec(zc.get(), 0, 2, 1, vals, &c.row, &c.col, x, y);
    EXPECT_EQ(y[0], c.y0);
    EXPECT_EQ(y[1], c.y1);
  }
}

// A kept handle is used as is; an empty handle slot makes the library call
// fail, and the product comes from the plain loop after the debug line.
TEST(SparseProducts, KeptHandleSlot) {
  zvtest::ContextFixture zc;
  zc->blasSelection = 1;
  zvtest::OutputCapture out(zc.get());
  std::mt19937 gen(3);
  const Coo m = sparsetest::withBase(sparsetest::randomCoo(gen, 6, 4, 12), 1);
  const Csr c = sparsetest::toCsr(m);
  const std::vector<double> a = sparsetest::dense(m), x = sparsetest::randomVector(gen, 6);
  const std::vector<double> expected = sparsetest::denseProduct(a, 6, 4, x, true);

  sparse_matrix_t handle = nullptr;
  // The row ends are the row starts shifted by one, so one array serves for both. The casts fit
  // the library's non-const parameters, and c must outlive the handle, which refers to its arrays.
  auto *starts = const_cast<int64_t *>(c.rowStart.data());
  ASSERT_EQ(mkl_sparse_d_create_csr(&handle, SPARSE_INDEX_BASE_ONE, 6, 4, starts, starts + 1,
                                    const_cast<int64_t *>(c.cols64.data()),
                                    const_cast<double *>(c.vals.data())),
            SPARSE_STATUS_SUCCESS);
  void *slot = handle;
  struct Case {
    void *slotValue;
    int32_t debug;
    const char *line;
  };
  // With debug 1 a failed library call prints a line, so silence in the first case means the kept
  // handle worked. The second case takes the fallback without a message, the third with one. The
  // numbers are the same in all three.
  for (const Case &k : {Case{handle, 1, ""}, Case{nullptr, 0, ""},
                        Case{nullptr, 1, " ERROR: mkl_sparse_d_mv (ATv)\n"}}) {
    slot = k.slotValue;
    zc->options.debug = k.debug;
    out.clear();
    std::vector<double> y(4, kNaN);
    csrMatTransVec(zc.get(), 1, 0, 4, 6, m.nnz(), &slot, c.vals.data(), c.rowStart.data(),
                   c.cols64.data(), x.data(), y.data());
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(y[j], expected[j], 1e-12);
    EXPECT_EQ(out.text(), k.line);
  }
  // After the failed call the slot is still empty: the product does not put a handle of its own
  // there.
  EXPECT_EQ(slot, nullptr);
  // The product left the kept handle alone: it is still there to release.
  EXPECT_EQ(mkl_sparse_destroy(handle), SPARSE_STATUS_SUCCESS);

  out.clear();
  std::vector<double> y(6, kNaN);
  const std::vector<double> x4 = sparsetest::randomVector(gen, 4);
  // The plain product behaves alike when it gets no slot address at all. debug is still 1 from the
  // last case above, which is why the line appears.
  csrMatVec(zc.get(), 1, 0, 4, 6, m.nnz(), nullptr, c.vals.data(), c.rowStart.data(),
            c.cols64.data(), x4.data(), y.data());
  EXPECT_EQ(out.text(), " ERROR: mkl_sparse_d_mv (Av)\n");
  const std::vector<double> expectedAv = sparsetest::denseProduct(a, 6, 4, x4, false);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(y[i], expectedAv[i], 1e-12);
}

// The library's symmetric product needs two threads and a million entries;
// an empty handle slot shows whether it was tried.
TEST(SparseProducts, SymmetricLibraryPathNeedsThreadsAndSize) {
  zvtest::ContextFixture zc;
  zc->blasSelection = 1;
  zc->options.debug = 1;
  zvtest::OutputCapture out(zc.get());
  const int32_t n = 1000000;
  std::vector<int64_t> rowStart(n + 1), cols(n);
  std::vector<double> vals(n), x(n), y(n);
  // A diagonal matrix has one entry per row, so n is also the entry count, and the same arrays
  // describe the smaller matrix of order n - 1.
  for (int32_t i = 0; i < n; ++i) {
    rowStart[i + 1] = i + 1;
    cols[i] = i;
    vals[i] = 2.0;
    x[i] = i % 7;
  }
  const int savedThreads = omp_get_max_threads();
  struct Case {
    int threads;
    int32_t n;
    bool tried;
  };
  // The first two cases miss one condition each by the smallest step, one thread instead of two
  // and 999999 entries instead of 1000000; the third meets both.
  for (const Case &k : {Case{1, n, false}, Case{2, n - 1, false}, Case{2, n, true}}) {
    SCOPED_TRACE(std::to_string(k.threads) + " threads, n " + std::to_string(k.n));
    omp_set_num_threads(k.threads);
    out.clear();
    void *slot = nullptr;
    csrSymMatVec_64(zc.get(), 0, 0, k.n, &slot, vals.data(), rowStart.data(), cols.data(), x.data(),
                    y.data());
    EXPECT_EQ(out.text(), k.tried ? " ERROR: mkl_sparse_d_mv (Hv)\n" : "");
    // The result is right whether or not the library was tried. For order 999999 the last row is
    // 999998, and 999998 % 7 = 6 gives 12.
    EXPECT_EQ(y[k.n - 1], 2.0 * ((k.n - 1) % 7));
  }
  omp_set_num_threads(savedThreads);
}

// Only debug 1 counts the calls and times them.
TEST(SparseProducts, DebugOneCountsCallsAndTimesSlots) {
  zvtest::ContextFixture zc;
  const int64_t rowStart[] = {0, 1};
  const int64_t cols64[] = {0};
  const int32_t rows[] = {0}, cols[] = {0};
  const double vals[] = {1.0}, x[] = {1.0};
  double y[1];
  // One product with A, two with A^T (compressed and coordinate) and one symmetric, which gives
  // the counts 1, 2 and 1 expected below.
  auto runAll = [&]() {
    csrMatVec(zc.get(), 0, 1, 1, 1, 1, nullptr, vals, rowStart, cols64, x, y);
    csrMatTransVec(zc.get(), 0, 1, 1, 1, 1, nullptr, vals, rowStart, cols64, x, y);
    cooMatTransVec(zc.get(), 0, 1, 1, 1, vals, rows, cols, x, y);
    cooSymMatVec(zc.get(), 0, 1, 1, vals, rows, cols, x, y);
  };
  for (int32_t debug : {0, 2}) {
    zc->options.debug = debug;
    runAll();
  }
  EXPECT_EQ(zc->avProductCount + zc->atvProductCount + zc->hvProductCount, 0);
  // Exactly zero, not merely small: no time at all may have been added to these slots.
  for (int slot : {34, 35, 36}) EXPECT_EQ(zc->timers->wallTotal[slot], 0.0f) << slot;
  zc->options.debug = 1;
  runAll();
  EXPECT_EQ(zc->avProductCount, 1);
  EXPECT_EQ(zc->atvProductCount, 2);
  EXPECT_EQ(zc->hvProductCount, 1);
}

}  // namespace

// Above the threading threshold the compressed-row products run in row
// pieces: one, four and seven threads agree bit for bit, and agree to
// rounding with the coordinate loops (a different code).
TEST(SparseProducts, ThreadedProductsAreReproducible) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(11);
  const int savedThreads = omp_get_max_threads();
  for (const Kernel &k : kKernels) {
    // rfind with position 0 tests for a prefix. The coordinate kernels are left out because they
    // supply the reference, and this also drops cooSymMatVecAdd, which could not start from NaN.
    if (std::string(k.name).rfind("csr", 0) != 0) continue;
    const bool sym = symmetric(k.shape), transposed = k.shape == Shape::Transposed;
    // 240000 entries average 6 a row in the general shapes and 12 in the symmetric ones. That is
    // below the million that SymmetricLibraryPathNeedsThreadsAndSize shows for csrSymMatVec_64, so
    // its library path is not tried here.
    const int32_t nrows = sym ? 20000 : 40000, ncols = sym ? 20000 : 10000;
    const Coo m = sparsetest::withBase(sparsetest::randomCoo(gen, nrows, ncols, 240000, sym), 1);
    const Csr c = sparsetest::toCsr(m);
    const std::vector<double> x = sparsetest::randomVector(gen, transposed ? nrows : ncols);
    const size_t ny = transposed ? ncols : nrows;
    std::vector<double> reference(ny);
    if (sym) {
      cooSymMatVec(zc.get(), 1, nrows, m.nnz(), m.vals.data(), m.rows.data(), m.cols.data(),
                   x.data(), reference.data());
    } else if (transposed) {
      cooMatTransVec(zc.get(), 1, ncols, nrows, m.nnz(), m.vals.data(), m.rows.data(),
                     m.cols.data(), x.data(), reference.data());
    } else {
      cooMatVec(zc.get(), 1, 0, nrows, m.nnz(), m.vals.data(), m.rows.data(), m.cols.data(),
                x.data(), reference.data());
    }
    for (int32_t selection : {0, 1}) {
      SCOPED_TRACE(std::string(k.name) + " selection " + std::to_string(selection));
      zc->blasSelection = selection;
      std::vector<double> one(ny, kNaN), four(ny, kNaN), seven(ny, kNaN);
      omp_set_num_threads(1);
      k.run(zc.get(), m, c, x.data(), one.data());
      omp_set_num_threads(4);
      k.run(zc.get(), m, c, x.data(), four.data());
      omp_set_num_threads(7);
      k.run(zc.get(), m, c, x.data(), seven.data());
      // Exact equality of doubles holds because neither the split into pieces nor the order in
      // which partial sums are combined depends on the thread count. A change that ties either to
      // the number of threads would alter the rounding and fail here.
      EXPECT_EQ(four, one);
      EXPECT_EQ(seven, one);
      // The coordinate loop adds the same terms in entry order rather than row by row, so rounding
      // differs and a tolerance is needed.
      for (size_t i = 0; i < ny; ++i) EXPECT_NEAR(one[i], reference[i], 1e-12) << i;
    }
  }
  omp_set_num_threads(savedThreads);
}
