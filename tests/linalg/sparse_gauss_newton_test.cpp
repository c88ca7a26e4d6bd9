/*
 * Checks the Gauss-Newton set-up, which orders the residual Jacobian by rows and makes the pattern
 * of J^T J, and the gradient J^T r, using small random matrices and dense products.
 * LeastSquaresModel lends its arrays to the context and has to be destroyed before the context is
 * released. For the Hessian the set-up comes first, then the Jacobian values are copied through
 * rsdJacCsrPerm, then sparseAtA fills app_hess. Further tests cover set-ups that build nothing,
 * failing allocations and the release of the context.
 */
#include "linalg/sparse_gauss_newton.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "context/fatal_error.h"
#include "linalg/sparse_ata.h"
#include "platform/mkl/mkl_spblas.h"
#include "sparse_fixtures.h"
#include "support/test_support.h"

namespace {

using sparsetest::Coo;

// A least-squares model whose residual Jacobian the test owns (the Hessian
// arrays made by the set-up stay with the context).
class LeastSquaresModel {
 public:
  // Widens the indices to 64 bits and stores raw pointers to the model's own vectors in the
  // context, so these vectors must not reallocate while the context uses them.
  LeastSquaresModel(ZV_context *zc, const Coo &jac) : zc_(zc) {
    rows_.assign(jac.rows.begin(), jac.rows.end());
    cols_.assign(jac.cols.begin(), jac.cols.end());
    values_ = jac.vals;
    zc->leastSquares = 1;
    zc->resolvedHessopt = 7;
    zc->rsd_n = jac.nrows;
    zc->app_n = jac.ncols;
    zc->rsd_nnzJ = jac.nnz();
    zc->rsd_jac = values_.data();
    zc->rsd_jacIndexRsds = rows_.data();
    zc->rsd_jacIndexVars = cols_.data();
  }
  // Takes the pointers back, so the context is not left with addresses of freed vectors.
  ~LeastSquaresModel() {
    zc_->rsd_jac = nullptr;
    zc_->rsd_jacIndexRsds = nullptr;
    zc_->rsd_jacIndexVars = nullptr;
  }
  std::vector<int64_t> &cols() { return cols_; }
  std::vector<double> &values() { return values_; }

 private:
  ZV_context *zc_;
  std::vector<int64_t> rows_, cols_;
  std::vector<double> values_;
};

TEST(GaussNewton, ProductOnlyAlgorithmsBuildNothing) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(1);
  LeastSquaresModel model(zc.get(), sparsetest::randomCoo(gen, 5, 4, 9));
  struct Case {
    int32_t hessopt, algorithm, byProducts;
    bool built;
  };
  // The building case runs first on the shared context, so the null pointers expected afterwards
  // also show that the set-up drops the structure of an earlier call.
  for (const Case &k :
       {Case{7, 1, 0, true}, Case{7, 2, 1, false}, Case{7, 3, 1, false}, Case{1, 2, 0, false}}) {
    SCOPED_TRACE("hessopt " + std::to_string(k.hessopt) + " algorithm " +
                 std::to_string(k.algorithm));
    zc->resolvedHessopt = k.hessopt;
    zc->options.nlp_algorithm = k.algorithm;
    zc->gnByProducts = -1;
    EXPECT_EQ(setupGaussNewtonStructure(zc.get(), &zc->gnByProducts), 0);
    EXPECT_EQ(zc->gnByProducts, k.byProducts);
    EXPECT_EQ(zc->rsdJacCsrRowStart != nullptr, k.built);
    EXPECT_EQ(zc->rsdJacCsrPerm != nullptr, k.built);
  }
}

// The evaluator's refresh: values carried through the permutation, then the
// values-only A^T A into the Hessian pattern made by the set-up.
TEST(GaussNewton, HessianIsJacobianTransposeTimesJacobian) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(4);
  const Coo jac = sparsetest::randomCoo(gen, 14, 9, 40);
  LeastSquaresModel model(zc.get(), jac);
  zc->options.nlp_algorithm = 1;
  ASSERT_EQ(setupGaussNewtonStructure(zc.get(), &zc->gnByProducts), 0);
  EXPECT_EQ(zc->gnByProducts, 0);

  for (int32_t i = 0; i < jac.nrows; ++i) {
    for (int64_t k = zc->rsdJacCsrRowStart[i]; k < zc->rsdJacCsrRowStart[i + 1]; ++k) {
      const int64_t e = zc->rsdJacCsrPerm[k];
      EXPECT_EQ(jac.rows[e], i);
      EXPECT_EQ(jac.cols[e], zc->rsdJacCsrCols[k]);
      EXPECT_EQ(zc->rsdJacCsrCols64[k], zc->rsdJacCsrCols[k]);
      // Equal neighbours are allowed: randomCoo repeats positions, and the structure keeps such
      // duplicates as separate slots.
      if (k > zc->rsdJacCsrRowStart[i]) {
        EXPECT_LE(zc->rsdJacCsrCols[k - 1], zc->rsdJacCsrCols[k]);
      }
    }
  }

  model.values() = jac.vals;
  for (int64_t k = 0; k < jac.nnz(); ++k)
    zc->rsdJacCsrValues[k] = zc->rsd_jac[zc->rsdJacCsrPerm[k]];
  ASSERT_EQ(sparseAtA(zc.get(), 1, jac.nrows, jac.ncols, jac.nnz(), zc->rsdJacCsrValues,
                      zc->rsdJacCsrRowStart, nullptr, zc->rsdJacCsrCols64, nullptr, nullptr,
                      nullptr, nullptr, zc->app_hess),
            0);
  const std::vector<double> expected =
      sparsetest::denseAtDA(sparsetest::dense(jac), jac.nrows, jac.ncols);
  std::vector<double> got(jac.ncols * jac.ncols, 0.0);
  for (int64_t k = 0; k < zc->app_nnzH; ++k) {
    // The pattern covers the upper triangle, hence the comparison below starts at i = j. A
    // position missing from the pattern stays 0 in got and shows wherever the product is not zero.
    ASSERT_LE(zc->app_hessIndexVars1[k], zc->app_hessIndexVars2[k]);
    got[zc->app_hessIndexVars1[k] * jac.ncols + zc->app_hessIndexVars2[k]] = zc->app_hess[k];
  }
  for (int32_t j = 0; j < jac.ncols; ++j)
    for (int32_t i = j; i < jac.ncols; ++i)
      EXPECT_NEAR(got[j * jac.ncols + i], expected[j * jac.ncols + i], 1e-12);
}

// Memory running out: in our own work arrays the allocators' out-of-memory
// path leaves the call; in the sparse library the set-up returns 1 and
// releases the structure. Allocations are allowed one more per round until
// the library is the first to fail.
TEST(GaussNewton, FailingProductReleasesTheStructure) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(2);
  LeastSquaresModel model(zc.get(), sparsetest::randomCoo(gen, 5, 4, 9));
  zc->options.nlp_algorithm = 1;
  int result = 0;
  // An exception leaves result at 0, and the next round allows one more allocation; a non-zero
  // return ends the loop. The context is reused after a failed round, so the set-up must cope with
  // what that round left behind.
  for (long allowed = 0; allowed < 100 && result == 0; ++allowed) {
    zvtest::ForcedAllocationFailure failure(allowed);
    try {
      result = setupGaussNewtonStructure(zc.get(), &zc->gnByProducts);
      ASSERT_NE(result, 0) << "no allocation failed with " << allowed << " allowed";
    } catch (const ZvFatalError &e) {
      EXPECT_EQ(e.code, -503);
    }
  }
  // Also fails if all 100 rounds pass without the library failing, since result is then still 0.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(zc->rsdJacCsrRowStart, nullptr);
  EXPECT_EQ(zc->rsdJacCsrValues, nullptr);
}

TEST(GaussNewton, GradientSkipsEntriesOutsideTheResiduals) {
  zvtest::ContextFixture zc;
  std::mt19937 gen(8);
  const Coo jac = sparsetest::randomCoo(gen, 6, 5, 15);
  Coo withOutside = jac;
  // Valid residual indices are 0 to 5, so using this entry would read past the end of r and change
  // g[0]. It sits in the middle, and the entries after it must still count.
  withOutside.rows.insert(withOutside.rows.begin() + 4, 6);  // residual index rsd_n
  withOutside.cols.insert(withOutside.cols.begin() + 4, 0);
  withOutside.vals.insert(withOutside.vals.begin() + 4, 100.0);
  LeastSquaresModel model(zc.get(), withOutside);
  // g starts at -1 to show that the gradient overwrites its output instead of adding to it.
  std::vector<double> r = sparsetest::randomVector(gen, 6), g(5, -1.0);
  zc->rsd_r = r.data();
  lsqGradient(zc.get(), g.data());
  const std::vector<double> expected =
      sparsetest::denseProduct(sparsetest::dense(jac), 6, 5, r, true);
  for (int j = 0; j < 5; ++j) EXPECT_NEAR(g[j], expected[j], 1e-12);
  zc->rsd_r = nullptr;
}

// Leak checking of the sanitizer build shows whether the release of the
// context takes the residual-Jacobian product handles and the structure along.
TEST(GaussNewton, ContextReleaseTakesTheLeastSquaresWork) {
  ZV_context *zc = nullptr;
  ASSERT_EQ(ZV_new(&zc), 0);
  std::mt19937 gen(6);
  const Coo jac = sparsetest::randomCoo(gen, 5, 4, 9);
  {
    // The block ends the model's life before ZV_free, leaving the context with what the set-up
    // built but without the borrowed Jacobian arrays.
    LeastSquaresModel model(zc, jac);
    zc->options.nlp_algorithm = 1;
    ASSERT_EQ(setupGaussNewtonStructure(zc, &zc->gnByProducts), 0);
  }
  std::vector<int64_t> rowStart = {0, 1};
  std::vector<int64_t> cols = {0};
  std::vector<double> vals = {1.0};
  // Storing a handle in its slot hands it to the context, and the test does not destroy it. MKL
  // refers to the three arrays without copying them, so they stay in scope until after ZV_free.
  for (void **slot : {&zc->lsq_jacHandle, &zc->lsq_jtjHandle}) {
    mkl::sparse_matrix_t h = nullptr;
    ASSERT_EQ(mkl::mkl_sparse_d_create_csr(&h, mkl::SPARSE_INDEX_BASE_ZERO, 1, 1, rowStart.data(),
                                           rowStart.data() + 1, cols.data(), vals.data()),
              mkl::SPARSE_STATUS_SUCCESS);
    *slot = h;
  }
  zc->gnByProducts = 1;
  EXPECT_NE(zc->rsdJacCsrRowStart, nullptr);
  EXPECT_EQ(ZV_free(&zc), 0);
}

}  // namespace
