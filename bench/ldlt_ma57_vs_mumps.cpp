// MA57 against MUMPS on KKT matrices of 2-D and 3-D grid problems: analyse,
// factorise and solve times, factor size and inertia. Not a test.
#include <benchmark/benchmark.h>
#include <dmumps_c.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <vector>

#include "context/context.h"
#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_solve.h"
#include "ma57_fixtures.h"

namespace {

using Coo = ldltfix::SparseSym;

// Keeps built matrices for the life of the process, so both solvers are timed on the same data and
// building stays out of the timings. The returned reference lasts until the next call that adds a
// matrix, because push_back may move the elements; both runners copy it at once.
const Coo &matrix(int64_t k, int dims) {
  static std::vector<std::pair<std::pair<int64_t, int>, Coo>> cache;
  for (auto &e : cache)
    if (e.first.first == k && e.first.second == dims) return e.second;
  cache.push_back({{k, dims}, ldltfix::gridKkt(k, dims)});
  return cache.back().second;
}

void runMa57(benchmark::State &state, int dims) {
  Coo a = matrix(state.range(0), dims);
  ZV_context *zc = static_cast<ZV_context *>(std::calloc(1, sizeof(ZV_context)));
  zc->negPivotLimit = INT32_MAX;
  zc->blasSelection = 1;
  zc->blasSetUp = 1;
  Ma57Controls c;
  ma57Defaults(c.cntl, c.icntl);
  // ICNTL(15) = 0 switches MA57's scaling off; it has to follow ma57Defaults, which sets up the
  // control arrays.
  c.icntl[14] = 0;
  Ma57Info inf;
  int64_t n = a.n, ne = static_cast<int64_t>(a.val.size());
  int64_t lkeep = ma57MinKeep(n, ne);
  // keep carries the analysis from MA57AD into MA57BD and must stay untouched between them; iwork
  // is scratch space.
  std::vector<int64_t> keep(lkeep), iwork(5 * n);
  double tAnalyse = 0, tFactor = 0, tSolve = 0;
  int64_t neg = 0, reals = 0;
  for (auto _ : state) {
    auto clock = [] { return std::chrono::steady_clock::now(); };
    auto s0 = clock();
    MA57AD(&n, &ne, a.irn.data(), a.jcn.data(), &lkeep, keep.data(), iwork.data(), c.icntl,
           inf.info, inf.rinfo);
    auto s1 = clock();
    // INFO(9) and INFO(10) forecast the lengths of the real and integer factor arrays. A fifth is
    // added as slack, so a forecast of 1000 gives 1200. Allocating and zeroing both arrays comes
    // after s1 and so counts as factor time.
    int64_t lfact = inf.info[8] * 6 / 5, lifact = inf.info[9] * 6 / 5;
    std::vector<double> fact(lfact);
    std::vector<int64_t> ifact(lifact);
    MA57BD(&n, &ne, a.val.data(), fact.data(), &lfact, ifact.data(), &lifact, &lkeep,
           keep.data(), iwork.data(), c.icntl, c.cntl, inf.info, inf.rinfo, zc);
    auto s2 = clock();
    std::vector<double> rhs(n, 1.0), work(n);
    std::vector<int64_t> iw(n);
    // Job 1 solves the full system and overwrites rhs with the solution. The solve gets its own
    // info array, so the factorisation's figures in inf can still be read below.
    int64_t job = 1, nrhs = 1, info[40];
    MA57CD(&job, &n, fact.data(), &lfact, ifact.data(), &lifact, &nrhs, rhs.data(), &n,
           work.data(), &n, iw.data(), c.icntl, info, zc);
    auto s3 = clock();
    tAnalyse += std::chrono::duration<double>(s1 - s0).count();
    tFactor += std::chrono::duration<double>(s2 - s1).count();
    tSolve += std::chrono::duration<double>(s3 - s2).count();
    neg = inf.info[23];
    reals = inf.info[13];
  }
  // Times are averaged over the iterations, while the inertia and factor size are those of the
  // last pass.
  double it = static_cast<double>(state.iterations());
  state.counters["n"] = static_cast<double>(n);
  state.counters["analyse_s"] = tAnalyse / it;
  state.counters["factor_s"] = tFactor / it;
  state.counters["solve_s"] = tSolve / it;
  state.counters["factor_reals"] = static_cast<double>(reals);
  state.counters["negative"] = static_cast<double>(neg);
  std::free(zc);
}

void runMumps(benchmark::State &state, int dims) {
  Coo a = matrix(state.range(0), dims);
  double tAnalyse = 0, tFactor = 0, tSolve = 0;
  int neg = 0;
  double reals = 0;
  for (auto _ : state) {
    DMUMPS_STRUC_C id{};
    // -987654 is MUMPS's marker for MPI_COMM_WORLD, par = 1 lets the host share the work and sym =
    // 2 means general symmetric. These are read by job -1, which also fills in the default
    // controls, so icntl must be changed after it.
    id.comm_fortran = -987654;
    id.par = 1;
    id.sym = 2;
    id.job = -1;
    dmumps_c(&id);
    id.icntl[0] = id.icntl[1] = id.icntl[2] = -1;
    id.icntl[3] = 0;
    id.n = static_cast<int>(a.n);
    id.nnz = static_cast<int64_t>(a.val.size());
    // MUMPS works through these pointers, so a and rhs must stay alive until job 3 has returned.
    id.irn = a.irn.data();
    id.jcn = a.jcn.data();
    id.a = a.val.data();
    std::vector<double> rhs(a.n, 1.0);
    id.rhs = rhs.data();
    auto clock = [] { return std::chrono::steady_clock::now(); };
    auto s0 = clock();
    id.job = 1;
    dmumps_c(&id);
    auto s1 = clock();
    id.job = 2;
    dmumps_c(&id);
    auto s2 = clock();
    id.job = 3;
    dmumps_c(&id);
    auto s3 = clock();
    tAnalyse += std::chrono::duration<double>(s1 - s0).count();
    tFactor += std::chrono::duration<double>(s2 - s1).count();
    tSolve += std::chrono::duration<double>(s3 - s2).count();
    neg = id.infog[11];
    // INFOG(9) counts in millions when negative: -25 becomes 25,000,000.
    reals = id.infog[8] >= 0 ? id.infog[8] : -1e6 * id.infog[8];
    // Job -2 releases the instance, so it comes after infog has been read; it is not timed.
    id.job = -2;
    dmumps_c(&id);
  }
  double it = static_cast<double>(state.iterations());
  state.counters["n"] = static_cast<double>(a.n);
  state.counters["analyse_s"] = tAnalyse / it;
  state.counters["factor_s"] = tFactor / it;
  state.counters["solve_s"] = tSolve / it;
  state.counters["factor_reals"] = reals;
  state.counters["negative"] = neg;
}

void Ma57Grid2d(benchmark::State &s) { runMa57(s, 2); }
void Ma57Grid3d(benchmark::State &s) { runMa57(s, 3); }
void MumpsGrid2d(benchmark::State &s) { runMumps(s, 2); }
void MumpsGrid3d(benchmark::State &s) { runMumps(s, 3); }

}  // namespace

// Both solvers get the same grid sizes, so their rows can be compared pairwise. One iteration is
// fixed because a single pass already runs all three phases.
BENCHMARK(Ma57Grid2d)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MumpsGrid2d)->Arg(100)->Arg(300)->Arg(700)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Ma57Grid3d)->Arg(15)->Arg(25)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MumpsGrid3d)->Arg(15)->Arg(25)->Arg(40)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
