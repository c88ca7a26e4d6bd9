/*
 * Measures how far the complementarity pairs are from holding and adds their coupling to the
 * derivatives used by the solve. compConsProductSum() adjusts mpecPenalty, and
 * couplingCoefficient() passes it on to both the KKT values and the Hessian products, so the two
 * agree on the coefficient. mapCompConsHessian() must run before addCompConsToKkt(), which reads
 * the positions it stores in ccHessPos and hessEntryPair. The multiplier routines work in place on
 * the caller's lambda and gradient, and the error measures only read the point.
 */
#include "context/compcons_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "linalg/vector_kernels.h"

namespace {

constexpr double kPenaltyCap = 1e20;
// 2^-52, the smallest size a variable must exceed before estimatePair() divides by it.
constexpr double kMachineEpsilon = 0x1p-52;

double couplingCoefficient(const ZV_context *zc) { return zc->mpecUnitCoupling == 1 ? 1.0 : zc->mpecPenalty; }

bool isDenseQuasiNewton(int hessopt) { return hessopt == 2 || hessopt == 3; }

// Gives the same key for either order of the indices: (7, 3) and (3, 7) both become 3 in the high
// half and 7 in the low half.
uint64_t entryKey(int32_t i, int32_t j) {
  const auto lo = static_cast<uint32_t>(std::min(i, j));
  const auto hi = static_cast<uint32_t>(std::max(i, j));
  return (static_cast<uint64_t>(lo) << 32) | hi;
}

// The multiplier estimate of pair i and the gradient correction.
void estimatePair(const ZV_context *zc, int i, const double *x, double *lambda, double *g) {
  const int a = zc->pre_ccIndexList1[i];
  const int b = zc->pre_ccIndexList2[i];
  double l = lambda[i];
  // Divides by the larger variable, so that the correction below cancels the gradient entry of the
  // smaller one. With x_a = 2, x_b = 0 and g_b = -6, l is 3 and g_b becomes 0; with g_b = 6, l is
  // -3, is cut to 0 and g_b stays. Equal values enter neither branch and keep the incoming lambda.
  if (x[a] > x[b] && x[a] > kMachineEpsilon) {
    l = -g[b] / x[a];
  } else if (x[b] > x[a] && x[b] > kMachineEpsilon) {
    l = -g[a] / x[b];
  }
  l = l > 0.0 ? l : 0.0;  // a NaN becomes 0 as well
  lambda[i] = l;
  // Adds to g in place, so g must come in uncorrected; a second pass over the same array would
  // apply the correction twice.
  g[a] += x[b] * l;
  g[b] += x[a] * l;
}

double pairMultiplierError(const ZV_context *zc, int i, const double *x, double l) {
  const double product = x[zc->pre_ccIndexList1[i]] * x[zc->pre_ccIndexList2[i]];
  // The smallest of the three counts, so a zero product or a zero multiplier gives no error. For x
  // = 2 and 0.5 with l = 3 the result is min(3, 1, 3) = 1.
  return std::min({std::fabs(l * product), std::fabs(product), std::fabs(l)});
}

double estimateAll(ZV_context *zc, const double *x, double *lambda, double *g) {
  for (int i = 0; i < zc->pre_ncc; ++i) estimatePair(zc, i, x, lambda, g);
  return vecNormInf(zc, zc->pre_n, g, 1);
}

}  // namespace

void compConsProductSum(ZV_context *zc, const double *x) {
  if (zc->pre_objType == -1) return;
  double sum = 0.0;
  for (int i = 0; i < zc->pre_ncc; ++i) sum += x[zc->pre_ccIndexList1[i]] * x[zc->pre_ccIndexList2[i]];
  zc->mpecProductSum = sum;
  // Also true when bounds and constraints already meet absFeasTol but the point is still not
  // marked feasible.
  const bool notComplementary = zc->mpecCompError > zc->feasErrorScale * zc->barrierMuPow ||
                                (zc->absFeasTol >= zc->boundConsViolation && zc->pointIsFeasible == 0);
  // Stalled means that the sum fell by less than a tenth. After 2.0 the limit is 1.8, so 1.9
  // counts as stalled and 1.7 does not. The comparison waits for the second iteration unless an
  // increase is forced.
  const bool productsStalled =
      zc->mpecForceIncrease == 1 || (zc->nIters > 1 && sum > 0.9 * std::fabs(zc->mpecProductSumPrev));
  const bool candidate = notComplementary && zc->mpecPenalty < kPenaltyCap && zc->nIters > 0 && productsStalled;
  const bool optimalityWorse = zc->mpecForceIncrease == 0 && zc->barrierOptError > zc->mpecRefOptError;
  if (candidate && !optimalityWorse) {
    zc->mpecPenalty = std::min(10.0 * zc->mpecPenalty, kPenaltyCap);
    zc->mpecPenaltyStall = 0;
    // The reference moves only with an increase and never drops below the floor; later optimality
    // errors are compared with it.
    zc->mpecRefOptError = std::max(zc->barrierOptError, zc->mpecRefOptErrorFloor);
  } else {
    ++zc->mpecPenaltyStall;
  }
  // Stored on both paths, and after the stall test, which needs the sum of the call before.
  zc->mpecProductSumPrev = sum;
}

int mapCompConsHessian(ZV_context *zc) {
  const int64_t n = zc->pre_n;
  const int hessopt = zc->resolvedHessopt;
  const int64_t packed = n * (n + 1) / 2;
  // The dense case needs room for the packed triangle, while addCompConsToKkt() still reads the
  // first pre_nnzH entries, hence the larger of the two.
  const int64_t entries = isDenseQuasiNewton(hessopt) ? std::max(zc->pre_nnzH, packed) : zc->pre_nnzH;
  allocInts(zc, &zc->hessEntryPair, static_cast<uint64_t>(entries));
  allocInt64s(zc, &zc->ccHessPos, static_cast<uint64_t>(zc->pre_ncc));
  std::fill(zc->hessEntryPair, zc->hessEntryPair + entries, -1);
  std::fill(zc->ccHessPos, zc->ccHessPos + zc->pre_ncc, -1);
  zc->ccExtraCount = 0;

  if (!isDenseQuasiNewton(hessopt) && hessopt != 6) {
    // The first pattern entry of each pair carries its coupling.
    std::unordered_map<uint64_t, int> pairOfEntry;
    for (int i = 0; i < zc->pre_ncc; ++i) pairOfEntry[entryKey(zc->pre_ccIndexList1[i], zc->pre_ccIndexList2[i])] = i;
    for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
      const auto found = pairOfEntry.find(entryKey(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]));
      // A pattern may repeat an entry; only the first is tied to the pair, so the coupling is not
      // added twice.
      if (found == pairOfEntry.end() || zc->ccHessPos[found->second] >= 0) continue;
      zc->ccHessPos[found->second] = k;
      zc->hessEntryPair[k] = found->second;
    }
  }
  for (int i = 0; i < zc->pre_ncc; ++i) {
    const int64_t lo = std::min(zc->pre_ccIndexList1[i], zc->pre_ccIndexList2[i]);
    const int64_t hi = std::max(zc->pre_ccIndexList1[i], zc->pre_ccIndexList2[i]);
    if (isDenseQuasiNewton(hessopt)) {
      // Position of (lo, hi) in the upper triangle stored row by row.
      const int64_t pos = lo * n - lo * (lo - 1) / 2 + (hi - lo);
      // Row lo starts at lo * n - lo * (lo - 1) / 2. For n = 4 and the pair (1, 3) this is 4 - 0 +
      // 2 = 6, after four entries of row 0 and two of row 1.
      zc->ccHessPos[i] = pos;
      zc->hessEntryPair[pos] = i;
    } else if (hessopt == 6) {
      zc->ccHessPos[i] = zc->kktExtraBase + zc->ccExtraCount++;
    } else if (zc->ccHessPos[i] < 0) {
      // With 20 pattern entries and a base of 5, the unmatched pairs get 25, 26 and so on. A
      // position of at least pre_nnzH is how addCompConsToKkt() recognises them.
      zc->ccHessPos[i] = zc->pre_nnzH + zc->kktExtraBase + zc->ccExtraCount++;
    }
  }
  return 0;
}

void addCompConsToKkt(ZV_context *zc) {
  const int hessopt = zc->resolvedHessopt;
  const bool coupled = hessopt == 1 || isDenseQuasiNewton(hessopt) || hessopt == 6 || hessopt == 7;
  if (zc->pre_isMpec != 1 || !coupled) return;
  const double c = couplingCoefficient(zc);
  // Counts the slots used so far in each row. Row starts are 1-based: a row starting at 5 hands
  // out positions 4, 5, 6.
  const Scratch<int64_t> filled(zc, zc->kktDim);
  // The 0-based position of the next slot of row r.
  auto nextSlot = [&](int r) { return zc->kktRowStarts[r] + filled[r]++ - 1; };
  // Entries without a pair must still take their slot, or the later entries of the row would land
  // one place too early.
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) {
    const int64_t slot = nextSlot(std::min(zc->pre_hessIndexVars1[k], zc->pre_hessIndexVars2[k]));
    if (zc->hessEntryPair[k] >= 0) zc->kktValues[slot] += c;
  }
  if (!isDenseQuasiNewton(hessopt)) {
    for (int i = 0; i < zc->kktAddedDiagCount; ++i) {
      // An added diagonal takes a slot of its own after the pattern entries of its row, so it is
      // stepped over.
      if (zc->kktAddedDiag[i] != 0) ++filled[i];
    }
  }
  for (int i = 0; i < zc->pre_ncc; ++i) {
    if (zc->ccHessPos[i] < zc->pre_nnzH) continue;
    // Assigned, not added, because this slot holds nothing but the coupling of the pair.
    zc->kktValues[nextSlot(std::min(zc->pre_ccIndexList1[i], zc->pre_ccIndexList2[i]))] = c;
  }
}

void addCompConsHessProduct(ZV_context *zc, const double *v, double *out) {
  const int hessopt = zc->resolvedHessopt;
  if (zc->pre_isMpec != 1 || hessopt < 1 || hessopt > 7 || hessopt == 4) return;
  const double c = couplingCoefficient(zc);
  for (int i = 0; i < zc->pre_ncc; ++i) {
    const int a = zc->pre_ccIndexList1[i];
    const int b = zc->pre_ccIndexList2[i];
    // A term c x_a x_b has c at (a, b) and (b, a) of its Hessian. With c = 10, v_a = 1 and v_b =
    // 2, out_a gains 20 and out_b gains 10.
    out[a] += c * v[b];
    out[b] += c * v[a];
  }
}

// The estimate must come first, because the error is taken from the lambda it has just rewritten.
void estimateCompConsMultipliers(ZV_context *zc, const double *x, double *lambda, double *g, double *gradNorm,
                                 double *multError) {
  *gradNorm = estimateAll(zc, x, lambda, g);
  *multError = compConsMultiplierError(zc, x, lambda);
}

// Rewrites lambda and g like the full estimate, although only the norm is returned.
double compConsGradNorm(ZV_context *zc, const double *x, double *lambda, double *g) {
  return estimateAll(zc, x, lambda, g);
}

double compConsMultiplierError(ZV_context *zc, const double *x, const double *lambda) {
  double worst = 0.0;
  for (int i = 0; i < zc->pre_ncc; ++i) worst = std::max(worst, pairMultiplierError(zc, i, x, lambda[i]));
  return worst;
}

double compConsMaxProduct(ZV_context *zc, const double *x) {
  double largest = 0.0;
  for (int i = 0; i < zc->pre_ncc; ++i) {
    largest = std::max(largest, x[zc->pre_ccIndexList1[i]] * x[zc->pre_ccIndexList2[i]]);
  }
  return largest;
}

double compConsError(ZV_context *, int n, const int *list1, const int *list2, const double *x) {
  double worst = 0.0;
  // The smaller of the two values is the violation: (3, 0.2) counts 0.2, and a pair with a zero or
  // negative member counts 0.
  for (int i = 0; i < n; ++i) worst = std::max(worst, std::min(x[list1[i]], x[list2[i]]));
  return worst;
}
