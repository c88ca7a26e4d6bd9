/*
 * Checks the sparse matrix routines against dense arithmetic done with the fixtures. A random
 * coordinate matrix becomes compressed rows, handleOver wraps those in a handle, and the routine
 * under test either updates a vector or makes a new handle that exportOf and upperOf turn back
 * into a dense array for comparison. Handles made by a product are destroyed like the input ones,
 * and exported pointers are used only before that. The last two tests compare a product across
 * thread counts and check the status codes of refused calls.
 */
#include "platform/mkl/mkl_spblas.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <string>

#include "../linalg/sparse_fixtures.h"

namespace {

using namespace mkl;
using sparsetest::Coo;
using sparsetest::Csr;

// A handle over a fixture matrix's compressed rows (kept alive by the caller).
sparse_matrix_t handleOver(Csr &c, int64_t nrows, int64_t ncols, bool withValues = true) {
  sparse_matrix_t h = nullptr;
  // Row i runs from rowStart[i] to rowStart[i + 1], so one array of nrows + 1 entries, passed
  // twice with an offset of one, gives both the starts and the ends. A null value array makes a
  // handle that holds only the pattern.
  EXPECT_EQ(mkl_sparse_d_create_csr(&h, static_cast<sparse_index_base_t>(c.base), nrows, ncols,
                                    c.rowStart.data(), c.rowStart.data() + 1, c.cols64.data(),
                                    withValues ? c.vals.data() : nullptr),
            SPARSE_STATUS_SUCCESS);
  return h;
}

// What an export hands out: pointers to the arrays behind the handle, not copies, so they must be
// read before the handle is destroyed. Entries of start, end and colIndx count from base.
struct Exported {
  sparse_index_base_t base;
  int64_t rows, cols;
  int64_t *start, *end, *colIndx;
  double *values;
};

Exported exportOf(sparse_matrix_t h) {
  // Zeroed first, so an export that writes nothing leaves rows at 0 and upperOf then returns an
  // empty array instead of following null pointers.
  Exported e{};
  EXPECT_EQ(mkl_sparse_d_export_csr(h, &e.base, &e.rows, &e.cols, &e.start, &e.end, &e.colIndx,
                                    &e.values),
            SPARSE_STATUS_SUCCESS);
  return e;
}

// Dense upper triangle of a product result; columns must ascend in every row.
std::vector<double> upperOf(const Exported &e) {
  std::vector<double> c(e.rows * e.cols, 0.0);
  for (int64_t i = 0; i < e.rows; ++i) {
    // Row pointers count from the base, array positions from 0: with base 1 the first row has
    // start 1 and begins at p = 0.
    for (int64_t p = e.start[i] - e.base; p < e.end[i] - e.base; ++p) {
      const int64_t j = e.colIndx[p] - e.base;
      EXPECT_GE(j, i);
      // The first entry of a row has no predecessor to compare with. The strict comparison also
      // rules out a column stored twice.
      if (p > e.start[i] - e.base) {
        EXPECT_LT(e.colIndx[p - 1], e.colIndx[p]);
      }
      c[i * e.cols + j] = e.values[p];
    }
  }
  return c;
}

// Compares only j >= i, because upperOf leaves zeros below the diagonal while the dense reference
// fills both triangles.
void expectUpperNear(const std::vector<double> &got, const std::vector<double> &full, int64_t n) {
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = i; j < n; ++j)
      EXPECT_NEAR(got[i * n + j], full[i * n + j], 1e-12) << i << "," << j;
}

// Each case computes y = 2 op(A) x + 0.5 y, so both the scaling of the product and the use of the
// old y are checked.
TEST(SparseLibrary, ProductsScaleAndAddIntoY) {
  std::mt19937 gen(21);
  struct Case {
    const char *name;
    matrix_descr descr;
    sparse_operation_t op;
    int32_t nrows, ncols;
    int64_t nnz;
  };
  const Case cases[] = {
      {"general",
       {SPARSE_MATRIX_TYPE_GENERAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_NON_UNIT},
       SPARSE_OPERATION_NON_TRANSPOSE,
       30000,
       20,
       90000},
      {"general transposed",
       {SPARSE_MATRIX_TYPE_GENERAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_NON_UNIT},
       SPARSE_OPERATION_TRANSPOSE,
       40,
       30,
       200},
      {"symmetric lower",
       {SPARSE_MATRIX_TYPE_SYMMETRIC, SPARSE_FILL_MODE_LOWER, SPARSE_DIAG_NON_UNIT},
       SPARSE_OPERATION_NON_TRANSPOSE,
       25,
       25,
       120},
      {"symmetric upper, unit diagonal",
       {SPARSE_MATRIX_TYPE_SYMMETRIC, SPARSE_FILL_MODE_UPPER, SPARSE_DIAG_UNIT},
       SPARSE_OPERATION_NON_TRANSPOSE,
       25,
       25,
       120},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Coo m = sparsetest::withBase(sparsetest::randomCoo(gen, k.nrows, k.ncols, k.nnz), 1);
    Csr c = sparsetest::toCsr(m);
    // The expected matrix: the triangle the descriptor names, mirrored.
    Coo used = m;
    if (k.descr.type == SPARSE_MATRIX_TYPE_SYMMETRIC) {
      used.rows.clear(), used.cols.clear(), used.vals.clear();
      for (int64_t e = 0; e < m.nnz(); ++e) {
        const bool diagonal = m.rows[e] == m.cols[e];
        const bool upper = m.rows[e] < m.cols[e];
        // A diagonal entry is dropped when the descriptor declares a unit diagonal, an
        // off-diagonal one when it lies in the other triangle. With the lower mode, entry (2,5)
        // gives true != false and is skipped, while (5,2) gives false != false and stays.
        if (diagonal ? k.descr.diag == SPARSE_DIAG_UNIT
                     : upper != (k.descr.mode == SPARSE_FILL_MODE_UPPER))
          continue;
        used.rows.push_back(m.rows[e]), used.cols.push_back(m.cols[e]),
            used.vals.push_back(m.vals[e]);
      }
      // A unit diagonal stands for ones whatever is stored, so they are added here in place of the
      // dropped entries. Indices run from 1 because the matrix was shifted to base 1; in the other
      // cases the loop does not run.
      for (int32_t i = 1; k.descr.diag == SPARSE_DIAG_UNIT && i <= k.nrows; ++i)
        used.rows.push_back(i), used.cols.push_back(i), used.vals.push_back(1.0);
    }
    const bool transposed = k.op == SPARSE_OPERATION_TRANSPOSE;
    // The transposed product takes x of length nrows and gives y of length ncols, the reverse of
    // the plain one.
    const std::vector<double> x = sparsetest::randomVector(gen, transposed ? k.nrows : k.ncols);
    std::vector<double> y = sparsetest::randomVector(gen, transposed ? k.ncols : k.nrows);
    std::vector<double> expected = sparsetest::denseProduct(
        sparsetest::dense(used, k.descr.type == SPARSE_MATRIX_TYPE_SYMMETRIC), k.nrows, k.ncols, x,
        transposed);
    // Must come before the product, which overwrites the y that this line still needs.
    for (size_t i = 0; i < y.size(); ++i) expected[i] = 2.0 * expected[i] + 0.5 * y[i];

    sparse_matrix_t h = handleOver(c, k.nrows, k.ncols);
    // The hint names the same operation and descriptor as the product below, and precedes the
    // optimize call that makes use of it.
    EXPECT_EQ(mkl_sparse_set_mv_hint(h, k.op, k.descr, 1), SPARSE_STATUS_SUCCESS);
    EXPECT_EQ(mkl_sparse_optimize(h), SPARSE_STATUS_SUCCESS);
    EXPECT_EQ(mkl_sparse_d_mv(k.op, 2.0, h, k.descr, x.data(), 0.5, y.data()),
              SPARSE_STATUS_SUCCESS);
    for (size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], expected[i], 1e-11) << i;
    EXPECT_EQ(mkl_sparse_destroy(h), SPARSE_STATUS_SUCCESS);
  }
}

// A B A^T with a diagonal B keeps the base of A; syrk of the transposed
// operation is A^T A; the counting stage gives the same row pointers.
TEST(SparseLibrary, TripleProducts) {
  std::mt19937 gen(22);
  const int32_t nrows = 18, ncols = 12;
  Coo m = sparsetest::withBase(sparsetest::randomCoo(gen, nrows, ncols, 50), 1);
  Csr c = sparsetest::toCsr(m);
  const std::vector<double> a = sparsetest::dense(m);
  sparse_matrix_t h = handleOver(c, nrows, ncols);

  // B = diag(d) of order ncols, 1-based, with a zero entry left out.
  std::vector<double> d = sparsetest::randomVector(gen, ncols);
  // The entry is absent from B but zero in d, so the dense reference agrees only if a missing
  // diagonal entry counts as zero.
  d[3] = 0.0;
  Coo bd;
  bd.nrows = bd.ncols = ncols;
  bd.base = 1;
  for (int32_t i = 0; i < ncols; ++i)
    if (i != 3) bd.rows.push_back(i + 1), bd.cols.push_back(i + 1), bd.vals.push_back(d[i]);
  Csr b = sparsetest::toCsr(bd);
  sparse_matrix_t hb = handleOver(b, ncols, ncols);
  // The transpose of A in row-major order, ncols by nrows. Passing it to denseAtDA gives (A^T)^T D
  // A^T = A D A^T, so one helper serves both products.
  std::vector<double> at(ncols * nrows);
  for (int32_t i = 0; i < nrows; ++i)
    for (int32_t j = 0; j < ncols; ++j) at[j * nrows + i] = a[i * ncols + j];

  sparse_matrix_t abat = nullptr, ata = nullptr, counted = nullptr;
  const matrix_descr diagonal{SPARSE_MATRIX_TYPE_DIAGONAL, SPARSE_FILL_MODE_FULL,
                              SPARSE_DIAG_NON_UNIT};
  ASSERT_EQ(mkl_sparse_sypr(SPARSE_OPERATION_NON_TRANSPOSE, h, hb, diagonal, &abat,
                            SPARSE_STAGE_FULL_MULT),
            SPARSE_STATUS_SUCCESS);
  const Exported e = exportOf(abat);
  EXPECT_EQ(e.base, SPARSE_INDEX_BASE_ONE);
  EXPECT_EQ(e.rows, nrows);
  // The result has order nrows = 18 here; the transposed product below has order ncols = 12.
  expectUpperNear(upperOf(e), sparsetest::denseAtDA(at, ncols, nrows, d), nrows);

  ASSERT_EQ(mkl_sparse_syrk(SPARSE_OPERATION_TRANSPOSE, h, &ata), SPARSE_STATUS_SUCCESS);
  const Exported f = exportOf(ata);
  expectUpperNear(upperOf(f), sparsetest::denseAtDA(a, nrows, ncols), ncols);

  // A diagonal type with a unit diagonal makes B the identity without a handle, so A^T B A has the
  // same pattern as the syrk result f.
  const matrix_descr identity{SPARSE_MATRIX_TYPE_DIAGONAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_UNIT};
  ASSERT_EQ(mkl_sparse_sypr(SPARSE_OPERATION_TRANSPOSE, h, nullptr, identity, &counted,
                            SPARSE_STAGE_NNZ_COUNT),
            SPARSE_STATUS_SUCCESS);
  const Exported g = exportOf(counted);
  EXPECT_EQ(g.colIndx, nullptr);
  EXPECT_EQ(g.values, nullptr);
  // Compares 13 entries, the 12 row starts and the closing pointer, so it relies on start holding
  // that last pointer as well.
  EXPECT_EQ(std::vector<int64_t>(g.start, g.start + ncols + 1),
            std::vector<int64_t>(f.start, f.start + ncols + 1));

  for (sparse_matrix_t x : {h, hb, abat, ata, counted})
    EXPECT_EQ(mkl_sparse_destroy(x), SPARSE_STATUS_SUCCESS);
}

// The values are compared exactly, not within a tolerance. Floating-point sums depend on the order
// of their additions, so a product that let the thread count change that order could fail here.
TEST(SparseLibrary, ThreadedProductEqualsSingleThreaded) {
  std::mt19937 gen(23);
  Coo m = sparsetest::randomCoo(gen, 30000, 3000, 90000);
  Csr c = sparsetest::toCsr(m);
  sparse_matrix_t h = handleOver(c, 30000, 3000);
  // The thread count outlives the test, so it is put back after the loop.
  const int saved = omp_get_max_threads();
  std::vector<int64_t> cols[2];
  std::vector<double> vals[2];
  for (int run = 0; run < 2; ++run) {
    omp_set_num_threads(run == 0 ? 1 : 4);
    sparse_matrix_t p = nullptr;
    ASSERT_EQ(mkl_sparse_syrk(SPARSE_OPERATION_TRANSPOSE, h, &p), SPARSE_STATUS_SUCCESS);
    const Exported e = exportOf(p);
    // The end of the last row, less the base, is the number of stored entries.
    const int64_t nnz = e.end[e.rows - 1] - e.base;
    // Copied out because the arrays go with p at the end of this run.
    cols[run].assign(e.colIndx, e.colIndx + nnz);
    vals[run].assign(e.values, e.values + nnz);
    mkl_sparse_destroy(p);
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(cols[0], cols[1]);
  EXPECT_EQ(vals[0], vals[1]);
  mkl_sparse_destroy(h);
}

TEST(SparseLibrary, RefusedCalls) {
  Csr c;
  c.base = 0;
  c.rowStart = {0, 2, 3};
  c.cols64 = {0, 1, 1};
  c.vals = {1.0, 2.0, 3.0};
  // A copy with its own arrays, so spoiling a column leaves c valid for the other handles.
  Csr bad = c;
  bad.cols64[2] = 2;  // outside the two columns
  // handleOver expects success for hBad too: creation accepts the bad column, and the product has
  // to find it.
  sparse_matrix_t h = handleOver(c, 2, 2), hBad = handleOver(bad, 2, 2);
  sparse_matrix_t pattern = handleOver(c, 2, 2, false);
  const double x[2] = {1.0, 1.0};
  // Left unset, since y goes only to products that are expected to fail and no check reads it.
  double y[2];
  const matrix_descr general{SPARSE_MATRIX_TYPE_GENERAL, SPARSE_FILL_MODE_FULL,
                             SPARSE_DIAG_NON_UNIT};
  const matrix_descr triangular{SPARSE_MATRIX_TYPE_TRIANGULAR, SPARSE_FILL_MODE_UPPER,
                                SPARSE_DIAG_NON_UNIT};
  const matrix_descr unitDiag{SPARSE_MATRIX_TYPE_DIAGONAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_UNIT};
  const matrix_descr diag{SPARSE_MATRIX_TYPE_DIAGONAL, SPARSE_FILL_MODE_FULL, SPARSE_DIAG_NON_UNIT};
  sparse_matrix_t out = nullptr, made = nullptr;
  const auto tr = SPARSE_OPERATION_TRANSPOSE;
  struct Case {
    const char *name;
    sparse_status_t got, expected;
  };
  // The calls run here, in the order of the list, while the array is initialised; the loop below
  // only compares the stored statuses.
  const Case cases[] = {
      {"create, negative size",
       mkl_sparse_d_create_csr(&made, SPARSE_INDEX_BASE_ZERO, -1, 2, c.rowStart.data(),
                               c.rowStart.data() + 1, c.cols64.data(), c.vals.data()),
       SPARSE_STATUS_INVALID_VALUE},
      {"mv, no handle", mkl_sparse_d_mv(tr, 1.0, nullptr, general, x, 0.0, y),
       SPARSE_STATUS_NOT_INITIALIZED},
      {"mv, triangular", mkl_sparse_d_mv(tr, 1.0, h, triangular, x, 0.0, y),
       SPARSE_STATUS_NOT_SUPPORTED},
      {"mv, no values", mkl_sparse_d_mv(tr, 1.0, pattern, general, x, 0.0, y),
       SPARSE_STATUS_INVALID_VALUE},
      {"sypr, column out of range",
       mkl_sparse_sypr(tr, hBad, nullptr, unitDiag, &out, SPARSE_STAGE_NNZ_COUNT),
       SPARSE_STATUS_INVALID_VALUE},
      {"sypr, values missing",
       mkl_sparse_sypr(tr, pattern, nullptr, unitDiag, &out, SPARSE_STAGE_FULL_MULT),
       SPARSE_STATUS_INVALID_VALUE},
      {"sypr, diagonal B missing",
       mkl_sparse_sypr(tr, h, nullptr, diag, &out, SPARSE_STAGE_FULL_MULT),
       SPARSE_STATUS_INVALID_VALUE},
      {"sypr, general B", mkl_sparse_sypr(tr, h, h, general, &out, SPARSE_STAGE_FULL_MULT),
       SPARSE_STATUS_NOT_SUPPORTED},
      {"sypr, finalize stage",
       mkl_sparse_sypr(tr, h, nullptr, unitDiag, &out, SPARSE_STAGE_FINALIZE_MULT),
       SPARSE_STATUS_NOT_SUPPORTED},
      {"sypr, no A", mkl_sparse_sypr(tr, nullptr, nullptr, unitDiag, &out, SPARSE_STAGE_FULL_MULT),
       SPARSE_STATUS_NOT_INITIALIZED},
      {"destroy, no handle", mkl_sparse_destroy(nullptr), SPARSE_STATUS_NOT_INITIALIZED},
  };
  for (const Case &k : cases) EXPECT_EQ(k.got, k.expected) << k.name;
  // The cases share made and out, so these two checks show that no refused call left a result
  // handle behind.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(out, nullptr);
  for (sparse_matrix_t x0 : {h, hBad, pattern}) mkl_sparse_destroy(x0);
}

}  // namespace
