// Gomory cuts from the simplex tableau of the LP Clp solved for a node
// relaxation whose presolved problem is an LP: one cut per LP row whose
// basic variable is a fractional integer presolved variable, stored over
// the application variables. Outcomes: 0 the derivation ran, -1 nothing to
// derive, 2 it cannot run (see gomory_cuts.h).
#include <cmath>

#include "context/scratch_array.h"
#include "cuts/gomory_cuts.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "zorvan.h"

namespace {

constexpr int kCannotRun = 2;
constexpr int kNothingToDerive = -1;

bool finite(double bound, double range) { return std::fabs(bound) < range; }

CUTSgomoryLp lpOfHandle(ClpHandle *h) {
  CUTSgomoryLp lp;
  lp.handle = h;
  lp.ncols = clpcNumberColumns(h);
  lp.nrows = clpcNumberRows(h);
  lp.starts = clpcGetVectorStarts(h);
  lp.lengths = clpcGetVectorLengths(h);
  lp.rowIndex = clpcGetIndices(h);
  lp.values = clpcGetElements(h);
  lp.colLower = clpcGetColLower(h);
  lp.colUpper = clpcGetColUpper(h);
  lp.rowLower = clpcGetRowLower(h);
  lp.rowUpper = clpcGetRowUpper(h);
  lp.primal = clpcPrimalColumnSolution(h);
  lp.status = clpcStatus(h);
  return lp;
}

// Values of the columns, then of the slacks (activity minus the row's lower
// bound; 0 for a row without a finite lower bound).
void columnAndSlackValues(const ZV_context *ctx, const CUTSgomoryLp &lp, double values[]) {
  const double range = ctx->options.bndrange;
  double *activity = values + lp.ncols;
  for (int32_t i = 0; i < lp.nrows; ++i) activity[i] = 0.0;
  for (int32_t j = 0; j < lp.ncols; ++j) {
    values[j] = lp.primal[j];
    for (int k = lp.starts[j]; k < lp.starts[j] + lp.lengths[j]; ++k) activity[lp.rowIndex[k]] += lp.values[k] * lp.primal[j];
  }
  for (int32_t i = 0; i < lp.nrows; ++i) {
    activity[i] = finite(lp.rowLower[i], range) ? activity[i] - lp.rowLower[i] : 0.0;
  }
}

}  // namespace

int CUTSaddGomory(ZV_context *ctx) {
  if (ctx->pre_isLinear == 0 || ctx->options.act_lpsolver != ZV_ACT_LPSOLVER_INTERNAL) return kCannotRun;
  if (ctx->lpClpHandle == nullptr) return kCannotRun;
  return CUTSaddGomoryOnLp(ctx, lpOfHandle(ctx->lpClpHandle));
}

int CUTSaddGomoryOnLp(ZV_context *ctx, const CUTSgomoryLp &lp) {
  const int32_t n = ctx->pre_n;
  if (lp.status != 0 || lp.nrows < 1 || lp.ncols < n || lp.starts == nullptr || lp.lengths == nullptr) {
    return kCannotRun;
  }
  const int64_t total = int64_t{lp.ncols} + lp.nrows;
  Scratch<int> basics(ctx, lp.nrows);
  if (clpcGetBasics(lp.handle, basics.get()) == 0) return kCannotRun;
  Scratch<double> values(ctx, total);
  columnAndSlackValues(ctx, lp, values.get());
  if (CUTSscalingActive(ctx)) return kNothingToDerive;

  Scratch<int32_t> colTypes(ctx, lp.ncols);  // LP columns beyond the presolved variables stay continuous
  CUTSpresolvedIntegrality(ctx, colTypes.get());
  int32_t candidates = 0;
  for (int32_t j = 0; j < n; ++j) {
    if (colTypes[j] != 0 && CUTSfractional(values[j])) ++candidates;
  }
  if (candidates == 0) return kNothingToDerive;
  CUTSallocStoredCuts(ctx, &ctx->gomoryRows, &ctx->gomoryRhs, &ctx->numGomoryCuts, candidates);

  Scratch<double> row(ctx, total), cut(ctx, lp.ncols);
  for (int32_t l = 0; l < lp.nrows; ++l) {
    const int b = basics[l];
    if (b < 0 || b >= n || colTypes[b] == 0 || !CUTSfractional(values[b])) continue;
    if (clpcGetBInvARow(lp.handle, l, row.get(), row.get() + lp.ncols) == 0) continue;
    // Clp's slack part refers to the row activities; ours are activity minus lower bound.
    for (int32_t i = 0; i < lp.nrows; ++i) row[lp.ncols + i] = -row[lp.ncols + i];
    double beta = 0.0;
    for (int64_t k = 0; k < total; ++k) beta += row[k] * values[k];
    double rhs = 0.0;
    if (CUTSgomoryFromRow(ctx, lp, row.get(), colTypes.get(), beta, cut.get(), &rhs) != 0) continue;
    if (CUTSclearTinyCoefficients(ctx, cut.get(), &rhs) != 0) continue;
    CUTSstoreCut(ctx, cut.get(), rhs, ctx->gomoryRows, ctx->gomoryRhs, &ctx->numGomoryCuts);
  }
  return 0;
}
