// MA27, MA57 and MUMPS side by side on KKT matrices of 2-D and 3-D grid
// problems and on random sparse symmetric indefinite matrices: analyse,
// factorise and solve times, factor size, peak resident memory, inertia and
// the scaled residual of one solve. The platform solver stand-ins (pardiso_64
// over MUMPS, MA97 and MA86 over MA57) run beside the codes they wrap. Not a
// test.
//
// Peak memory: before the analysis the resident-set peak of the process is
// reset (writing 5 to /proc/self/clear_refs) and VmRSS read; after the solve
// VmHWM is read. The difference is the largest amount of memory the three
// phases held resident at once beyond the matrix itself (the solver's own
// copies of the matrix included).
#include <benchmark/benchmark.h>
#include <dmumps_c.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_solve.h"
#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_solve.h"
#include "platform/hsl/ma86.h"
#include "platform/hsl/ma97.h"
#include "platform/hsl/mc68.h"
#include "platform/mkl/mkl_pardiso.h"
#include "support/ldlt_harness.h"
#include "peak_memory.h"
#include "zorvan_api.h"

namespace {

using ldlt_test::CooMatrix;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

struct Outcome {
  double analyse = 0, factor = 0, solve = 0;
  double factorReals = 0, peakMiB = 0;
  int64_t negatives = -1, rank = -1, status = 0, extra = 0;
  // MA57 only: delayed pivots INFO(23), 2x2 pivots INFO(22), operations
  // RINFO(4) and blocked operations RINFO(5) (-1 elsewhere).
  int64_t delayed = -1, twoByTwo = -1;
  double ops = -1, blockedOps = -1;
  std::vector<double> x;
};

// MA27 with its defaults; the factor arrays live in the context and grow
// there when the forecasts are short.
Outcome runMa27(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  zc->ldltGrowthDivisor = 4;
  PeakMemory mem;
  int64_t icntl[30], info[20] = {};
  double cntl[5], ops = 0.0;
  ma27Defaults(icntl, cntl);
  icntl[0] = icntl[1] = 0;
  const int64_t n = a.n, nz = a.ne(), iflag = 0;
  int64_t liw = 2 * nz + 3 * n + 1, nsteps = 0, maxfrt = 0;
  auto t0 = Clock::now();
  std::vector<int64_t> ikeep(3 * n), iw1(2 * n);
  {
    std::vector<int64_t> work(liw);
    MA27AD(&n, &nz, a.irn.data(), a.jcn.data(), work.data(), &liw, ikeep.data(), iw1.data(),
           &nsteps, &iflag, icntl, cntl, info, &ops);
  }
  auto t1 = Clock::now();
  zc->ma27LA[0] = info[4];
  zc->ma27LIW[0] = info[5];
  allocDoubles(zc, &zc->ma27A[0], static_cast<uint64_t>(info[4]));
  allocSizes(zc, &zc->ma27IW[0], static_cast<uint64_t>(info[5]));
  std::copy(a.val.begin(), a.val.end(), zc->ma27A[0]);
  MA27BD(&n, &nz, a.irn.data(), a.jcn.data(), zc->ma27A[0], &zc->ma27LA[0], zc->ma27IW[0],
         &zc->ma27LIW[0], ikeep.data(), &nsteps, &maxfrt, iw1.data(), icntl, cntl, info, zc, 1);
  auto t2 = Clock::now();
  o.status = info[0];
  o.negatives = info[14];
  o.rank = info[0] == 3 ? info[1] : n;
  o.factorReals = static_cast<double>(info[8]);
  o.x = b;
  std::vector<double> w(maxfrt);
  MA27CD(&n, zc->ma27A[0], &zc->ma27LA[0], zc->ma27IW[0], &zc->ma27LIW[0], w.data(), &maxfrt,
         o.x.data(), iw1.data(), &nsteps, icntl, info);
  auto t3 = Clock::now();
  o.peakMiB = mem.mib();
  o.analyse = seconds(t0, t1);
  o.factor = seconds(t1, t2);
  o.solve = seconds(t2, t3);
  ZV_free(&zc);
  return o;
}

// MA57 as the program's KKT systems call it: ordering 2, no scaling, the
// restart facility on, arrays sized by the analysis forecasts plus a fifth
// and grown by half through ma57ExpandFactors when the factorisation asks
// for more (extra = the number of growths).
Outcome runMa57(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  ZV_context *zc = nullptr;
  ZV_new(&zc);
  zc->negPivotLimit = INT32_MAX;
  zc->blasSelection = 1;  // OpenBLAS
  zc->blasSetUp = 1;
  PeakMemory mem;
  Ma57Controls c;
  ma57Defaults(c.cntl, c.icntl);
  c.icntl[5] = 2;
  c.icntl[7] = 1;
  c.icntl[14] = 0;
  Ma57Info inf;
  int64_t n = a.n, ne = a.ne(), lkeep = ma57MinKeep(n, ne);
  std::vector<int32_t> irn = a.irn, jcn = a.jcn;
  auto t0 = Clock::now();
  std::vector<int64_t> keep(lkeep), iwork(5 * n);
  MA57AD(&n, &ne, irn.data(), jcn.data(), &lkeep, keep.data(), iwork.data(), c.icntl, inf.info,
         inf.rinfo);
  auto t1 = Clock::now();
  int64_t lfact = inf.info[8] / 5 * 6, lifact = inf.info[9] / 5 * 6;
  double *fact = static_cast<double *>(std::malloc(sizeof(double) * lfact));
  int64_t *ifact = static_cast<int64_t *>(std::malloc(sizeof(int64_t) * lifact));
  for (;;) {
    MA57BD(&n, &ne, a.val.data(), fact, &lfact, ifact, &lifact, &lkeep, keep.data(),
           iwork.data(), c.icntl, c.cntl, inf.info, inf.rinfo, zc);
    if (inf.info[0] != 10 && inf.info[0] != 11) break;
    ++o.extra;
    int64_t which = inf.info[0] == 10 ? 0 : 1, info2[2];
    int64_t newReal = which == 0 ? lfact + lfact / 2 : lfact + 1;
    int64_t newInt = which == 1 ? lifact + lifact / 2 : lifact + 1;
    if (which == 0) fact = static_cast<double *>(std::realloc(fact, sizeof(double) * newReal));
    else ifact = static_cast<int64_t *>(std::realloc(ifact, sizeof(int64_t) * newInt));
    ma57ExpandFactors(&n, &which, keep.data(), fact, &lfact, fact, &newReal, ifact, &lifact,
                      ifact, &newInt, info2);
    (which == 0 ? lfact : lifact) = which == 0 ? newReal : newInt;
  }
  auto t2 = Clock::now();
  o.status = inf.info[0];
  o.negatives = inf.info[23];
  o.rank = inf.info[24];
  o.factorReals = static_cast<double>(inf.info[14]);
  o.delayed = inf.info[22];
  o.twoByTwo = inf.info[21];
  o.ops = inf.rinfo[3];
  o.blockedOps = inf.rinfo[4];
  o.x = b;
  {
    std::vector<double> work(n);
    std::vector<int64_t> iw(n);
    int64_t job = 1, nrhs = 1, info[40];
    MA57CD(&job, &n, fact, &lfact, ifact, &lifact, &nrhs, o.x.data(), &n, work.data(), &n,
           iw.data(), c.icntl, info, zc);
  }
  auto t3 = Clock::now();
  o.peakMiB = mem.mib();
  o.analyse = seconds(t0, t1);
  o.factor = seconds(t1, t2);
  o.solve = seconds(t2, t3);
  std::free(fact);
  std::free(ifact);
  ZV_free(&zc);
  return o;
}

// MUMPS sequential, symmetric general mode, its default ordering; extra =
// the ordering it used (INFOG(7)).
Outcome runMumps(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  PeakMemory mem;
  DMUMPS_STRUC_C id{};
  id.comm_fortran = -987654;
  id.par = 1;
  id.sym = 2;
  id.job = -1;
  dmumps_c(&id);
  id.icntl[0] = id.icntl[1] = id.icntl[2] = -1;
  id.icntl[3] = 0;
  std::vector<int32_t> irn = a.irn, jcn = a.jcn;
  std::vector<double> val = a.val;
  id.n = static_cast<int>(a.n);
  id.nnz = a.ne();
  id.irn = irn.data();
  id.jcn = jcn.data();
  id.a = val.data();
  o.x = b;
  id.rhs = o.x.data();
  auto t0 = Clock::now();
  id.job = 1;
  dmumps_c(&id);
  auto t1 = Clock::now();
  id.job = 2;
  dmumps_c(&id);
  auto t2 = Clock::now();
  id.job = 3;
  dmumps_c(&id);
  auto t3 = Clock::now();
  o.peakMiB = mem.mib();
  o.status = id.infog[0];
  o.negatives = id.infog[11];
  o.extra = id.infog[6];
  o.ops = id.rinfog[2];  // RINFOG(3): floating-point operations of the elimination
  // INFOG(9): reals in the factors, in millions when negative.
  o.factorReals = id.infog[8] >= 0 ? id.infog[8] : -1e6 * id.infog[8];
  o.analyse = seconds(t0, t1);
  o.factor = seconds(t1, t2);
  o.solve = seconds(t2, t3);
  id.job = -2;
  dmumps_c(&id);
  return o;
}

using ldlt_test::UpperRows;
using ldlt_test::upperRows;

// Times the three phases of a stand-in; solve works on o->x, which holds b.
template <typename Analyse, typename Factor, typename Solve>
void timePhases(Outcome *o, const std::vector<double> &b, Analyse analyse, Factor factor,
                Solve solve) {
  PeakMemory mem;
  auto t0 = Clock::now();
  analyse();
  auto t1 = Clock::now();
  factor();
  auto t2 = Clock::now();
  o->x = b;
  solve();
  auto t3 = Clock::now();
  o->peakMiB = mem.mib();
  o->analyse = seconds(t0, t1);
  o->factor = seconds(t1, t2);
  o->solve = seconds(t2, t3);
}

// pardiso_64 with the KKT settings of the program: nested dissection,
// perturbation 1e-8, weighted matching, two refinement steps; extra = the
// perturbed pivots.
Outcome runPardiso(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  const UpperRows u = upperRows(a);
  void *pt[PARDISO_HANDLE_WORDS] = {};
  int64_t iparm[PARDISO_IPARM_SIZE] = {};
  iparm[0] = 1;
  iparm[1] = 2;
  iparm[5] = 1;
  iparm[7] = 2;
  iparm[9] = 8;
  iparm[12] = 1;
  iparm[20] = 3;
  const int64_t one = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, n = a.n, msg = 0;
  int64_t perm = 0, error = 0;
  std::vector<double> work(a.n);
  auto call = [&](int64_t phase) {
    pardiso_64(pt, &one, &one, &mtype, &phase, &n, u.val.data(), u.start64.data(),
               u.col64.data(), &perm, &one, iparm, &msg, o.x.data(), work.data(), &error);
    if (error != 0 && o.status == 0) o.status = error;
  };
  timePhases(
      &o, b, [&] { call(PARDISO_PHASE_ANALYSIS); }, [&] { call(PARDISO_PHASE_FACTOR); },
      [&] { call(PARDISO_PHASE_SOLVE); });
  o.negatives = iparm[22];
  o.extra = iparm[13];
  call(PARDISO_PHASE_RELEASE);
  return o;
}

template <typename Info>
void hslCounts(const Info &info, Outcome *o) {
  o->status = info.flag;
  o->negatives = info.num_neg;
  o->rank = info.matrix_rank;
  o->factorReals = static_cast<double>(info.num_factor);
}

// MA97 with MA57's own ordering (ordering 6) and the settings of the MA57
// row (threshold 0.01, amalgamation 16, no scaling): the cost of the wrapper.
Outcome runMa97(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  const UpperRows u = upperRows(a);
  const int n = static_cast<int>(a.n);
  ma97_control_d control;
  ma97_default_control_d(&control);
  control.f_arrays = 1;
  control.ordering = 6;
  control.nemin = 16;
  ma97_info_d info{}, solveInfo{};
  void *akeep = nullptr, *fkeep = nullptr;
  std::vector<int> order(n);
  timePhases(
      &o, b,
      [&] {
        ma97_analyse_d(0, n, u.start.data(), u.col.data(), nullptr, &akeep, &control, &info,
                       order.data());
      },
      [&] {
        ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, u.start.data(), u.col.data(), u.val.data(),
                      &akeep, &fkeep, &control, &info, nullptr);
      },
      [&] { ma97_solve_d(0, 1, o.x.data(), n, &akeep, &fkeep, &control, &solveInfo); });
  hslCounts(info, &o);
  ma97_finalise_d(&akeep, &fkeep);
  return o;
}

// MA86 after MC68's approximate minimum degree, MA57 settings as for MA97.
Outcome runMa86(const CooMatrix &a, const std::vector<double> &b) {
  Outcome o;
  const UpperRows u = upperRows(a);
  const int n = static_cast<int>(a.n);
  mc68_control_i c68;
  mc68_default_control_i(&c68);
  c68.f_array_in = c68.f_array_out = 1;
  mc68_info_i i68{};
  ma86_control_d control;
  ma86_default_control_d(&control);
  control.f_arrays = 1;
  control.nemin = 16;
  ma86_info_d info{}, solveInfo{};
  void *keep = nullptr;
  std::vector<int> order(n);
  timePhases(
      &o, b,
      [&] {
        mc68_order_i(MC68_ORDER_AMD, n, u.start.data(), u.col.data(), order.data(), &c68, &i68);
        ma86_analyse_d(n, u.start.data(), u.col.data(), order.data(), &keep, &control, &info);
      },
      [&] {
        ma86_factor_d(n, u.start.data(), u.col.data(), u.val.data(), order.data(), &keep,
                      &control, &info, nullptr);
      },
      [&] { ma86_solve_d(0, 1, n, o.x.data(), order.data(), &keep, &control, &solveInfo); });
  hslCounts(info, &o);
  ma86_finalise_d(&keep, &control);
  return o;
}

struct MatrixSpec {
  std::string name;
  std::function<CooMatrix()> make;
};

// The matrix of the benchmarks running now; the codes of one matrix
// run one after the other, so only one matrix is held at a time.
const CooMatrix &current(const MatrixSpec &spec, std::vector<double> *b) {
  static std::string name;
  static std::unique_ptr<CooMatrix> a;
  static std::vector<double> rhs;
  if (name != spec.name) {
    a.reset();
    a = std::make_unique<CooMatrix>(spec.make());
    rhs = ldlt_test::multiply(*a, ldlt_test::randomVector(a->n, 1));
    name = spec.name;
  }
  *b = rhs;
  return *a;
}

void run(benchmark::State &state, const MatrixSpec &spec,
         Outcome (*solver)(const CooMatrix &, const std::vector<double> &)) {
  std::vector<double> b;
  const CooMatrix &a = current(spec, &b);
  Outcome o;
  for (auto _ : state) o = solver(a, b);
  state.counters["n"] = static_cast<double>(a.n);
  state.counters["entries"] = static_cast<double>(a.ne());
  state.counters["analyse_s"] = o.analyse;
  state.counters["factor_s"] = o.factor;
  state.counters["solve_s"] = o.solve;
  state.counters["factor_reals"] = o.factorReals;
  state.counters["peak_MiB"] = o.peakMiB;
  state.counters["negative"] = static_cast<double>(o.negatives);
  state.counters["rank"] = static_cast<double>(o.rank);
  state.counters["status"] = static_cast<double>(o.status);
  state.counters["extra"] = static_cast<double>(o.extra);
  state.counters["delayed"] = static_cast<double>(o.delayed);
  state.counters["two_by_two"] = static_cast<double>(o.twoByTwo);
  state.counters["ops"] = o.ops;
  state.counters["blocked_ops"] = o.blockedOps;
  state.counters["residual"] = ldlt_test::scaledResidual(a, o.x, b);
}

std::vector<MatrixSpec> matrices() {
  std::vector<MatrixSpec> m;
  for (int64_t k : {100, 300, 800})
    m.push_back({"grid2d_k" + std::to_string(k), [k] { return ldltfix::gridKkt(k, 2); }});
  for (int64_t k : {20, 40, 50})
    m.push_back({"grid3d_k" + std::to_string(k), [k] { return ldltfix::gridKkt(k, 3); }});
  for (int64_t n : {10000, 20000, 40000})
    m.push_back({"random_n" + std::to_string(n),
                 [n] { return ldlt_test::randomSparseMatrix(n, 4, 7); }});
  for (int64_t nh : {8000, 14000})
    m.push_back({"randomkkt_nh" + std::to_string(nh),
                 [nh] { return ldlt_test::kktMatrix(nh, nh * 2 / 5, 4, 1e-8, 7); }});
  return m;
}

}  // namespace

int main(int argc, char **argv) {
  static const std::vector<MatrixSpec> specs = matrices();
  using Runner = Outcome (*)(const CooMatrix &, const std::vector<double> &);
  static const std::vector<std::pair<std::string, Runner>> codes = {
      {"MA27", runMa27},       {"MA57", runMa57}, {"MUMPS", runMumps},
      {"PARDISO", runPardiso}, {"MA97", runMa97}, {"MA86", runMa86}};
  for (const MatrixSpec &s : specs) {
    const MatrixSpec *p = &s;
    for (const auto &[name, solver] : codes) {
      const Runner r = solver;
      benchmark::RegisterBenchmark((name + "/" + s.name).c_str(),
                                   [p, r](benchmark::State &st) { run(st, *p, r); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
