// Memory and time of one node cut pass's pool: a pool made for n variables,
// a few hundred cuts stored in it, then freed, as the task engine's node
// pass does. Counters: peak_MiB, the most the pass held resident beyond what
// the process held before it; fixed_MiB, what nonzero arrays of 1000 slots
// times n entries would take (the layout sized by cut slots).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <vector>

#include "context/alloc.h"
#include "cuts/pool.h"
#include "peak_memory.h"
#include "zorvan.h"

namespace {

// 300 cuts of 50 nonzeros spread over the n columns.
void nodePass(ZV_context *zc, int32_t n) {
  CUTSpool *pool = poolCreate(zc, nullptr, CUTS_POOL_OWN, 1024);
  std::vector<int32_t> cols(50);
  std::vector<double> coefs(50, 1.0);
  for (int32_t c = 0; c < 300; ++c) {
    for (int32_t k = 0; k < 50; ++k) cols[k] = static_cast<int32_t>((int64_t{c} * 7919 + int64_t{k} * (n / 50)) % n);
    int32_t id = 0;
    poolAddCut(pool, &id);
    poolSetCutRow(pool, 50, id, cols.data(), coefs.data(), -DBL_MAX, 1.0);
  }
  poolFree(pool);
  void *record = pool;
  freeBytes(&record);
}

void BM_NodePassPool(benchmark::State &state) {
  const auto n = static_cast<int32_t>(state.range(0));
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  zc->app_n = n;  // the pool reads only the variable count
  const PeakMemory memory;
  for (auto _ : state) nodePass(zc, n);
  state.counters["peak_MiB"] = memory.mib();
  state.counters["fixed_MiB"] = 1000.0 * n * (sizeof(int32_t) + sizeof(double)) / (1024.0 * 1024.0);
  zc->app_n = 0;
  ZV_free(&zc);
}

}  // namespace

BENCHMARK(BM_NodePassPool)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
