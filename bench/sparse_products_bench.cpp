// Sparse kernels on random Jacobian-like matrices (ten entries per row, twice
// as many rows as columns) with 10^5 and 10^6 entries: A^T A pattern and
// values, the compressed-row products A x and A^T x and the symmetric
// product H x (upper triangle of a random symmetric matrix with as many
// entries) on the built-in loops and the sparse library, and a streaming
// read and a streaming copy of as many bytes as each product must move, the
// bandwidth bound of those products. Peer for
// A^T A: CSparse's transpose and multiply, which forms the full product (both
// triangles). Threads: OMP_NUM_THREADS.
#include <benchmark/benchmark.h>
#include <cs.h>

#include <omp.h>

#include <algorithm>
#include <cstring>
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

// Upper triangle of a random symmetric matrix: the diagonal and up to nine
// distinct columns right of it per row, nnz / 10 rows.
struct SymmetricUpper {
  explicit SymmetricUpper(int64_t nnz) : n(int32_t(nnz / kPerRow)) {
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> val(-1.0, 1.0);
    rowStart.push_back(0);
    for (int32_t i = 0; i < n; ++i) {
      std::uniform_int_distribution<int32_t> col(i, n - 1);
      std::vector<int64_t> row{i};
      for (int tries = 0; int(row.size()) < std::min(kPerRow, n - i) && tries < 100; ++tries) {
        const int64_t c = col(rng);
        if (std::find(row.begin(), row.end(), c) == row.end()) row.push_back(c);
      }
      std::sort(row.begin(), row.end());
      for (int64_t c : row) {
        cols.push_back(c);
        vals.push_back(val(rng));
      }
      rowStart.push_back(int64_t(cols.size()));
    }
    x.assign(n, 1.0);
    y.assign(n, 0.0);
  }
  int32_t n;
  std::vector<int64_t> rowStart, cols;
  std::vector<double> vals, x, y;
};

const SymmetricUpper &symmetricMatrix(int64_t nnz) {
  static SymmetricUpper small(100000), large(1000000);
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
  // As the callers do: the pattern once (mode 0), then values refreshes.
  std::vector<int32_t> rows(nnzC), cols(nnzC);
  sparseAtA(zc, 0, a.nrows, a.ncols, a.nnz(), a.vals.data(), a.rowStart.data(), nullptr,
            a.cols.data(), nullptr, nullptr, rows.data(), cols.data(), nullptr);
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

// Bytes a product must move: values and 64-bit columns, row pointers, x
// and y (kind 0 A x, 1 A^T x, 2 H x).
double productBytes(int64_t nnz, int64_t kind) {
  if (kind == 2) {
    const SymmetricUpper &h = symmetricMatrix(nnz);
    return 16.0 * double(h.vals.size()) + 8.0 * double(h.rowStart.size()) + 16.0 * h.n;
  }
  const Jacobian &a = jacobian(nnz);
  return 16.0 * double(a.nnz()) + 8.0 * double(a.rowStart.size()) + 8.0 * (a.nrows + a.ncols);
}

// range(1): 0 A x, 1 A^T x, 2 H x; range(2): blasSelection (0 built-in, 1
// library).
void BM_CsrProduct(benchmark::State &state) {
  Jacobian &a = const_cast<Jacobian &>(jacobian(state.range(0)));
  SymmetricUpper &h = const_cast<SymmetricUpper &>(symmetricMatrix(state.range(0)));
  ZV_context *zc = quietContext(int32_t(state.range(2)));
  const bool transposed = state.range(1) == 1, sym = state.range(1) == 2;
  for (auto _ : state) {
    if (sym) {
      csrSymMatVec_64(zc, 0, 1, h.n, nullptr, h.vals.data(), h.rowStart.data(), h.cols.data(),
                      h.x.data(), h.y.data());
      benchmark::DoNotOptimize(h.y.data());
    } else if (transposed) {
      csrMatTransVec(zc, 0, 1, a.ncols, a.nrows, a.nnz(), nullptr, a.vals.data(), a.rowStart.data(),
                     a.cols.data(), a.x.data(), a.y.data());
    } else {
      csrMatVec(zc, 0, 1, a.ncols, a.nrows, a.nnz(), nullptr, a.vals.data(), a.rowStart.data(),
                a.cols.data(), a.x.data(), a.y.data());
    }
    benchmark::DoNotOptimize(a.y.data());
  }
  state.SetLabel(std::string(sym ? "H x" : transposed ? "A^T x" : "A x") +
                 (state.range(2) == 1 ? ", library" : ", built-in"));
  state.SetBytesProcessed(
      int64_t(double(state.iterations()) * productBytes(state.range(0), state.range(1))));
  releaseContext(zc);
}

// The bandwidth bound of a product (range(1) as above): a streaming read
// (range(2) 0: eight sums per thread, so that no chain of additions limits
// it) or a streaming copy (1: memcpy, as many bytes read as written) of as
// many bytes as the product must move, split over the OpenMP threads. The
// copy's rate counts the bytes read and written.
void BM_Stream(benchmark::State &state) {
  const double bytes = productBytes(state.range(0), state.range(1));
  const int64_t n = int64_t(bytes / 8);
  const bool copy = state.range(2) == 1;
  std::vector<double> from(size_t(n), 1.0), to(copy ? size_t(n) : 0, 0.0);
  for (auto _ : state) {
    double total = 0.0;
#pragma omp parallel reduction(+ : total)
    {
      const int t = omp_get_thread_num(), nt = omp_get_num_threads();
      const int64_t lo = n * t / nt, hi = n * (t + 1) / nt;
      if (copy) {
        std::memcpy(to.data() + lo, from.data() + lo, size_t(hi - lo) * sizeof(double));
      } else {
        double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        int64_t p = lo;
        for (; p + 8 <= hi; p += 8)
          for (int k = 0; k < 8; ++k) s[k] += from[size_t(p + k)];
        for (; p < hi; ++p) s[0] += from[size_t(p)];
        for (double v : s) total += v;
      }
    }
    benchmark::DoNotOptimize(total);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetLabel(copy ? "copy" : "read");
  state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes * (copy ? 2 : 1)));
  state.counters["threads"] = omp_get_max_threads();
}

BENCHMARK(BM_AtAPattern)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtAValues)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtAPeerCSparse)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsrProduct)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stream)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
