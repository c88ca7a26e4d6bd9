// MKL PARDISO calls of the barrier systems. The analysis retries once with
// the other ordering after an error; ordering best analyses with minimum
// degree and nested dissection and keeps the one with fewer forecast Mflops
// (never a failed one). Factorisation errors other than -4 and -7 end the
// solve through pardisoErrorCheck.
#include "linsys/pardiso_calls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/linsys_failure.h"
#include "linsys/ordering_trial.h"
#include "platform/mkl/mkl_pardiso.h"
#include "zorvan.h"

namespace {

constexpr int kOwnValues = 0, kOrdering = 1, kInexact = 3, kSolutionInB = 5, kRefinement = 7;
constexpr int kPerturbation = 9, kScaling = 10, kMatching = 12, kPerturbed = 13, kMflops = 18;
constexpr int kSymPivoting = 20, kNegative = 22, kParallel = 24, kZeroPivots = 29, kCgs = 33, kOoc = 59;
constexpr int64_t kMinDegree = 0, kNestedDissection = 2;
constexpr int64_t kAugPerturbation = 12, kKktPerturbation = 8;
constexpr int64_t kInexactFloor = 32, kInexactCeiling = 12;
constexpr int64_t kSymmetricPivoting = 3, kAskMflops = -1, kSolveRefinement = 2;
constexpr int64_t kSingularDiagonal = -7;

struct Call {
  void **pt;
  int64_t *iparm;
  int64_t phase;
};

int64_t runPhase(const LinsysData *sys, const Call &c, double *rhs, double *x) {
  const int64_t maxfct = 1, mnum = 1, mtype = PARDISO_MTYPE_REAL_SYM_INDEF, nrhs = 1, msglvl = 0;
  const int64_t n = sys->dim;
  int64_t error = 0;
  pardiso_64(c.pt, &maxfct, &mnum, &mtype, &c.phase, &n, sys->values, sys->rowStart, sys->colIndex64, nullptr,
             &nrhs, c.iparm, &msglvl, rhs, x, &error);
  return error;
}

void releaseTrial(const LinsysData *sys, void **pt, int64_t *iparm) {
  runPhase(sys, Call{pt, iparm, PARDISO_PHASE_RELEASE}, nullptr, nullptr);
}

// The two ordering trials; the chosen handle and parameters replace the
// system's, the other handle is released.
int64_t orderingTrials(LinsysData *sys) {
  void *pt[2][PARDISO_HANDLE_WORDS] = {};
  int64_t iparm[2][PARDISO_IPARM_SIZE];
  int64_t error[2];
  const int64_t ordering[2] = {kMinDegree, kNestedDissection};
  for (int t = 0; t < 2; ++t) {
    std::memcpy(iparm[t], sys->pardisoIparm, sizeof iparm[t]);
    iparm[t][kOrdering] = ordering[t];
    iparm[t][kMflops] = kAskMflops;
    error[t] = runPhase(sys, Call{pt[t], iparm[t], PARDISO_PHASE_ANALYSIS}, nullptr, nullptr);
  }
  const int chosen = chosenOrderingTrial(error[0] < 0, error[1] < 0, iparm[0][kMflops] < iparm[1][kMflops]);
  releaseTrial(sys, sys->pardisoPt, sys->pardisoIparm);
  std::memcpy(sys->pardisoIparm, iparm[chosen], sizeof iparm[chosen]);
  std::memcpy(sys->pardisoPt, pt[chosen], sizeof pt[chosen]);
  releaseTrial(sys, pt[1 - chosen], iparm[1 - chosen]);
  return error[chosen];
}

}  // namespace

int64_t pardisoInexactControl(double tol) {
  if (!(tol > 0.0)) return kInexactFloor;
  if (tol >= 1.0) return kInexactCeiling;
  return static_cast<int64_t>(std::ceil(-std::log10(tol))) * 10 + 2;
}

void setPardisoControls(ZV_context *zc, LinsysData *sys, LinsysId id) {
  const SolverOptions &o = zc->options;
  std::fill(sys->pardisoPt, sys->pardisoPt + PARDISO_HANDLE_WORDS, nullptr);
  std::fill(sys->pardisoIparm, sys->pardisoIparm + PARDISO_IPARM_SIZE, 0);
  int64_t *iparm = sys->pardisoIparm;
  iparm[kOwnValues] = 1;
  iparm[kOrdering] = o.linsolver_ordering == ZV_LINSOLVER_ORDERING_AMD ? kMinDegree : kNestedDissection;
  iparm[kPerturbation] = id == LINSYS_AUG ? kAugPerturbation : kKktPerturbation;
  iparm[kScaling] = o.linsolver_scaling == ZV_LINSOLVER_SCALING_ALWAYS ? 1 : 0;
  iparm[kMatching] = 1;
  iparm[kMflops] = 0;
  iparm[kSymPivoting] = kSymmetricPivoting;
  iparm[kParallel] = 1;
  iparm[kOoc] = o.linsolver_ooc;
  if (zc->barrierState->pardisoInexact != 0) {
    iparm[kInexact] = pardisoInexactControl(o.linsolver_inexacttol);
    iparm[kCgs] = 1;
  }
  sys->pardisoError = 0;
  sys->pardisoInitialised = 1;
  sys->pardisoPhase = PARDISO_PHASE_ANALYSIS;
}

void sortPardisoRows(LinsysData *sys) {
  for (int32_t i = 0; i < sys->dim; ++i) {
    const int64_t begin = sys->rowStart[i] - 1, end = sys->rowStart[i + 1] - 1, w = end - begin;
    int64_t *col = sys->colIndex64 + begin, *perm = sys->rowPerm + begin;
    for (int64_t k = 0; k < w; ++k) perm[k] = k;
    if (std::is_sorted(col, col + w)) continue;
    // Column and assembly index packed into one key: columns are distinct.
    for (int64_t k = 0; k < w; ++k) perm[k] = col[k] * w + k;
    std::sort(perm, perm + w);
    for (int64_t k = 0; k < w; ++k) {
      col[k] = perm[k] / w;
      perm[k] %= w;
    }
  }
}

void reorderPardisoValues(LinsysData *sys, int32_t floorRows, double floor) {
  for (int32_t i = 0; i < sys->dim; ++i) {
    const int64_t begin = sys->rowStart[i] - 1, w = sys->rowStart[i + 1] - 1 - begin;
    double *v = sys->values + begin;
    int64_t *perm = sys->rowPerm + begin;
    // new[k] = old[perm[k]] by following cycles; a visited entry is marked
    // by storing -1 - perm and restored afterwards.
    for (int64_t k = 0; k < w; ++k) {
      if (perm[k] < 0 || perm[k] == k) continue;
      const double first = v[k];
      int64_t at = k;
      while (perm[at] != k) {
        const int64_t from = perm[at];
        v[at] = v[from];
        perm[at] = -1 - from;
        at = from;
      }
      v[at] = first;
      perm[at] = -1 - k;
    }
    for (int64_t k = 0; k < w; ++k) {
      if (perm[k] < 0) perm[k] = -1 - perm[k];
    }
    if (i < floorRows && w > 0 && floor > 0.0 && std::fabs(v[0]) < floor) v[0] = floor;
  }
}

void analysePardiso(ZV_context *zc, LinsysId id) {
  LinsysData *sys = &zc->linsysData[id];
  sys->pardisoPhase = PARDISO_PHASE_ANALYSIS;
  int64_t error = 0;
  if (zc->options.linsolver_ordering == ZV_LINSOLVER_ORDERING_BEST) {
    error = orderingTrials(sys);
  } else {
    error = runPhase(sys, Call{sys->pardisoPt, sys->pardisoIparm, sys->pardisoPhase}, nullptr, nullptr);
    if (error < 0) {
      int64_t &ordering = sys->pardisoIparm[kOrdering];
      ordering = ordering == kNestedDissection ? kMinDegree : kNestedDissection;
      error = runPhase(sys, Call{sys->pardisoPt, sys->pardisoIparm, sys->pardisoPhase}, nullptr, nullptr);
    }
  }
  sys->pardisoError = error;
  if (error == 0) return;
  debugLog(zc, id == LINSYS_KKT ? "Error detected during PARDISO ordering (WA): %lld"
                                 : "Error detected during PARDISO ordering: %lld",
            static_cast<long long>(error));
  pardisoErrorCheck(zc, static_cast<int32_t>(error));
}

void factorisePardiso(ZV_context *zc, LinsysId id) {
  LinsysData *sys = &zc->linsysData[id];
  const BarrierState *bs = zc->barrierState;
  sys->pardisoError = 0;
  if (bs->pardisoInexact != 0) return;
  sys->pardisoPhase = PARDISO_PHASE_FACTOR;
  // A floor of 0 leaves the last finite perturbation exponent.
  if (id == LINSYS_KKT && bs->pardisoDiagFloor > 0.0) {
    sys->pardisoIparm[kPerturbation] = static_cast<int64_t>(std::ceil(-std::log10(bs->pardisoDiagFloor)));
  }
  const int64_t error = runPhase(sys, Call{sys->pardisoPt, sys->pardisoIparm, sys->pardisoPhase}, nullptr, nullptr);
  sys->pardisoError = error;
  if (error == 0) return;
  const char *tag = id == LINSYS_KKT ? "WA" : "AA";
  if (sys->pardisoIparm[kZeroPivots] > 0) {
    debugLine(zc, " WARNING: %lld zero or negative pivots found in %s Pardiso factorization",
              static_cast<long long>(sys->pardisoIparm[kZeroPivots]), tag);
  }
  if (sys->pardisoIparm[kPerturbed] > 0) {
    debugLine(zc, " WARNING: %lld perturbed pivots found in %s Pardiso factorization",
              static_cast<long long>(sys->pardisoIparm[kPerturbed]), tag);
  }
  debugLine(zc, id == LINSYS_KKT ? "Error detected during PARDISO factorization (WA): %lld"
                                 : "Error detected during PARDISO factorization: %lld",
            static_cast<long long>(error));
  pardisoErrorCheck(zc, static_cast<int32_t>(error));
}

bool pardisoTrouble(const ZV_context *zc, LinsysId id) {
  const LinsysData *sys = &zc->linsysData[id];
  if (zc->barrierState->pardisoInexact != 0) return false;
  const int64_t *iparm = sys->pardisoIparm;
  const bool badError = sys->pardisoError == PARDISO_ERROR_ZERO_PIVOT || sys->pardisoError == kSingularDiagonal;
  const bool perturbed = id == LINSYS_AUG && iparm[kPerturbed] > 0;
  return perturbed || iparm[kZeroPivots] > 0 || badError;
}

int64_t pardisoNegEig(const LinsysData *sys) { return sys->pardisoIparm[kNegative]; }

void solvePardiso(ZV_context *zc, LinsysId id, double *v) {
  LinsysData *sys = &zc->linsysData[id];
  const bool inexact = zc->barrierState->pardisoInexact != 0;
  sys->pardisoIparm[kSolutionInB] = 1;
  sys->pardisoIparm[kRefinement] = inexact ? 0 : kSolveRefinement;
  sys->pardisoPhase = inexact ? PARDISO_PHASE_FACTOR_SOLVE : PARDISO_PHASE_SOLVE;
  double *x = zc->barrierState->pardisoWork;
  const int64_t error = runPhase(sys, Call{sys->pardisoPt, sys->pardisoIparm, sys->pardisoPhase}, v, x);
  if (error == 0) return;
  if (id == LINSYS_KKT) {
    debugLine(zc, "Error detected during PARDISO backsolve (WA): %lld (%lld)", static_cast<long long>(error),
              static_cast<long long>(sys->pardisoIparm[19]));
  } else {
    debugLine(zc, "Error detected during PARDISO backsolve: %lld", static_cast<long long>(error));
  }
  pardisoErrorCheck(zc, static_cast<int32_t>(error));
}
