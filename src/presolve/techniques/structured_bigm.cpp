// Structured big-M coefficients: a row g(x) + M b <= M whose variables are
// all switched off by link rows x <= K b (x >= 0) of its binary b only has
// to hold at x = 0 when b = 0, so M drops to the row's value at the origin.
// Only coefficients and sides change; nothing is recorded. Binaries are
// known by their saved type, so only relaxed node contexts are affected.
#include <algorithm>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/scratch_array.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "linalg/tolerance.h"
#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_techniques.h"
#include "presolve/techniques/structured_bigm.h"

namespace {

constexpr int32_t kConLinear = 1;
constexpr int32_t kSavedBinary = 2;
constexpr double kEqualSidesTol = 0x1p-52;
constexpr double kBigMSideTol = 0x1p-51;

bool verbose(const ZV_context *zc) { return zc->options.presolve_dbg >= 2; }
bool liveVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] == 0; }
bool savedBinary(const ZV_context *zc, int32_t j) { return zc->app_xTypeSaved[j] == kSavedBinary; }

int32_t rowKindOf(const ZV_context *zc, int32_t i) {
  if (zc->app_cPresolveRemoved[i] != 0) return BIGM_ROW_NONE;
  const double range = zc->options.bndrange;
  const double lo = zc->app_cLoPresolve[i], up = zc->app_cUpPresolve[i];
  const bool lower = lo > -range, upper = up < range;
  if (lower && upper) return relativeEqual(lo, up, kEqualSidesTol) >= 1 ? BIGM_ROW_EQUAL : BIGM_ROW_RANGE;
  if (lower) return BIGM_ROW_LOWER;
  return upper ? BIGM_ROW_UPPER : BIGM_ROW_NONE;
}

// The live entries of a line: visit(j, a, p) until it returns false; false
// when the walk was stopped.
template <typename Visit>
bool forLiveEntries(const ZV_context *zc, const CompressedMatrix *m, int32_t line, Visit visit) {
  for (int64_t p = m->lines[line].start; p < m->lines[line].end; ++p) {
    if (liveVar(zc, m->minor[p]) && !visit(m->minor[p], m->values[p], p)) return false;
  }
  return true;
}

// A variable that appears only in the nonlinear part of the row is as much
// part of g as one with a linear term: it too must be switched off (by b,
// or by any binary while b is not known yet), and it must be live, since a
// variable fixed away from 0 would give g another value at the origin.
bool nonlinearPartSwitched(const ZV_context *zc, const PresolveData *pd, int32_t row, const int32_t *link,
                           int32_t b) {
  const CompressedMatrix *nl = pd->nlRowPattern;
  if (nl == nullptr || row >= nl->nMajor) return true;
  for (int64_t p = nl->lines[row].start; p < nl->lines[row].end; ++p) {
    const int32_t j = nl->minor[p];
    if (!liveVar(zc, j) || (b >= 0 ? link[j] != -1 - b : link[j] >= 0)) return false;
  }
  return true;
}

// j enters row i of the application Jacobian through a linear term only.
bool linearJacobianEntry(const ZV_context *zc, int32_t i, int32_t j) {
  if (zc->app_jacSources == nullptr || zc->app_jacRowStarts == nullptr) return false;
  for (int64_t k = zc->app_jacRowStarts[i]; k < zc->app_jacRowStarts[i + 1]; ++k) {
    if (zc->app_jacIndexVars[k] == j) return zc->app_jacSources[k] == TERM_LINEAR;
  }
  return false;
}

// The row's binary when it is a big-M row: exactly one entry of a switching
// binary, with M equal to the finite side, every other entry switched.
int32_t bigMBinary(const ZV_context *zc, const PresolveData *pd, int32_t l, const int32_t *link,
                   const int32_t *rowKind) {
  int32_t binary = -1;
  const bool structured = forLiveEntries(zc, pd->rowMatrix, l, [&](int32_t j, double a, int64_t) {
    if (link[j] == 0) return false;
    if (link[j] < 0) return true;
    if (binary >= 0) return false;
    const bool upperM = rowKind[l] == BIGM_ROW_UPPER && a > 0 &&
                        relativeEqual(zc->app_cUpPresolve[l], a, kBigMSideTol) >= 1;
    const bool lowerM = rowKind[l] == BIGM_ROW_LOWER && a < 0 &&
                        relativeEqual(zc->app_cLoPresolve[l], a, kBigMSideTol) >= 1;
    if (!(upperM || lowerM) || !linearJacobianEntry(zc, l, j)) return false;
    binary = j;
    return true;
  });
  if (!structured || !nonlinearPartSwitched(zc, pd, l, link, -1)) return -1;
  return binary;
}

// The application constraint values at x = 0 (constants included); false
// when the evaluation fails.
bool evaluateAtOrigin(ZV_context *zc, double *c0) {
  if (evaluatesResiduals(zc)) return false;  // c would receive residuals
  Scratch<double> x(zc, zc->app_n);
  std::fill(x.get(), x.get() + zc->app_n, 0.0);
  double f = 0.0;
  EvalArrays arrays{};
  arrays.x = x.get();
  arrays.obj = &f;
  arrays.c = c0;
  return ZvEvaluateAppFC(zc, arrays, zc->runControl, 0) == 0;
}

int64_t coefficientLimit(const ZV_context *zc) {
  const LinearStore *lin = zc->model != nullptr ? zc->model->linear : nullptr;
  return std::min<int64_t>(lin != nullptr ? lin->nConTerms : 0, zc->app_nnzJ);
}

}  // namespace

int identifyBinarySwitches(ZV_context *zc, PresolveData *pd, int32_t *link, int32_t *switchOf, const int32_t *rowKind,
                           const double *cUp, const double *cLo, const double *xLoBnds) {
  const CompressedMatrix *rows = pd->rowMatrix;
  int count = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cType[i] != kConLinear || rowKind[i] == BIGM_ROW_EQUAL) continue;
    int32_t vars[2] = {-1, -1};
    double coefs[2] = {0.0, 0.0};
    int32_t n = 0;
    forLiveEntries(zc, rows, i, [&](int32_t j, double a, int64_t) {
      if (n < 2) {
        vars[n] = j;
        coefs[n] = a;
      }
      return ++n <= 2;
    });
    if (n != 2 || savedBinary(zc, vars[0]) == savedBinary(zc, vars[1])) continue;
    const int k = savedBinary(zc, vars[0]) ? 0 : 1;
    const int32_t b = vars[k], x = vars[1 - k];
    const double ab = coefs[k], ax = coefs[1 - k];
    if (xLoBnds[x] != 0.0) continue;
    const bool upperLink = rowKind[i] == BIGM_ROW_UPPER && cUp[i] == 0.0 && ab < 0 && ax > 0;
    const bool lowerLink = rowKind[i] == BIGM_ROW_LOWER && cLo[i] == 0.0 && ab > 0 && ax < 0;
    if (!upperLink && !lowerLink) continue;
    switchOf[i] = -2;
    if (link[x] != 0 || link[b] < 0) continue;
    link[x] = -1 - b;
    if (link[b] == 0) ++count;
    ++link[b];
  }
  return count;
}

int tightenBigMCoefficients(ZV_context *zc, PresolveData *pd, const int32_t *link, const int32_t *switchOf,
                            const int32_t *rowKind) {
  Scratch<double> c0(zc, zc->app_m);
  if (!evaluateAtOrigin(zc, c0.get())) return 0;
  const double tol = zc->options.presolve_tol;
  const int64_t limit = coefficientLimit(zc);
  int count = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    const int32_t b = switchOf[i];
    if (b < 0) continue;
    double M = 0.0;
    int64_t pos = -1;
    const bool switched = forLiveEntries(zc, pd->rowMatrix, i, [&](int32_t j, double a, int64_t p) {
      if (j != b) return link[j] == -1 - b;
      M = a;
      pos = p;
      return true;
    });
    if (!switched || pos < 0 || !nonlinearPartSwitched(zc, pd, i, link, b)) continue;
    if (pd->coefStrengthenings >= limit) break;
    // The working sides leave the constraint's constant out; so must g(0).
    const double g0 = c0[i] - (zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0);
    const bool upper = rowKind[i] == BIGM_ROW_UPPER && g0 <= M - tol;
    const bool lower = rowKind[i] == BIGM_ROW_LOWER && g0 >= M + tol;
    if (!upper && !lower) continue;
    setCoefficient(zc, i, b, pos, -1, g0);
    if (upper) {
      setConUpper(zc, i, g0);
    } else {
      setConLower(zc, i, g0);
    }
    if (verbose(zc)) {
      logMessage(zc, "        -> bigM value in constraint %s updated: %.17g -> %.17g\n", conLabel(zc, i).text, M, g0);
    }
    ++count;
  }
  return count;
}

void presolveStructuredBigMCoefficients(ZV_context *zc, PresolveData *pd) {
  if (verbose(zc)) logMessage(zc, "  ->Entering presolveStructuredBigMCoefficients...\n");
  if (zc->app_xTypeSaved == nullptr || zc->app_n < 1 || pd == nullptr || pd->rowMatrix == nullptr) return;
  bool anyBinary = false;
  for (int32_t j = 0; j < zc->app_n && !anyBinary; ++j) anyBinary = savedBinary(zc, j);
  if (!anyBinary) return;
  const int32_t m = zc->app_m;
  Scratch<int32_t> rowKind(zc, m), link(zc, zc->app_n), switchOf(zc, m);
  for (int32_t i = 0; i < m; ++i) rowKind[i] = rowKindOf(zc, i);
  std::fill(link.get(), link.get() + zc->app_n, 0);
  std::fill(switchOf.get(), switchOf.get() + m, -1);
  const int nb = identifyBinarySwitches(zc, pd, link.get(), switchOf.get(), rowKind.get(), zc->app_cUpPresolve,
                                        zc->app_cLoPresolve, zc->app_xLoBnds);
  if (verbose(zc)) logMessage(zc, "    %d binary variable identified\n", nb);
  if (nb < 1) return;
  int structured = 0;
  for (int32_t l = 0; l < m; ++l) {
    if (zc->app_cPresolveRemoved[l] != 0 || switchOf[l] != -1 || rowKind[l] == BIGM_ROW_EQUAL) continue;
    switchOf[l] = bigMBinary(zc, pd, l, link.get(), rowKind.get());
    if (switchOf[l] >= 0) {
      ++structured;
    } else {
      switchOf[l] = -2;
    }
  }
  if (verbose(zc)) logMessage(zc, "    %d structured constraints identified\n", structured);
  if (structured > 0) tightenBigMCoefficients(zc, pd, link.get(), switchOf.get(), rowKind.get());
}
