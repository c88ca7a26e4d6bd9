// Analyse + factorise + solve of the same sparse symmetric indefinite
// matrices with our MA27 and with MUMPS (sequential, symmetric general mode).
#include <benchmark/benchmark.h>
#include <dmumps_c.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "context/alloc.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_solve.h"
#include "ldlt_harness.h"
#include "zorvan_api.h"

namespace {

using ldlt_test::CooMatrix;

// Any kind other than 0 selects the random matrix. For the KKT kind the second argument follows
// the size: 2000 gives 800.
CooMatrix benchMatrix(int64_t kind, int64_t size) {
  if (kind == 0) return ldlt_test::kktMatrix(size, size * 2 / 5, 4, 1e-8, 7);
  return ldlt_test::randomSparseMatrix(size, 4, 7);
}

struct Outcome {
  int64_t negatives = 0;
  double factorReals = 0.0;
};

// On entry x holds the right-hand side and on return the solution. The three phases share ikeep,
// iw1 and nsteps, so their order is fixed.
void ma27Solve(ZV_context *zc, const CooMatrix &a, std::vector<double> &x, Outcome *out) {
  int64_t icntl[30], info[20] = {};
  double cntl[5], ops = 0.0;
  ma27Defaults(icntl, cntl);
  // Zero stream numbers silence MA27's error and diagnostic output, which would otherwise disturb
  // the timing.
  icntl[0] = icntl[1] = 0;
  // With iflag 0 the analysis chooses the pivot order itself instead of reading one from ikeep.
  const int64_t n = a.n, nz = a.ne(), iflag = 0;
  // This is the least integer workspace MA27 accepts when it chooses the order: n = 2000 and nz =
  // 9000 need 24001.
  int64_t liw = 2 * nz + 3 * n + 1, nsteps = 0, maxfrt = 0;
  std::vector<int64_t> work(liw), ikeep(3 * n), iw1(2 * n);
  MA27AD(&n, &nz, a.irn.data(), a.jcn.data(), work.data(), &liw, ikeep.data(), iw1.data(),
         &nsteps, &iflag, icntl, cntl, info, &ops);
  // The analysis reports here the real and integer space it forecasts for the factors, so the
  // allocations can only follow it.
  zc->ma27LA[0] = info[4];
  zc->ma27LIW[0] = info[5];
  allocDoubles(zc, &zc->ma27A[0], static_cast<uint64_t>(info[4]));
  allocSizes(zc, &zc->ma27IW[0], static_cast<uint64_t>(info[5]));
  // The entries go to the front of the array in the order of irn and jcn; the factorisation then
  // overwrites them with the factors.
  std::copy(a.val.begin(), a.val.end(), zc->ma27A[0]);
  MA27BD(&n, &nz, a.irn.data(), a.jcn.data(), zc->ma27A[0], &zc->ma27LA[0], zc->ma27IW[0],
         &zc->ma27LIW[0], ikeep.data(), &nsteps, &maxfrt, iw1.data(), icntl, cntl, info, zc, 1);
  out->negatives = info[14];
  out->factorReals = static_cast<double>(info[8]);
  // maxfrt is known only after the factorisation, so this workspace cannot be allocated earlier.
  std::vector<double> w(maxfrt);
  MA27CD(&n, zc->ma27A[0], &zc->ma27LA[0], zc->ma27IW[0], &zc->ma27LIW[0], w.data(), &maxfrt,
         x.data(), iw1.data(), &nsteps, icntl, info);
  freeDoubles(&zc->ma27A[0]);
  freeSizes(&zc->ma27IW[0]);
}

void mumpsSolve(const CooMatrix &a, std::vector<double> &x, Outcome *out) {
  DMUMPS_STRUC_C id{};
  // Job -1 creates the instance, and par, sym and the communicator must be set before it. The host
  // takes part in the work, and -987654 is MUMPS's code for the world communicator.
  id.job = -1;
  id.par = 1;
  id.sym = 2;
  id.comm_fortran = -987654;
  dmumps_c(&id);
  id.icntl[0] = id.icntl[1] = id.icntl[2] = id.icntl[3] = 0;
  // MUMPS takes int indices, so the 64-bit ones are copied. The copies must outlive the job 6
  // call, and their cost counts in the timing.
  std::vector<int> irn(a.irn.begin(), a.irn.end()), jcn(a.jcn.begin(), a.jcn.end());
  std::vector<double> values = a.val;
  id.n = static_cast<int>(a.n);
  id.nnz = a.ne();
  id.irn = irn.data();
  id.jcn = jcn.data();
  id.a = values.data();
  // MUMPS writes the solution over the right-hand side, so the result lands in x.
  id.rhs = x.data();
  // Job 6 runs analysis, factorisation and solve in one call.
  id.job = 6;
  dmumps_c(&id);
  out->negatives = id.infog[11];
  // INFOG(9): reals in the factors, in millions when negative.
  out->factorReals = id.infog[8] >= 0 ? id.infog[8] : -1e6 * id.infog[8];
  // Job -2 releases the instance's internal memory, so each timed pass starts anew.
  id.job = -2;
  dmumps_c(&id);
}

void run(benchmark::State &state,
         const std::function<void(const CooMatrix &, std::vector<double> &, Outcome *)> &solve) {
  const CooMatrix a = benchMatrix(state.range(0), state.range(1));
  // Multiplying a random vector by the matrix gives a right-hand side that has a solution; this
  // stays outside the timed loop.
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 1));
  std::vector<double> x;
  Outcome outcome;
  for (auto _ : state) {
    // The solver overwrites x, so each pass must start from b again.
    x = b;
    solve(a, x, &outcome);
    benchmark::DoNotOptimize(x.data());
  }
  state.counters["n"] = static_cast<double>(a.n);
  state.counters["negatives"] = static_cast<double>(outcome.negatives);
  state.counters["factor_reals"] = outcome.factorReals;
  // The residual checks the solution of the last pass against the untouched b.
  state.counters["residual"] = ldlt_test::scaledResidual(a, x, b);
}

void BM_Ma27(benchmark::State &state) {
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  zc->ldltGrowthDivisor = 4;
  // The lambda supplies the context, so that ma27Solve fits the signature it shares with
  // mumpsSolve.
  run(state, [zc](const CooMatrix &a, std::vector<double> &x, Outcome *out) {
    ma27Solve(zc, a, x, out);
  });
  ZV_free(&zc);
}

void BM_Mumps(benchmark::State &state) { run(state, mumpsSolve); }

// Arguments: matrix kind (0 KKT, 1 random indefinite), size.
#define MATRICES ->Args({0, 2000})->Args({0, 8000})->Args({1, 2000})->Args({1, 6000})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Ma27) MATRICES;
BENCHMARK(BM_Mumps) MATRICES;

}  // namespace

BENCHMARK_MAIN();
