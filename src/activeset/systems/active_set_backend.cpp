// Back-end calls of the active-set systems: MA27 (the context's factor
// arrays of the system id, grown by MA27BD itself), MA57 and PARDISO; the
// singular reports that trigger a regularised rebuild; the refined solve.
#include "activeset/systems/active_set_backend.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "context/alloc.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_solve.h"
#include "ldlt/ma57_solve.h"
#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "linalg/work_array.h"
#include "linsys/linsys_failure.h"
#include "output/active_set_debug_files.h"
#include "output/message.h"
#include "zorvan_params.h"

namespace {

constexpr int64_t kMinFactorStorage = 100000;
constexpr int32_t kGrowthDivisor = 4;
constexpr double kRefineTarget = 1e-6;
constexpr double kNoResidual = 1e20;
// These are 0-based positions in iparm, one below the numbering of the PARDISO manual: perturbed
// pivots, negative eigenvalues, and the zero or negative pivot report.
constexpr int64_t kPardisoPerturbed = 13, kPardisoNegative = 22, kPardisoZeroNeg = 29;

// At least one element is requested, so an empty system still gets a valid allocation size.
uint64_t len(int64_t v) { return static_cast<uint64_t>(std::max<int64_t>(v, 1)); }
// Adds a quarter as headroom, in integer division: 1000 becomes 1250, while 3 stays 3.
int64_t plusPart(int64_t v) { return v + v / kGrowthDivisor; }
bool debugProblem(const ZV_context *zc) { return zc->options.debug == ZV_DEBUG_PROBLEM; }

// Analyses and factorises in one go, growing the slot's arrays as MA27 reports its needs. The
// factors stay in zc under the system's slot, where solveActiveSetSystem reads them, so another
// system with the same systemId would overwrite them.
bool factorMa27(ZV_context *zc, ActiveSetSystem &s, int64_t *negEig) {
  const int32_t slot = s.systemId - 1;
  const int64_t n = s.order, nz = s.nnz;
  if (zc->ldltGrowthDivisor == 0) zc->ldltGrowthDivisor = kGrowthDivisor;
  allocInt64s(zc, &s.ikeep, len(3 * n));
  allocInt64s(zc, &s.iw1, len(2 * n));
  // For n = 1000 and nz = 5000 this is 13001, so the floor of 100000 decides both array sizes
  // below.
  const int64_t p = 3 * n + 1 + 2 * nz;
  if (zc->ma27LIW[slot] < std::max(p, kMinFactorStorage)) {
    zc->ma27LIW[slot] = std::max(p, kMinFactorStorage);
    allocSizes(zc, &zc->ma27IW[slot], len(zc->ma27LIW[slot]));
  }
  if (zc->ma27LA[slot] < std::max(p + p / 2, kMinFactorStorage)) {
    zc->ma27LA[slot] = std::max(p + p / 2, kMinFactorStorage);
    allocDoubles(zc, &zc->ma27A[slot], len(zc->ma27LA[slot]));
  }
  int64_t *info = s.ma27Info, iflag = 0;
  double ops = 0.0;
  for (;;) {
    MA27AD(&n, &nz, s.irn, s.jcn, zc->ma27IW[slot], &zc->ma27LIW[slot], s.ikeep, s.iw1, &s.nsteps, &iflag,
           s.ma27Icntl, s.ma27Cntl, info, &ops);
    // Only a too small integer workspace repeats the analysis, with the size MA27 reported in
    // info[1] plus a quarter.
    if (info[0] != MA27_ERR_LIW) break;
    zc->ma27LIW[slot] = plusPart(info[1]);
    allocSizes(zc, &zc->ma27IW[slot], len(zc->ma27LIW[slot]));
  }
  // After the analysis, info[4] and info[5] hold the forecast real and integer storage for the
  // factorisation. Numerical pivoting can need more than the forecast, hence the added quarter.
  if (info[4] > zc->ma27LA[slot]) {
    zc->ma27LA[slot] = plusPart(info[4]);
    allocDoubles(zc, &zc->ma27A[slot], len(zc->ma27LA[slot]));
  }
  if (info[5] > zc->ma27LIW[slot]) {
    zc->ma27LIW[slot] = plusPart(info[5]);
    allocSizes(zc, &zc->ma27IW[slot], len(zc->ma27LIW[slot]));
  }
  // The values are copied only after the last resize. MA27BD overwrites its array with the
  // factors, while s.values has to survive for the residuals in refineActiveSetSolve.
  std::copy(s.values, s.values + nz, zc->ma27A[slot]);
  MA27BD(&n, &nz, s.irn, s.jcn, zc->ma27A[slot], &zc->ma27LA[slot], zc->ma27IW[slot], &zc->ma27LIW[slot], s.ikeep,
         &s.nsteps, &s.maxfrt, s.iw1, s.ma27Icntl, s.ma27Cntl, info, zc, s.systemId);
  *negEig = info[14];
  // Both the rank-deficient warning and the zero-pivot error count as singular, which lets
  // factorAugSystem rebuild with regularisation.
  return info[0] == MA27_WARN_SINGULAR || info[0] == MA27_ERR_ZERO_PIVOT;
}

// One wrapper serves the three phases; b and x may be null where a phase does not use them, and a
// dummy is passed instead. The 64-bit interface is the reason rowStart and col are int64 arrays.
int64_t pardisoCall(ZV_context *zc, ActiveSetSystem &s, int64_t phase, double *b, double *x) {
  const int64_t one = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, msglvl = 0;
  const int64_t n = s.order;
  int64_t error = 0;
  double dummy = 0.0;
  pardiso_64(s.pt, &one, &one, &mtype, &phase, &n, s.values, s.rowStart, s.col, nullptr, &one, s.iparm, &msglvl,
             b != nullptr ? b : &dummy, x != nullptr ? x : &dummy, &error);
  (void)zc;
  return error;
}

void pardisoFailure(ZV_context *zc, const char *what, int64_t error) {
  if (error == 0) return;
  if (debugProblem(zc)) logMessage(zc, "Error detected during PARDISO %s: %d\n", what, static_cast<int>(error));
  pardisoErrorCheck(zc, static_cast<int32_t>(error));
}

bool factorPardiso(ZV_context *zc, ActiveSetSystem &s, int64_t *negEig) {
  // Set before the first call, so the flag is up even when the analysis fails.
  s.pardisoLive = 1;
  const int64_t ordering = pardisoCall(zc, s, PARDISO_PHASE_ANALYSIS, nullptr, nullptr);
  pardisoFailure(zc, "ordering", ordering);
  // A zero pivot or a singular diagonal (-7) still goes on to the factorisation, whose result
  // decides. Other errors return without touching negEig and are not reported as singular.
  if (ordering != 0 && ordering != PARDISO_ERROR_ZERO_PIVOT && ordering != -7) return false;
  const int64_t error = pardisoCall(zc, s, PARDISO_PHASE_FACTOR, nullptr, nullptr);
  pardisoFailure(zc, "factorization", error);
  *negEig = s.iparm[kPardisoNegative];
  // PARDISO replaces tiny pivots by small perturbations and ends without an error, so the
  // perturbation count has to be checked besides the error code.
  return s.iparm[kPardisoPerturbed] > 0 || s.iparm[kPardisoZeroNeg] > 0 || error == -7 ||
         error == PARDISO_ERROR_ZERO_PIVOT;
}

}  // namespace

// Arrays only grow, and the three capacities are tracked apart because entries and order change
// independently. Callers fill the triplets after this call; existing contents should not be relied
// on.
void reserveActiveSetSystem(ZV_context *zc, ActiveSetSystem &s, int64_t nnz, int32_t order) {
  if (nnz > s.capacity) {
    s.capacity = nnz;
    allocDoubles(zc, &s.values, len(nnz));
    allocInts(zc, &s.irn, len(nnz));
    allocInts(zc, &s.jcn, len(nnz));
    allocInt64s(zc, &s.col, len(nnz));
  }
  if (order + 1 > s.rowCapacity) {
    s.rowCapacity = order + 1;
    allocInt64s(zc, &s.rowStart, len(order + 1));
  }
  if (order > s.vecCapacity) {
    s.vecCapacity = order;
    allocDoubles(zc, &s.rhs, len(order));
    allocDoubles(zc, &s.acc, len(order));
    allocDoubles(zc, &s.best, len(order));
  }
  s.order = order;
}

// Sorts the triplets into the upper triangle by rows, as PARDISO expects: an entry (4, 2) moves to
// row 2, column 4. Duplicates are kept as separate entries.
void compressActiveSetSystem(ZV_context *zc, ActiveSetSystem &s, int zeroBased) {
  const int64_t n = s.order, nnz = s.nnz, base = zeroBased != 0 ? 0 : 1;
  std::vector<int64_t> count(n + 1, 0), order(nnz);
  // Counts are stored one place higher, so that the running sum turns them into row starts: rows
  // with 2, 0 and 3 entries give 0, 2, 2, 5.
  for (int64_t k = 0; k < nnz; ++k) count[std::min(s.irn[k], s.jcn[k]) - base + 1] += 1;
  for (int64_t i = 0; i < n; ++i) count[i + 1] += count[i];
  // A copy is advanced while the entries are placed, because count is needed unchanged as row
  // bounds further down.
  std::vector<int64_t> fill(count.begin(), count.end() - 1);
  for (int64_t k = 0; k < nnz; ++k) order[fill[std::min(s.irn[k], s.jcn[k]) - base]++] = k;
  WorkArray<double> values(zc, nnz);
  for (int64_t i = 0; i < n; ++i) {
    auto first = order.begin() + count[i], last = order.begin() + count[i + 1];
    const auto column = [&](int64_t k) { return std::max(s.irn[k], s.jcn[k]); };
    std::stable_sort(first, last, [&](int64_t a, int64_t b) { return column(a) < column(b); });
    s.rowStart[i] = count[i] + 1;
  }
  s.rowStart[n] = nnz + 1;
  for (int64_t p = 0; p < nnz; ++p) {
    const int64_t k = order[p];
    // The sorted values are gathered apart, since writing in place would overwrite entries not yet
    // read. For the same reason irn and jcn are rewritten only after this loop.
    values[p] = s.values[k];
    s.col[p] = std::max(s.irn[k], s.jcn[k]);
  }
  std::copy(values.data(), values.data() + nnz, s.values);
  // The coordinates follow the new order, so products and PARDISO agree.
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t p = count[i]; p < count[i + 1]; ++p) {
      s.irn[p] = static_cast<int32_t>(i + base);
      s.jcn[p] = static_cast<int32_t>(s.col[p]);
    }
  }
}

bool factorActiveSetSystem(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &sys, const char *label,
                           int64_t *negEig) {
  // The tolerance is copied at each factorisation, so a value raised by factorAugSystem takes
  // effect in its rebuild. PARDISO does not read it.
  sys.ma27Cntl[0] = sys.ma57Cntl[0] = as->asPivotTol;
  switch (as->asBackEnd) {
    case ZV_LINSOLVER_MA57: {
      factorActiveSetMa57(zc, as, sys, label);
      *negEig = sys.ma57Info[23];
      // MA57 reports a rank-deficient matrix with 4 and a pivot that is too small with -5.
      return sys.ma57Info[0] == 4 || sys.ma57Info[0] == -5;
    }
    case ZV_LINSOLVER_MKLPARDISO: return factorPardiso(zc, sys, negEig);
    default: return factorMa27(zc, sys, negEig);
  }
}

// Solves with the factors of the last factorActiveSetSystem call and overwrites v with the
// solution; asBackEnd must not have changed in between.
void solveActiveSetSystem(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &s, const char *label, double *v) {
  const int64_t n = s.order;
  switch (as->asBackEnd) {
    case ZV_LINSOLVER_MA57: {
      int64_t job = 1, nrhs = 1, lrhs = n, lwork = n;
      WorkArray<double> work(zc, n);
      WorkArray<int64_t> iw(zc, n + 1);
      int64_t info[MA57_NINFO] = {};
      MA57CD(&job, &n, s.fact, &s.lfact, s.ifact, &s.lifact, &nrhs, v, &lrhs, work.data(), &lwork, iw.data(),
             s.ma57Icntl, info, zc);
      if (info[0] != 0 && debugProblem(zc)) {
        writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "MA57CDa: %s INFO[0]=%lld\n", label, static_cast<long long>(info[0]));
      }
      break;
    }
    case ZV_LINSOLVER_MKLPARDISO: {
      // This setting makes PARDISO write the solution into the right-hand side, so v holds the
      // result and x is just workspace.
      s.iparm[5] = 1;
      // Allows PARDISO up to two refinement steps of its own.
      s.iparm[7] = 2;
      WorkArray<double> x(zc, n);
      pardisoFailure(zc, "backsolve", pardisoCall(zc, s, PARDISO_PHASE_SOLVE, v, x.data()));
      break;
    }
    default: {
      const int32_t slot = s.systemId - 1;
      WorkArray<double> w(zc, std::max<int64_t>(s.maxfrt, 1));
      WorkArray<int64_t> steps(zc, std::max<int64_t>(s.nsteps, 1));
      int64_t info[kMa27Info] = {};
      MA27CD(&n, zc->ma27A[slot], &zc->ma27LA[slot], zc->ma27IW[slot], &zc->ma27LIW[slot], w.data(), &s.maxfrt, v,
             steps.data(), &s.nsteps, s.ma27Icntl, info);
      break;
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    // NaN and infinite entries become 0, so callers get a finite vector even from a failed solve;
    // the residual check of the refined solve then shows how bad it is.
    if (!std::isfinite(v[i])) v[i] = 0.0;
  }
}

// During refinement v changes roles: right-hand side, then correction, then residual for the next
// pass. The running solution is kept in s.acc and copied back to v at the end.
void refineActiveSetSolve(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &s, const char *label, double *v,
                          int refineSteps) {
  const int32_t n = s.order;
  double bnorm = 1.0, best = kNoResidual;
  if (refineSteps >= 1) {
    // The lower limit of 1 makes the test absolute for small right-hand sides: a norm of 0.01
    // needs a residual of 1e-6, a norm of 100 needs 1e-4.
    bnorm = std::max(1.0, blasDnrm2(zc, n, v, 1));
    std::copy(v, v + n, s.rhs);
  }
  for (int pass = 0;; ++pass) {
    solveActiveSetSystem(zc, as, s, label, v);
    if (refineSteps == 0) return;
    if (pass == 0) {
      std::copy(v, v + n, s.acc);
    } else {
      blasDaxpy(zc, n, v, 1, s.acc, 1, 1.0);
    }
    cooSymMatVec(zc, 1, n, s.nnz, s.values, s.irn, s.jcn, s.acc, v);
    for (int32_t i = 0; i < n; ++i) v[i] = s.rhs[i] - v[i];
    const double rel = blasDnrm2(zc, n, v, 1) / bnorm;
    if (rel <= kRefineTarget) {
      std::copy(s.acc, s.acc + n, v);
      return;
    }
    // The first pass is recorded whatever its residual, so s.best never holds a vector from an
    // earlier solve.
    if (pass == 0 || rel < best) {
      std::copy(s.acc, s.acc + n, s.best);
      best = rel;
    }
    // With refineSteps = 2 there are up to three solves, the first and two corrections.
    // Corrections can make things worse, so the best iterate is returned, not the last.
    if (pass + 1 > refineSteps) {
      std::copy(s.best, s.best + n, v);
      return;
    }
  }
}

double activeSetRegValue(ZV_context *zc, ActiveSetState *as, bool trigger, const char *label) {
  if (!trigger) return 0.0;
  // The value shrinks with the errors: a larger error of 1e-3 gives 1e-11, and from 1 upwards the
  // cap of 1e-8 holds. In iteration 0, nearly zero errors would give almost no regularisation, so
  // 1e-8 is used there.
  double t = 1e-8 * std::max(as->feasError, as->optError);
  if (as->iterationCount == 0 && t <= 1e-15) t = 1e-8;
  const double d = std::min(t, 1e-8);
  if (debugProblem(zc) && zc->options.outlev > 0) writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "*** %s regvalue = %e\n", label, d);
  return d;
}
