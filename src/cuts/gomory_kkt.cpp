// Gomory cuts from the factorised barrier KKT system of a relaxation whose
// presolved problem is not an LP: the variables of the active constraints
// form the basis, each fractional basic integer variable gets a row of the
// inverse (corrected so that undecided constraints, released dependent
// constraints and variables made nonbasic take no part), and the row's
// equation over the variables and slacks is rounded. Outcomes: -2 cannot
// run, -1 nothing to derive, 0 the candidate loop ran.
#include <algorithm>
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/gomory_cuts.h"
#include "cuts/gomory_kkt.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"

namespace {

constexpr int kCannotRun = -2;
constexpr int kNothingToDerive = -1;
constexpr double kNearIntegerMargin = 0.1;  // kind 3 makes such basic candidates nonbasic first

bool finite(double bound, double range) { return std::fabs(bound) < range; }

// A KKT storage holding the AUG system has no KKT factors.
bool barrierProblemFits(const ZV_context *ctx) {
  const LinsysData *kkt = linsysOf(ctx, LINSYS_KKT);
  return CUTSbarrierProblemPlain(ctx) && kkt != nullptr && ctx->barrierState->kktHoldsAug == 0;
}

// 'b' for every presolved variable of an active constraint, else 'n'; the
// number of basic variables.
int32_t markBasis(ZV_context *ctx, const int32_t active[], char status[]) {
  const BarrierState *bs = ctx->barrierState;
  WorkArray<int32_t> conOfRow(ctx, bs->numDual);
  std::fill(conOfRow.data(), conOfRow.data() + bs->numDual, -1);
  for (int32_t i = 0; i < ctx->pre_m; ++i) {
    if (bs->conRow[i] >= 0) conOfRow[bs->conRow[i]] = i;
  }
  std::fill(status, status + ctx->pre_n, 'n');
  int32_t basic = 0;
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t p = bs->jacCol[k], con = conOfRow[bs->jacRow[k]];
    if (p >= ctx->pre_n || con < 0 || active[con] == 0 || status[p] == 'b') continue;
    status[p] = 'b';
    ++basic;
  }
  return basic;
}

// Kind 3: d basic variables made nonbasic, first those that are no
// candidates, then candidates within 0.1 of an integer, in variable order.
void makeNonbasic(const ZV_context *ctx, const char status[], const char candidate[], int32_t d,
                  KktCorrection &correction, char forced[]) {
  const double *x = ctx->barrierState->x;
  int32_t left = d;
  for (int pass = 0; pass < 2 && left > 0; ++pass) {
    for (int32_t p = 0; p < ctx->pre_n && left > 0; ++p) {
      if (status[p] != 'b' || forced[p] != 0) continue;
      const bool nearInteger = std::fabs(x[p] - std::round(x[p])) <= kNearIntegerMargin;
      if (pass == 0 ? candidate[p] != 0 : !(candidate[p] != 0 && nearInteger)) continue;
      forced[p] = 1;
      correction.add(p);
      --left;
    }
  }
}

// The row over the iterate from y: -a y_i on the variables, y_i on the slacks.
void iterateRow(const BarrierState *bs, const double y[], double row[]) {
  std::fill(row, row + bs->numPrimal, 0.0);
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int32_t i = bs->jacRow[k], p = bs->jacCol[k];
    row[p] += p < bs->numVars ? -bs->jacValues[k] * y[i] : y[i];
  }
}

}  // namespace

bool CUTSbarrierProblemPlain(const ZV_context *ctx) {
  const BarrierState *bs = ctx->barrierState;
  if (bs == nullptr || bs->numPrimal == 0) return false;
  const ConeData &cd = bs->cones;
  if (cd.numCones > 0 || cd.coneDim > 0 || cd.numReformulated > 0 || cd.reformRows > 0) return false;
  return bs->numFixed == 0 && bs->numPenaltyVars == 0 && bs->numRelaxedEq == 0 && bs->numVars == ctx->pre_n;
}

int CUTSaddGomoryKKT(ZV_context *ctx) {
  if (!barrierProblemFits(ctx)) return kCannotRun;
  const BarrierState *bs = ctx->barrierState;
  const int32_t n = ctx->pre_n, m = ctx->pre_m, np = bs->numPrimal;
  Scratch<int32_t> active(ctx, m), ambiguous(ctx, m);
  int32_t numAmbiguous = 0;
  const int32_t numActive = CUTSactiveConstraints(ctx, active.get(), ambiguous.get(), &numAmbiguous, 0);
  if (CUTSscalingActive(ctx)) return kNothingToDerive;

  Scratch<int32_t> colTypes(ctx, n);
  CUTSpresolvedIntegrality(ctx, colTypes.get());
  Scratch<char> candidate(ctx, n), status(ctx, n), forced(ctx, n);
  int32_t numCandidates = 0;
  for (int32_t j = 0; j < n; ++j) {
    candidate[j] = colTypes[j] != 0 && CUTSfractional(bs->x[j]) ? 1 : 0;
    numCandidates += candidate[j];
  }
  if (numCandidates == 0) return kNothingToDerive;

  const int32_t numBasic = markBasis(ctx, active.get(), status.get());
  CUTSkktBasis basis;
  basis.kind = numBasic == numActive ? 1 : numBasic < numActive ? 2 : 3;
  basis.mismatch = std::abs(numBasic - numActive);
  if (basis.mismatch > kKktMaxMismatch) return kCannotRun;
  int32_t kept = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (candidate[j] != 0 && status[j] != 'b') candidate[j] = 0;
    kept += candidate[j];
  }
  CUTSallocStoredCuts(ctx, &ctx->gomoryRows, &ctx->gomoryRhs, &ctx->numGomoryCuts, kept);

  KktCorrection correction(ctx);
  if (numAmbiguous >= 1 && numAmbiguous <= kKktMaxAmbiguous) {
    for (int32_t k = 0; k < numAmbiguous; ++k) correction.add(int64_t{np} + bs->conRow[ambiguous[k]]);
  }
  if (basis.kind == 2) {
    Scratch<int32_t> released(ctx, basis.mismatch);
    const int32_t count = CUTSkktDependentConstraints(ctx, active.get(), basis.mismatch, released.get());
    for (int32_t k = 0; k < count; ++k) correction.add(int64_t{np} + bs->conRow[released[k]]);
  }
  if (basis.kind == 3) makeNonbasic(ctx, status.get(), candidate.get(), basis.mismatch, correction, forced.get());

  // Kind 3 leaves nonbasic variables in the rows; one without a finite bound spoils every row.
  const double range = ctx->options.bndrange;
  bool freeNonbasic = false;
  for (int32_t p = 0; p < n; ++p) {
    const bool nonbasic = status[p] != 'b' || forced[p] != 0;
    if (nonbasic && !finite(ctx->pre_xLoBnds[p], range) && !finite(ctx->pre_xUpBnds[p], range)) freeNonbasic = true;
  }
  WorkArray<double> z(ctx, int64_t{np} + bs->numDual), row(ctx, np), cut(ctx, n);
  for (int32_t j = 0; j < n; ++j) {
    if (candidate[j] == 0 || forced[j] != 0) continue;
    if (CUTSkktTableauRow(ctx, j, correction, z.data()) != 0) continue;
    if (!finite(ctx->pre_xLoBnds[j], range) && !finite(ctx->pre_xUpBnds[j], range)) continue;
    if (basis.kind == 3 && freeNonbasic) continue;
    const double *y = z.data() + np;
    iterateRow(bs, y, row.data());
    double beta = 0.0;
    for (int32_t p = 0; p < np; ++p) beta += row[p] * bs->x[p];
    for (int32_t i = 0; i < bs->numDual; ++i) beta += y[i] * bs->conResid[i];
    double rhs = 0.0;
    if (CUTSgomoryFromKktRow(ctx, row.data(), colTypes.get(), cut.data(), beta, &rhs) != 0) continue;
    if (CUTSclearTinyCoefficients(ctx, cut.data(), &rhs) != 0) continue;
    CUTSstoreCut(ctx, cut.data(), rhs, ctx->gomoryRows, ctx->gomoryRhs, &ctx->numGomoryCuts);
  }
  return 0;
}
