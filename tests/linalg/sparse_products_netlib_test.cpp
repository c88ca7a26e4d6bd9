// The compressed-row products on the constraint matrices of Netlib LPs and
// on the KKT matrices [I A^T; A 0] built from them (upper triangle), against
// a plain long-double loop over the entries, on 1, 4 and 7 threads: the
// threaded products give the same bits on every thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "linalg/sparse_products.h"
#include "sparse_fixtures.h"
#include "support/netlib_files.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using sparsetest::Coo;
using sparsetest::Csr;

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";

// The constraint matrix of a Netlib LP, 0-based, in the reader's order.
bool netlibMatrix(const std::string &name, Coo *out) {
  ZV_context *zc = zvtest::loadNetlibModel(kNetlibDir, name);
  if (zc == nullptr) return false;
  const LinearStore *lin = zc->model->linear;
  out->nrows = zc->app_m;
  out->ncols = zc->app_n;
  out->rows.assign(lin->conRows, lin->conRows + lin->nConTerms);
  out->cols.assign(lin->conCols, lin->conCols + lin->nConTerms);
  out->vals.assign(lin->conCoefs, lin->conCoefs + lin->nConTerms);
  ZV_free(&zc);
  return true;
}

// Upper triangle of [I A^T; A 0] (order ncols + nrows): the unit diagonal of
// the variables and A^T in the rows of the variables.
Coo kktUpper(const Coo &a) {
  Coo k;
  k.nrows = k.ncols = a.ncols + a.nrows;
  for (int32_t j = 0; j < a.ncols; ++j) {
    k.rows.push_back(j);
    k.cols.push_back(j);
    k.vals.push_back(1.0);
  }
  for (int64_t e = 0; e < a.nnz(); ++e) {
    k.rows.push_back(a.cols[e]);
    k.cols.push_back(a.ncols + a.rows[e]);
    k.vals.push_back(a.vals[e]);
  }
  return k;
}

enum class Product { Ax, AtX, Hx, Hx64 };

// y = op(m) x in long double, and the sum of |terms| of every entry of y.
void reference(Product p, const Coo &m, const std::vector<double> &x, std::vector<double> *y,
               std::vector<double> *scale) {
  const size_t ny = p == Product::AtX ? m.ncols : m.nrows;
  std::vector<long double> sum(ny, 0.0L), mag(ny, 0.0L);
  auto add = [&](int32_t to, double v, double xv) {
    sum[to] += static_cast<long double>(v) * xv;
    mag[to] += std::fabs(static_cast<long double>(v) * xv);
  };
  for (int64_t e = 0; e < m.nnz(); ++e) {
    const int32_t r = m.rows[e], c = m.cols[e];
    if (p == Product::Ax) {
      add(r, m.vals[e], x[c]);
    } else if (p == Product::AtX) {
      add(c, m.vals[e], x[r]);
    } else {
      add(r, m.vals[e], x[c]);
      if (r != c) add(c, m.vals[e], x[r]);
    }
  }
  y->assign(sum.begin(), sum.end());
  scale->assign(mag.begin(), mag.end());
}

void compute(ZV_context *zc, Product p, const Coo &m, const Csr &c, const double *x, double *y) {
  switch (p) {
    case Product::Ax:
      csrMatVec(zc, 0, 1, m.ncols, m.nrows, m.nnz(), nullptr, c.vals.data(), c.rowStart.data(),
                c.cols64.data(), x, y);
      break;
    case Product::AtX:
      csrMatTransVec(zc, 0, 1, m.ncols, m.nrows, m.nnz(), nullptr, c.vals.data(),
                     c.rowStart.data(), c.cols64.data(), x, y);
      break;
    case Product::Hx:
      csrSymMatVec(zc, 0, m.nrows, c.vals.data(), c.rowStart.data(), c.cols.data(), x, y);
      break;
    case Product::Hx64:
      csrSymMatVec_64(zc, 0, 1, m.nrows, nullptr, c.vals.data(), c.rowStart.data(),
                      c.cols64.data(), x, y);
      break;
  }
}

// afiro stays below the threading threshold; fit2d and maros-r7 (and their
// KKT matrices) are above it.
TEST(SparseProductsNetlib, MatchReferenceAndAgreeOnEveryThreadCount) {
  zvtest::ContextFixture zc;
  const int savedThreads = omp_get_max_threads();
  std::mt19937 gen(5);
  for (const char *name : {"afiro", "fit2d", "maros-r7"}) {
    Coo a;
    ASSERT_TRUE(netlibMatrix(name, &a)) << name;
    const Coo h = kktUpper(a);
    const Csr ca = sparsetest::toCsr(a), ch = sparsetest::toCsr(h);
    for (Product p : {Product::Ax, Product::AtX, Product::Hx, Product::Hx64}) {
      const bool sym = p == Product::Hx || p == Product::Hx64;
      const Coo &m = sym ? h : a;
      const std::vector<double> x =
          sparsetest::randomVector(gen, p == Product::AtX ? m.nrows : m.ncols);
      std::vector<double> want, scale;
      reference(p, m, x, &want, &scale);
      for (int32_t selection : {0, 1}) {
        SCOPED_TRACE(std::string(name) + " product " + std::to_string(int(p)) + " selection " +
                     std::to_string(selection));
        zc->blasSelection = selection;
        std::vector<double> first;
        for (int threads : {1, 4, 7}) {
          omp_set_num_threads(threads);
          std::vector<double> y(want.size(), std::nan(""));
          compute(zc.get(), p, m, sym ? ch : ca, x.data(), y.data());
          if (first.empty()) {
            first = y;
            for (size_t i = 0; i < y.size(); ++i)
              ASSERT_LE(std::fabs(y[i] - want[i]), 1e-14 * scale[i] + 1e-300) << i;
          } else {
            EXPECT_EQ(y, first) << threads << " threads";
          }
        }
      }
    }
  }
  omp_set_num_threads(savedThreads);
}

}  // namespace
