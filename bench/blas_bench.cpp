// Level-2/3 kernels of the BLAS layer: built-in code against the platform
// CBLAS back end, on square operands.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "context/lifecycle.h"
#include "linalg/blas.h"

namespace {

// The fixed seed gives both back ends identical operands for a given n, so their rates can be
// compared.
struct Operands {
  explicit Operands(int n) : n(n), a(size_t(n) * n), b(size_t(n) * n), c(size_t(n) * n) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (auto *v : {&a, &b, &c}) {
      for (double &e : *v) e = u(rng);
    }
    // A well-conditioned upper triangle for the solves.
    for (int i = 0; i < n; ++i) a[i + size_t(i) * n] = n;
  }
  int n;
  std::vector<double> a, b, c;
};

// A context on the built-in code (selection 0) or the platform back end (1).
ZV_context *contextFor(benchmark::State &state) {
  ZV_context *zc = newContext(nullptr, nullptr, nullptr);
  zc->options.outlev = 0;
  zc->blasSelection = int(state.range(1));
  zc->blasSetUp = 1;
  state.SetLabel(state.range(1) == 0 ? "built-in" : "platform");
  return zc;
}

void setFlops(benchmark::State &state, double flopsPerCall) {
  // The counter divides the total by the measured time. For dgemm at n = 64 a call is 524288
  // operations, so 1000 calls in 0.1 s show about 5.24 GFLOP/s.
  state.counters["GFLOP/s"] = benchmark::Counter(flopsPerCall * double(state.iterations()) * 1e-9,
                                                 benchmark::Counter::kIsRate);
}

void BM_dgemm(benchmark::State &state) {
  Operands o(int(state.range(0)));
  ZV_context *zc = contextFor(state);
  // c is input and output of every call. Halving its old content keeps it bounded over any number
  // of iterations, where a beta of 1 would let it grow.
  const double alpha = 1.0, beta = 0.5;
  for (auto _ : state) {
    blasDgemm(zc, 1, 1, &o.n, &o.n, &o.n, &alpha, o.a.data(), &o.n, o.b.data(), &o.n, &beta,
              o.c.data(), &o.n);
    // This makes the compiler treat the result as read, so the call cannot be dropped.
    benchmark::ClobberMemory();
  }
  setFlops(state, 2.0 * o.n * o.n * o.n);
  releaseContext(zc);
}

void BM_dsyrk(benchmark::State &state) {
  Operands o(int(state.range(0)));
  ZV_context *zc = contextFor(state);
  const double alpha = 1.0, beta = 0.5;
  for (auto _ : state) {
    blasDsyrk(zc, 1, 2, &o.n, &o.n, &alpha, o.b.data(), &o.n, &beta, o.c.data(), &o.n);
    benchmark::ClobberMemory();
  }
  // Only one triangle is computed, hence half the count of dgemm.
  setFlops(state, double(o.n) * o.n * o.n);
  releaseContext(zc);
}

void BM_dtrsm(benchmark::State &state) {
  Operands o(int(state.range(0)));
  ZV_context *zc = contextFor(state);
  const double alpha = 1.0;
  for (auto _ : state) {
    // The solve overwrites its right-hand side, so c is restored from b before each call;
    // otherwise later calls would solve on their own output. The pause keeps the copy out of the
    // time.
    state.PauseTiming();
    o.c = o.b;
    state.ResumeTiming();
    blasDtrsm(zc, 1, 1, 1, 2, &o.n, &o.n, &alpha, o.a.data(), &o.n, o.c.data(), &o.n);
    benchmark::ClobberMemory();
  }
  setFlops(state, double(o.n) * o.n * o.n);
  releaseContext(zc);
}

void BM_dgemv(benchmark::State &state) {
  Operands o(int(state.range(0)));
  ZV_context *zc = contextFor(state);
  const double alpha = 1.0, beta = 0.5;
  const int one = 1;
  for (auto _ : state) {
    // Only the first n entries of b and c serve as vectors here, with stride one.
    blasDgemv(zc, 1, &o.n, &o.n, &alpha, o.a.data(), &o.n, o.b.data(), &one, &beta, o.c.data(),
              &one);
    benchmark::ClobberMemory();
  }
  setFlops(state, 2.0 * o.n * o.n);
  releaseContext(zc);
}

void sizes(benchmark::internal::Benchmark *b) {
  // Argument order matters: range(0) is read as n and range(1) as the back end. Each benchmark
  // gets 2 x 5 = 10 runs.
  for (int backend : {0, 1}) {
    for (int n : {64, 128, 256, 512, 1024}) b->Args({n, backend});
  }
  b->ArgNames({"n", "backend"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_dgemm)->Apply(sizes);
BENCHMARK(BM_dsyrk)->Apply(sizes);
BENCHMARK(BM_dtrsm)->Apply(sizes);
BENCHMARK(BM_dgemv)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
