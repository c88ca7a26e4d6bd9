// pardiso_64 over MUMPS: the analysis orders the symmetrised pattern itself
// and hands MUMPS that order; pivots below the perturbation level are taken
// as null by MUMPS's null-pivot detection and counted as perturbed; the solve
// refines against the caller's matrix. Outcomes are the error codes of
// mkl_pardiso.h.
#include "platform/mkl/mkl_pardiso.h"

#include <dmumps_c.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/ordering/fill_ordering.h"
#include "platform/ordering/pivot_pairing.h"
#include "platform/platform_alloc.h"

namespace {

constexpr int kMumpsInit = -1, kMumpsEnd = -2, kMumpsAnalyse = 1, kMumpsFactor = 2,
              kMumpsSolve = 3;
constexpr int kMumpsUseCommWorld = -987654;
constexpr int kDefaultPerturbExponent = 8;
// Workspace retries of the factorisation, each doubling MUMPS's relaxation.
constexpr int kWorkspaceRetries = 5;
constexpr int kDefaultWorkspaceRelax = 20;
constexpr int kAutoRefineSteps = 2;
// Refinement stops once the residual is at this level relative to
// ||A|| ||x|| + ||b||.
constexpr double kRefineStop = 1e-14;

// The settings of one call, from iparm or the defaults (iparm[0] = 0).
struct Settings {
  int64_t ordering = 2, userPerm = 0, solutionInB = 0, refineSteps = 0;
  int64_t perturbExponent = kDefaultPerturbExponent, scaling = 0, matching = 0;
  int64_t base = 1, outOfCore = 0;
};

Settings settingsOf(const int64_t *iparm) {
  Settings s;
  if (iparm[0] == 0) return s;
  s.ordering = iparm[1];
  s.userPerm = iparm[4];
  s.solutionInB = iparm[5];
  s.refineSteps = iparm[7];
  s.perturbExponent = iparm[9];
  s.scaling = iparm[10];
  s.matching = iparm[12];
  s.base = iparm[34] == 1 ? 0 : 1;
  s.outOfCore = iparm[59];
  return s;
}

bool validSettings(const Settings &s) {
  return (s.ordering == 0 || s.ordering == 2 || s.ordering == 3) && s.userPerm == 0 &&
         s.outOfCore >= 0 && s.outOfCore <= 2 && s.perturbExponent >= 0;
}

struct Solver {
  int32_t n = 0;
  int64_t nnz = 0, base = 1;
  std::vector<int32_t> irn, jcn, position;
  DMUMPS_STRUC_C id;
  bool mumpsOpen = false, factored = false;
  int64_t perturbed = 0;
  double normA = 0.0;
};

// The sequential MUMPS library keeps module state of its own, so two of its
// calls must not run at once: solves on several threads (tuner,
// multistart, multi-algorithm clones) take turns here.
std::mutex mumpsMutex;

void callMumps(DMUMPS_STRUC_C *id) {
  const std::lock_guard<std::mutex> lock(mumpsMutex);
  dmumps_c(id);
}

int64_t mapMumpsError(int info1) {
  switch (info1) {
    case -5: case -7: case -8: case -9: case -11: case -13: case -14: case -19: case -20:
      return PARDISO_ERROR_MEMORY;
    case -10:
      return PARDISO_ERROR_ZERO_PIVOT;
    default:
      return PARDISO_ERROR_OTHER;
  }
}

void release(void **pt) {
  auto *s = static_cast<Solver *>(pt[0]);
  if (s == nullptr) return;
  if (s->mumpsOpen) {
    s->id.job = kMumpsEnd;
    callMumps(&s->id);
  }
  delete s;
  pt[0] = nullptr;
}

// The pattern is upper-triangle compressed rows with row starts from base.
bool validPattern(int64_t n, const int64_t *ia, const int64_t *ja, int64_t base) {
  if (ia[0] != base) return false;
  for (int64_t i = 0; i < n; ++i)
    if (ia[i + 1] < ia[i]) return false;
  const int64_t nnz = ia[n] - base;
  for (int64_t p = 0; p < nnz; ++p)
    if (ja[p] < base || ja[p] >= n + base) return false;
  return true;
}

int64_t analyse(void **pt, const Settings &set, int64_t n, const double *a, const int64_t *ia,
                const int64_t *ja, int64_t *iparm) {
  release(pt);
  if (!validPattern(n, ia, ja, set.base)) return PARDISO_ERROR_INPUT;
  Solver *s = allocationShouldFail() ? nullptr : new (std::nothrow) Solver();
  if (s == nullptr) return PARDISO_ERROR_MEMORY;
  pt[0] = s;
  s->n = static_cast<int32_t>(n);
  s->base = set.base;
  s->nnz = ia[n] - set.base;
  if (!sizeArray(s->irn, s->nnz) || !sizeArray(s->jcn, s->nnz) || !sizeArray(s->position, n))
    return PARDISO_ERROR_MEMORY;
  for (int64_t i = 0; i < n; ++i)
    for (int64_t p = ia[i] - set.base; p < ia[i + 1] - set.base; ++p) {
      s->irn[p] = static_cast<int32_t>(i + 1);
      s->jcn[p] = static_cast<int32_t>(ja[p] - set.base + 1);
    }
  {
    const FillOrdering kind =
        set.ordering == 0 ? FillOrdering::MinimumDegree : FillOrdering::NestedDissection;
    SymmetricGraph graph;
    PivotPairs pairs;
    FillStatus st = buildSymmetricGraph(s->n, ia, ja, static_cast<int>(set.base), &graph);
    // With the matching (and the values to match on) the pairs for 2x2
    // pivots are ordered as one node each.
    const bool matching = set.matching != 0 && a != nullptr;
    if (st == FillStatus::Ok && matching)
      st = matchSmallDiagonals(s->n, ia, ja, a, static_cast<int>(set.base), &pairs);
    if (st == FillStatus::Ok)
      st = matching ? orderPairedGraph(graph, pairs, kind, s->position.data())
                    : orderGraph(graph, kind, s->position.data());
    if (st == FillStatus::OutOfMemory) return PARDISO_ERROR_MEMORY;
    if (st != FillStatus::Ok) return PARDISO_ERROR_ORDERING;
  }
  for (int32_t &p : s->position) ++p;

  DMUMPS_STRUC_C &id = s->id;
  std::memset(&id, 0, sizeof id);
  id.comm_fortran = kMumpsUseCommWorld;
  id.par = 1;
  id.sym = 2;
  id.job = kMumpsInit;
  callMumps(&id);
  if (id.infog[0] < 0) return mapMumpsError(id.infog[0]);
  s->mumpsOpen = true;
  id.icntl[0] = id.icntl[1] = id.icntl[2] = -1;
  id.icntl[3] = 0;
  id.icntl[6] = 1;                          // the order given in perm_in
  id.icntl[7] = set.scaling != 0 ? 77 : 0;  // automatic scaling or none
  id.icntl[12] = 1;                         // inertia of the whole matrix
  id.icntl[21] = set.outOfCore == 2 ? 1 : 0;
  if (set.outOfCore == 2) {
    const char *tmp = std::getenv("TMPDIR");
    std::snprintf(id.ooc_tmpdir, sizeof id.ooc_tmpdir, "%s", tmp && *tmp ? tmp : "/tmp");
  }
  id.n = s->n;
  id.nnz = s->nnz;
  id.irn = s->irn.data();
  id.jcn = s->jcn.data();
  id.perm_in = s->position.data();
  id.job = kMumpsAnalyse;
  callMumps(&id);
  if (id.infog[0] < 0) return mapMumpsError(id.infog[0]);
  if (iparm[18] < 0) iparm[18] = std::llround(id.rinfog[0] / 1e6);
  return 0;
}

// ||A||_inf of the symmetric matrix held as one triangle.
double normInf(const Solver &s, const double *a) {
  std::vector<double> rowSum;
  if (!sizeArray(rowSum, s.n)) return -1.0;
  for (int64_t p = 0; p < s.nnz; ++p) {
    const double v = std::fabs(a[p]);
    rowSum[s.irn[p] - 1] += v;
    if (s.irn[p] != s.jcn[p]) rowSum[s.jcn[p] - 1] += v;
  }
  double big = 0.0;
  for (double r : rowSum) big = std::max(big, r);
  return big;
}

int64_t factorise(Solver &s, const Settings &set, const double *a, int64_t *iparm) {
  s.factored = false;
  s.normA = normInf(s, a);
  if (s.normA < 0.0) return PARDISO_ERROR_MEMORY;
  DMUMPS_STRUC_C &id = s.id;
  // Pivots below eps ||A|| are taken as null and fixed; threshold pivoting
  // with delays stays on for all others.
  id.icntl[23] = 1;
  id.cntl[2] = std::pow(10.0, -static_cast<double>(set.perturbExponent));
  id.icntl[7] = set.scaling != 0 ? 77 : 0;
  id.a = const_cast<double *>(a);  // read only
  id.icntl[13] = kDefaultWorkspaceRelax;
  for (int attempt = 0;; ++attempt) {
    id.job = kMumpsFactor;
    callMumps(&id);
    const int info1 = id.infog[0];
    const bool shortWorkspace = info1 == -8 || info1 == -9 || info1 == -14 || info1 == -20;
    if (!shortWorkspace || attempt == kWorkspaceRetries) break;
    id.icntl[13] *= 2;
  }
  if (id.infog[0] < 0) return mapMumpsError(id.infog[0]);
  s.perturbed = id.infog[27];
  iparm[13] = s.perturbed;
  iparm[22] = id.infog[11];
  iparm[29] = 0;
  s.factored = true;
  return 0;
}

// y = A x with the caller's symmetric matrix (one triangle, rows from base).
void symmetricProduct(const Solver &s, const double *a, const int64_t *ia, const int64_t *ja,
                      const double *x, double *y) {
  std::fill(y, y + s.n, 0.0);
  for (int32_t i = 0; i < s.n; ++i)
    for (int64_t p = ia[i] - s.base; p < ia[i + 1] - s.base; ++p) {
      const int64_t j = ja[p] - s.base;
      y[i] += a[p] * x[j];
      if (j != i) y[j] += a[p] * x[i];
    }
}

double maxAbs(const double *v, int32_t n) {
  double m = 0.0;
  for (int32_t i = 0; i < n; ++i) m = std::max(m, std::fabs(v[i]));
  return m;
}

// Solves in place with the factors: one column of length n.
int64_t mumpsSolve(Solver &s, double *v) {
  s.id.nrhs = 1;
  s.id.lrhs = s.n;
  s.id.rhs = v;
  s.id.job = kMumpsSolve;
  callMumps(&s.id);
  return s.id.infog[0] < 0 ? mapMumpsError(s.id.infog[0]) : 0;
}

int64_t solve(Solver &s, const Settings &set, const double *a, const int64_t *ia,
              const int64_t *ja, int64_t nrhs, double *b, double *x, int64_t *iparm) {
  if (nrhs < 1 || b == nullptr || (set.solutionInB == 0 && x == nullptr))
    return PARDISO_ERROR_INPUT;
  const int64_t limit =
      set.refineSteps > 0 ? set.refineSteps : (s.perturbed > 0 ? kAutoRefineSteps : 0);
  std::vector<double> sol, best, resid;
  if (!sizeArray(sol, s.n) || !sizeArray(best, s.n) || !sizeArray(resid, s.n))
    return PARDISO_ERROR_MEMORY;
  int64_t steps = 0;
  for (int64_t k = 0; k < nrhs; ++k) {
    const double *rhs = b + k * s.n;
    std::copy(rhs, rhs + s.n, sol.begin());
    if (int64_t err = mumpsSolve(s, sol.data())) return err;
    const double bNorm = maxAbs(rhs, s.n);
    double bestRes = HUGE_VAL;
    best = sol;
    for (int64_t step = 0;; ++step) {
      symmetricProduct(s, a, ia, ja, sol.data(), resid.data());
      for (int32_t i = 0; i < s.n; ++i) resid[i] = rhs[i] - resid[i];
      const double res = maxAbs(resid.data(), s.n);
      if (res < bestRes) {
        bestRes = res;
        best = sol;
      } else {
        break;  // no progress: keep the best
      }
      if (step == limit || res <= kRefineStop * (s.normA * maxAbs(sol.data(), s.n) + bNorm))
        break;
      if (int64_t err = mumpsSolve(s, resid.data())) return err;
      for (int32_t i = 0; i < s.n; ++i) sol[i] += resid[i];
      steps = std::max(steps, step + 1);
    }
    std::copy(best.begin(), best.end(), (set.solutionInB != 0 ? b : x) + k * s.n);
  }
  iparm[6] = steps;
  iparm[19] = 0;
  return 0;
}

int64_t run(void **pt, const int64_t *maxfct, const int64_t *mnum, const int64_t *mtype,
            int64_t phase, const int64_t *n, const double *a, const int64_t *ia,
            const int64_t *ja, const int64_t *nrhs, int64_t *iparm, double *b, double *x) {
  if (phase == PARDISO_PHASE_RELEASE) {
    release(pt);
    return 0;
  }
  if (iparm == nullptr || maxfct == nullptr || mnum == nullptr || mtype == nullptr ||
      n == nullptr || *maxfct < 1 || *mnum < 1 || *mnum > *maxfct ||
      *mtype != PARDISO_MTYPE_REAL_SYM_INDEF || *n < 1 || *n > INT32_MAX || ia == nullptr ||
      ja == nullptr)
    return PARDISO_ERROR_INPUT;
  const Settings set = settingsOf(iparm);
  if (!validSettings(set)) return PARDISO_ERROR_INPUT;
  if (phase == PARDISO_PHASE_ANALYSIS) {
    const int64_t err = analyse(pt, set, *n, a, ia, ja, iparm);
    if (err != 0) release(pt);
    return err;
  }
  auto *s = static_cast<Solver *>(pt[0]);
  if (s == nullptr || *n != s->n || set.base != s->base || ia[*n] - s->base != s->nnz)
    return PARDISO_ERROR_INPUT;
  if (phase == PARDISO_PHASE_FACTOR || phase == PARDISO_PHASE_FACTOR_SOLVE) {
    if (a == nullptr) return PARDISO_ERROR_INPUT;
    if (int64_t err = factorise(*s, set, a, iparm)) return err;
    if (phase == PARDISO_PHASE_FACTOR) return 0;
  } else if (phase != PARDISO_PHASE_SOLVE) {
    return PARDISO_ERROR_INPUT;
  }
  if (!s->factored || a == nullptr || nrhs == nullptr) return PARDISO_ERROR_INPUT;
  return solve(*s, set, a, ia, ja, *nrhs, b, x, iparm);
}

}  // namespace

void pardiso_64(void **pt, const int64_t *maxfct, const int64_t *mnum, const int64_t *mtype,
                const int64_t *phase, const int64_t *n, const double *a, const int64_t *ia,
                const int64_t *ja, int64_t * /*perm*/, const int64_t *nrhs, int64_t *iparm,
                const int64_t * /*msglvl*/, double *b, double *x, int64_t *error) {
  if (error == nullptr) return;
  if (pt == nullptr || phase == nullptr) {
    *error = PARDISO_ERROR_INPUT;
    return;
  }
  *error = run(pt, maxfct, mnum, mtype, *phase, n, a, ia, ja, nrhs, iparm, b, x);
}
