// The PARDISO, MA97, MA86 and MC68 stand-ins on real matrices: inertia as MA57
// counts it, solves to working accuracy, rank deficiency reported, memory
// failures turned into each library's own code with nothing leaked.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/hsl/ma86.h"
#include "platform/hsl/ma97.h"
#include "platform/hsl/mc68.h"
#include "platform/mkl/mkl_pardiso.h"
#include "sparse_solver_cases.h"
#include "support/test_support.h"

namespace {

using solvercase::Case;
using solvercase::UpperRows;

// Drives four sparse symmetric solver interfaces through small runner structs that share one call
// shape: a matrix in upper-row form and a right side go in, an Outcome comes out. A runner orders,
// analyses, factors and solves in that order, copies the statistics out between calls, then
// releases its handles and checks that they are null. A table of named runners is compared with an
// MA57 reference. The remaining tests cover flop forecasts, forced allocation failures, concurrent
// solves and static pivoting.
constexpr double kResidualTol = 1e-10;
// Pivots below this (relative for PARDISO, absolute for MA57 and the HSL
// stand-ins) count as zero, so that the rank of the deficient matrix is
// decided by the matrix and not by rounding.
constexpr double kZeroPivot = 1e-12;
// Handed to PARDISO in iparm[9] as a negative power of ten, so 12 means 1e-12, the same threshold
// as kZeroPivot.
constexpr int64_t kPerturbExponent = 12;

// A field left at -1 was not filled in by the runner: PardisoRun never sets rank, so its callers
// judge deficiency by perturbed instead. Ma97Run leaves perturbed at 0.
struct Outcome {
  int status = 0;  // 0, or the failing call's error code
  int64_t negative = -1, rank = -1, perturbed = 0, flops = 0;
  std::vector<double> x;
};

// PARDISO as the program drives it: own settings, phases 11, 22, 33, -1.
struct PardisoRun {
  int64_t ordering = 2, scaling = 0, base = 1;
  Outcome operator()(const UpperRows &u, const std::vector<double> &b) const {
    Outcome o;
    void *pt[PARDISO_HANDLE_WORDS] = {};
    int64_t iparm[PARDISO_IPARM_SIZE] = {};
    // A nonzero first entry makes PARDISO read the settings below; with 0 it would replace them by
    // its defaults.
    iparm[0] = 1;
    iparm[1] = ordering;
    iparm[7] = 2;
    iparm[9] = kPerturbExponent;
    iparm[10] = scaling;
    iparm[12] = 1;
    // A negative value asks for the forecast; the analysis phase overwrites this entry with the
    // result.
    iparm[18] = -1;
    iparm[20] = 3;
    iparm[34] = base == 0 ? 1 : 0;
    std::vector<int64_t> ia = u.start64, ja = u.col64;
    // The arrays arrive counted from 1. With base 1 this subtracts 0; with base 0 it subtracts 1,
    // so a first row start of 1 becomes 0, matching iparm[34].
    for (auto &v : ia) v -= 1 - base;
    for (auto &v : ja) v -= 1 - base;
    const int64_t one = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, n = u.n, msg = 0;
    int64_t perm = 0, error = 0;
    o.x = b;
    std::vector<double> work(u.n);
    for (int64_t phase : {PARDISO_PHASE_ANALYSIS, PARDISO_PHASE_FACTOR, PARDISO_PHASE_SOLVE}) {
      // With this set the solution replaces the right side, so the answer ends up in o.x and work
      // is only scratch space.
      if (phase == PARDISO_PHASE_SOLVE) iparm[5] = 1;
      pardiso_64(pt, &one, &one, &mtype, &phase, &n, u.val.data(), ia.data(), ja.data(), &perm,
                 &one, iparm, &msg, o.x.data(), work.data(), &error);
      if (phase == PARDISO_PHASE_ANALYSIS) o.flops = iparm[18];
      // The code must be saved here because the release call below writes to the same error
      // variable. The break leaves only the phase loop, so the release still runs after a failure.
      if (error != 0) {
        o.status = static_cast<int>(error);
        break;
      }
    }
    o.negative = iparm[22];
    o.perturbed = iparm[13];
    const int64_t release = PARDISO_PHASE_RELEASE;
    pardiso_64(pt, &one, &one, &mtype, &release, &n, nullptr, nullptr, nullptr, &perm, &one,
               iparm, &msg, nullptr, nullptr, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(pt[0], nullptr);
    return o;
  }
};

// The 32-bit index arrays counted from 0.
UpperRows zeroBased(UpperRows u) {
  // The argument is a copy, so the caller's matrix stays counted from 1. start64 and col64 are not
  // shifted; PardisoRun shifts its own copies of those.
  for (int32_t &v : u.start) --v;
  for (int32_t &v : u.col) --v;
  return u;
}

// Initialised by position, so field order matters: {6, 1} is ordering 6 with scaling 1, and {5, 0,
// 0} selects arrays counted from 0.
struct Ma97Run {
  int ordering = 1, scaling = 0, base = 1;
  Outcome operator()(const UpperRows &in, const std::vector<double> &b) const {
    Outcome o;
    const UpperRows u = base == 1 ? in : zeroBased(in);
    ma97_control_d control;
    ma97_default_control_d(&control);
    control.f_arrays = base;
    control.ordering = ordering;
    control.scaling = scaling;
    control.print_level = -1;
    control.small = kZeroPivot;
    ma97_info_d info{};
    void *akeep = nullptr, *fkeep = nullptr;
    std::vector<int> order(u.n);
    ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), u.val.data(), &akeep, &control, &info,
                   order.data());
    // The same info struct is passed to every later call, so the forecast is copied before the
    // factorisation can overwrite it.
    o.flops = info.num_flops;
    // Only negative flags are errors. A positive flag is a warning, such as a singular matrix, and
    // the run continues, so rank-deficient cases still end with status 0.
    if (info.flag >= 0)
      ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, u.start.data(), u.col.data(), u.val.data(),
                    &akeep, &fkeep, &control, &info, nullptr);
    o.negative = info.num_neg;
    o.rank = info.matrix_rank;
    o.x = b;
    if (info.flag >= 0) ma97_solve_d(0, 1, o.x.data(), u.n, &akeep, &fkeep, &control, &info);
    if (info.flag < 0) o.status = info.flag;
    // Reached on the failure paths too, so whatever the analysis or factorisation had already
    // stored behind the handles is released.
    ma97_finalise_d(&akeep, &fkeep);
    EXPECT_EQ(akeep, nullptr);
    EXPECT_EQ(fkeep, nullptr);
    return o;
  }
};

// Unlike MA97, MA86 takes its pivot order from outside, so MC68 runs first and the same order
// array goes to analysis, factorisation and solve.
struct Ma86Run {
  int ordering = MC68_ORDER_AMD, scaling = 0;
  double staticLevel = 0.0;
  int base = 1;
  Outcome operator()(const UpperRows &in, const std::vector<double> &b) const {
    Outcome o;
    const UpperRows u = base == 1 ? in : zeroBased(in);
    mc68_control_i c68;
    mc68_default_control_i(&c68);
    // Input and output share one base, so the order MC68 writes is already counted the way
    // control.f_arrays tells MA86 to read it.
    c68.f_array_in = c68.f_array_out = base;
    mc68_info_i i68{};
    std::vector<int> order(u.n);
    mc68_order_i(ordering, u.n, u.start.data(), u.col.data(), order.data(), &c68, &i68);
    // No MA86 handle exists yet, so returning early skips no release. The status is then MC68's
    // code, which the allocation test compares with MA86_ERROR_ALLOCATION, so the two memory codes
    // must have equal values.
    if (i68.flag < 0) {
      o.status = i68.flag;
      return o;
    }
    ma86_control_d control;
    ma86_default_control_d(&control);
    control.f_arrays = base;
    control.diagnostics_level = -1;
    control.scaling = scaling;
    // At the default 0.0 zero pivots stay zero and lower the reported rank; a positive level has
    // them replaced and counted in num_perturbed.
    control.static_ = staticLevel;
    control.small = kZeroPivot;
    ma86_info_d info{};
    void *keep = nullptr;
    ma86_analyse_d(u.n, u.start.data(), u.col.data(), order.data(), &keep, &control, &info);
    o.flops = info.num_flops;
    if (info.flag >= 0)
      ma86_factor_d(u.n, u.start.data(), u.col.data(), u.val.data(), order.data(), &keep,
                    &control, &info, nullptr);
    o.negative = info.num_neg;
    o.rank = info.matrix_rank;
    o.perturbed = info.num_perturbed;
    o.x = b;
    if (info.flag >= 0)
      ma86_solve_d(0, 1, u.n, o.x.data(), order.data(), &keep, &control, &info);
    if (info.flag < 0) o.status = info.flag;
    ma86_finalise_d(&keep, &control);
    EXPECT_EQ(keep, nullptr);
    return o;
  }
};

using Runner = std::function<Outcome(const UpperRows &, const std::vector<double> &)>;

// The pardiso flag selects the deficiency check: perturbed pivots for PARDISO, the reported rank
// for the others.
struct Adapter {
  std::string name;
  Runner run;
  bool pardiso;
};

std::vector<Adapter> adapters() {
  return {
      {"pardiso_amd", PardisoRun{0}, true},
      {"pardiso_metis", PardisoRun{2}, true},
      {"pardiso_metis_scaled_0based", PardisoRun{2, 1, 0}, true},
      {"ma97_amd", Ma97Run{1}, false},
      {"ma97_metis", Ma97Run{3}, false},
      {"ma97_own_scaled", Ma97Run{6, 1}, false},
      {"ma97_auto_0based", Ma97Run{5, 0, 0}, false},
      {"ma86_amd", Ma86Run{MC68_ORDER_AMD}, false},
      {"ma86_metis_scaled", Ma86Run{MC68_ORDER_METIS, 1}, false},
      {"ma86_amd_0based", Ma86Run{MC68_ORDER_AMD, 0, 0.0, 0}, false},
  };
}

TEST(SparseSolverStandIns, InertiaResidualAndRankAgainstMa57) {
  for (const Case &c : solvercase::standardCases()) {
    const UpperRows u = solvercase::upperRows(c.a);
    const solvercase::Ma57Reference ref = solvercase::ma57Reference(c.a, kZeroPivot);
    // Multiplying the matrix by a known vector keeps the system solvable even when the matrix is
    // rank deficient, so a small residual can be demanded in every case.
    const std::vector<double> b = ldlt_test::multiply(c.a, ldlt_test::randomVector(c.a.n, 5));
    ASSERT_EQ(ref.rank < c.a.n, c.rankDeficient) << c.name;
    for (const Adapter &ad : adapters()) {
      SCOPED_TRACE(c.name + " / " + ad.name);
      const Outcome o = ad.run(u, b);
      ASSERT_EQ(o.status, 0);
      EXPECT_EQ(o.negative, ref.negative);
      EXPECT_LE(ldlt_test::scaledResidual(c.a, o.x, b), kResidualTol);
      if (ad.pardiso) {
        // Checks both directions: perturbed pivots must appear for a deficient matrix and must not
        // appear for one of full rank.
        EXPECT_EQ(o.perturbed > 0, c.rankDeficient);
      } else {
        EXPECT_EQ(o.rank, ref.rank);
      }
    }
  }
}

// The analysis forecast follows the ordering asked for: nested dissection
// beats the natural (banded) order of a grid by far, and of two orderings the
// one with the lower forecast also has the smaller factor.
TEST(SparseSolverStandIns, ForecastFlopsFollowTheOrdering) {
  const ldlt_test::CooMatrix a = ldltfix::gridKkt(30, 2);
  const UpperRows u = solvercase::upperRows(a);
  const std::vector<double> b(a.n, 1.0);
  std::vector<int> identity(u.n);
  // Counted from 1 to agree with f_arrays; ordering 0 takes this array as the pivot order.
  for (int i = 0; i < u.n; ++i) identity[i] = i + 1;
  ma97_control_d control;
  ma97_default_control_d(&control);
  control.f_arrays = 1;
  auto analyse = [&](int ordering, int64_t *factorEntries) {
    control.ordering = ordering;
    // A fresh copy per call, since the analysis gets a writable array and a changed order must not
    // reach the next run.
    std::vector<int> order = identity;
    ma97_info_d info{};
    void *akeep = nullptr, *fkeep = nullptr;
    ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), nullptr, &akeep, &control, &info,
                   order.data());
    EXPECT_EQ(info.flag, 0);
    const int64_t flops = info.num_flops;
    ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, u.start.data(), u.col.data(), u.val.data(), &akeep,
                  &fkeep, &control, &info, nullptr);
    EXPECT_EQ(info.flag, 0);
    *factorEntries = info.num_factor;
    ma97_finalise_d(&akeep, &fkeep);
    return flops;
  };
  int64_t natural = 0, amd = 0, metis = 0;
  const int64_t naturalFlops = analyse(0, &natural);
  const int64_t amdFlops = analyse(1, &amd), metisFlops = analyse(3, &metis);
  EXPECT_GT(naturalFlops, 3 * metisFlops);
  EXPECT_NE(amdFlops, metisFlops);
  // Compares two truth values: whichever ordering has the lower forecast must also have fewer
  // factor entries, without fixing which one wins.
  EXPECT_EQ(amdFlops < metisFlops, amd < metis);
  // PARDISO reports the forecast in Mflops when asked, per ordering.
  const ldlt_test::CooMatrix big = ldltfix::gridKkt(14, 3);
  const UpperRows ub = solvercase::upperRows(big);
  const std::vector<double> bb(big.n, 1.0);
  const Outcome pAmd = PardisoRun{0}(ub, bb), pMetis = PardisoRun{2}(ub, bb);
  EXPECT_GT(pAmd.flops, 0);
  EXPECT_GT(pMetis.flops, 0);
  EXPECT_NE(pAmd.flops, pMetis.flops);
}

// Every allocation of each stand-in is made to fail in turn: the call ends
// with the library's memory code, the handles are released, nothing leaks
// (checked by the sanitizer build), and once nothing fails the solve is right.
TEST(SparseSolverStandIns, AllocationFailuresGiveTheMemoryCode) {
  const ldlt_test::CooMatrix a = ldlt_test::kktMatrix(40, 15, 3, 1e-8, 21);
  const UpperRows u = solvercase::upperRows(a);
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 6));
  struct Row {
    Adapter adapter;
    int memoryCode;
  };
  const std::vector<Row> rows = {
      {{"pardiso", PardisoRun{2}, true}, static_cast<int>(PARDISO_ERROR_MEMORY)},
      {{"ma97", Ma97Run{3}, false}, MA97_ERROR_ALLOCATION},
      {{"ma86", Ma86Run{MC68_ORDER_METIS}, false}, MA86_ERROR_ALLOCATION},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.adapter.name);
    int failures = 0;
    // If a run needed 7 allocations, allowed 0 to 6 would each fail and 7 would succeed, giving 7
    // failures. Success is the normal way out; a wrong code ends the test through the ASSERT.
    for (long allowed = 0;; ++allowed) {
      Outcome o;
      {
        // The inner block ends the forced failures before the checks below, which may allocate
        // themselves.
        zvtest::ForcedAllocationFailure failing(allowed);
        o = row.adapter.run(u, b);
      }
      if (o.status == 0) {
        EXPECT_LE(ldlt_test::scaledResidual(a, o.x, b), kResidualTol);
        break;
      }
      ASSERT_EQ(o.status, row.memoryCode) << "allowed " << allowed;
      ++failures;
    }
    // Guards against a loop that passes without having exercised the failure paths.
    EXPECT_GT(failures, 3);
  }
}

// Solves on one factorisation from several threads at once give what one
// thread gives.
TEST(SparseSolverStandIns, Ma97SolvesRunConcurrently) {
  const ldlt_test::CooMatrix a = ldltfix::gridKkt(20, 2);
  const UpperRows u = solvercase::upperRows(a);
  ma97_control_d control;
  ma97_default_control_d(&control);
  control.f_arrays = 1;
  ma97_info_d info{};
  void *akeep = nullptr, *fkeep = nullptr;
  std::vector<int> order(u.n);
  ma97_analyse_d(0, u.n, u.start.data(), u.col.data(), nullptr, &akeep, &control, &info,
                 order.data());
  ma97_factor_d(MA97_MATRIX_REAL_SYM_INDEF, u.start.data(), u.col.data(), u.val.data(), &akeep,
                &fkeep, &control, &info, nullptr);
  ASSERT_EQ(info.flag, 0);
  constexpr int kSolves = 16;
  std::vector<std::vector<double>> serial(kSolves), parallel(kSolves);
  for (int k = 0; k < kSolves; ++k) {
    serial[k] = ldlt_test::randomVector(a.n, 100 + k);
    parallel[k] = serial[k];
    // Each solve gets its own info, so in the parallel loop no two threads write to the same one;
    // the handles and control are shared.
    ma97_info_d own{};
    ma97_solve_d(0, 1, serial[k].data(), u.n, &akeep, &fkeep, &control, &own);
    ASSERT_EQ(own.flag, 0);
  }
  // The starting value is not 0, so a solve that never stored its flag fails the check below.
  std::vector<int> flags(kSolves, -99);
#pragma omp parallel for num_threads(4) schedule(static, 1)
  // Four threads with chunks of one take k in turn, for example 0, 4, 8 and 12 on the first. Flags
  // are stored and checked afterwards, because an ASSERT would return out of the parallel region.
  for (int k = 0; k < kSolves; ++k) {
    ma97_info_d own{};
    ma97_solve_d(0, 1, parallel[k].data(), u.n, &akeep, &fkeep, &control, &own);
    flags[k] = own.flag;
  }
  for (int k = 0; k < kSolves; ++k) {
    EXPECT_EQ(flags[k], 0);
    // Exact equality with no tolerance: the solve must do its arithmetic in the same order
    // whatever else is running.
    EXPECT_EQ(parallel[k], serial[k]);
  }
  ma97_finalise_d(&akeep, &fkeep);
}

// Static pivoting of the MA86 stand-in replaces the zero pivots of a
// rank-deficient matrix and says so.
TEST(SparseSolverStandIns, Ma86StaticPivotingIsReported) {
  const ldlt_test::CooMatrix a = ldlt_test::kktWithDuplicatedRows(120, 50, 3, 4, 13);
  const UpperRows u = solvercase::upperRows(a);
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 5));
  const Outcome o = Ma86Run{MC68_ORDER_AMD, 0, 1e-8}(u, b);
  EXPECT_EQ(o.status, 0);
  EXPECT_GT(o.perturbed, 0);
  // Replaced pivots count as nonzero, so the full order is reported although the matrix is
  // deficient; perturbed is what reveals it.
  EXPECT_EQ(o.rank, a.n);
}

}  // namespace
