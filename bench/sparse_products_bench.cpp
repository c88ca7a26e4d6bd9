// Sparse kernels on random Jacobian-like matrices (ten entries per row, twice
// as many rows as columns) with 10^5 and 10^6 entries: A^T A pattern and
// values, and the compressed-row products A x and A^T x on the built-in loops
// and the sparse library. Peer for A^T A: CSparse's transpose and multiply,
// which forms the full product (both triangles).
#include <benchmark/benchmark.h>
#include <cs.h>

#include <algorithm>
#include <random>
#include <vector>

#include "context/lifecycle.h"
#include "linalg/sparse_ata.h"
#include "linalg/sparse_products.h"

namespace {

constexpr int kPerRow = 10;

struct Jacobian {
  explicit Jacobian(int64_t nnz) : nrows(int32_t(nnz / kPerRow)), ncols(nrows / 2) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<int32_t> col(0, ncols - 1);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    rowStart.push_back(0);
    for (int32_t i = 0; i < nrows; ++i) {
      std::vector<int32_t> row;
      while (int(row.size()) < kPerRow) {
        const int32_t c = col(rng);
        if (std::find(row.begin(), row.end(), c) == row.end()) row.push_back(c);
      }
      std::sort(row.begin(), row.end());
      for (int32_t c : row) {
        cols.push_back(c);
        cols32.push_back(c);
        vals.push_back(val(rng));
      }
      rowStart.push_back(int64_t(cols.size()));
      rowStart32.push_back(int32_t(cols.size()));
    }
    rowStart32.insert(rowStart32.begin(), 0);
    x.assign(std::max(nrows, ncols), 1.0);
    y.assign(std::max(nrows, ncols), 0.0);
  }
  int64_t nnz() const { return int64_t(vals.size()); }
  int32_t nrows, ncols;
  std::vector<int64_t> rowStart, cols;
  std::vector<int32_t> rowStart32, cols32;
  std::vector<double> vals, x, y;
};

const Jacobian &jacobian(int64_t nnz) {
  static Jacobian small(100000), large(1000000);
  return nnz <= 100000 ? small : large;
}

ZV_context *quietContext(int32_t selection) {
  ZV_context *zc = newContext(nullptr, nullptr, nullptr);
  zc->options.outlev = 0;
  zc->blasSelection = selection;
  return zc;
}

void BM_AtAPattern(benchmark::State &state) {
  const Jacobian &a = jacobian(state.range(0));
  ZV_context *zc = quietContext(1);
  int64_t nnzC = 0;
  for (auto _ : state) {
    sparseAtAPattern(zc, a.nrows, a.ncols, a.nnz(), a.rowStart.data(), nullptr, a.cols.data(),
                     &nnzC);
    benchmark::DoNotOptimize(nnzC);
  }
  state.counters["nnzC"] = double(nnzC);
  releaseContext(zc);
}

void BM_AtAValues(benchmark::State &state) {
  const Jacobian &a = jacobian(state.range(0));
  ZV_context *zc = quietContext(1);
  int64_t nnzC = 0;
  sparseAtAPattern(zc, a.nrows, a.ncols, a.nnz(), a.rowStart.data(), nullptr, a.cols.data(), &nnzC);
  std::vector<double> out(nnzC);
  for (auto _ : state) {
    sparseAtA(zc, 1, a.nrows, a.ncols, a.nnz(), a.vals.data(), a.rowStart.data(), nullptr,
              a.cols.data(), nullptr, nullptr, nullptr, nullptr, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["nnzC"] = double(nnzC);
  releaseContext(zc);
}

// The compressed rows of A are the compressed columns of A^T.
void BM_AtAPeerCSparse(benchmark::State &state) {
  const Jacobian &a = jacobian(state.range(0));
  cs_di at{};
  at.nzmax = int(a.nnz());
  at.m = a.ncols;
  at.n = a.nrows;
  at.p = const_cast<int *>(a.rowStart32.data());
  at.i = const_cast<int *>(a.cols32.data());
  at.x = const_cast<double *>(a.vals.data());
  at.nz = -1;
  double nnzC = 0;
  for (auto _ : state) {
    cs_di *acol = cs_di_transpose(&at, 1);
    cs_di *c = cs_di_multiply(&at, acol);
    nnzC = c->p[c->n];
    cs_di_spfree(c);
    cs_di_spfree(acol);
  }
  state.counters["nnzC"] = nnzC;
}

// range(1): 0 A x, 1 A^T x; range(2): blasSelection (0 built-in, 1 library).
void BM_CsrProduct(benchmark::State &state) {
  Jacobian &a = const_cast<Jacobian &>(jacobian(state.range(0)));
  ZV_context *zc = quietContext(int32_t(state.range(2)));
  const bool transposed = state.range(1) == 1;
  for (auto _ : state) {
    if (transposed) {
      csrMatTransVec(zc, 0, 1, a.ncols, a.nrows, a.nnz(), nullptr, a.vals.data(), a.rowStart.data(),
                     a.cols.data(), a.x.data(), a.y.data());
    } else {
      csrMatVec(zc, 0, 1, a.ncols, a.nrows, a.nnz(), nullptr, a.vals.data(), a.rowStart.data(),
                a.cols.data(), a.x.data(), a.y.data());
    }
    benchmark::DoNotOptimize(a.y.data());
  }
  state.SetLabel(std::string(transposed ? "A^T x" : "A x") +
                 (state.range(2) == 1 ? ", library" : ", built-in"));
  state.SetItemsProcessed(state.iterations() * a.nnz());
  releaseContext(zc);
}

BENCHMARK(BM_AtAPattern)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtAValues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtAPeerCSparse)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsrProduct)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
