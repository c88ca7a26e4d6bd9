// Rows of the hybrid method's master over n + 1 columns (column n is eta):
// the linear constraints once, outer approximations of the objective
// (eta >= f + g (y - x)) and of nonlinear constraints at a point, appended
// without a duplicate test, so the master only grows.
#include <cfloat>
#include <cstdio>
#include <vector>

#include "cuts/linear_row_store.h"
#include "minlp/classic/hqg_method.h"

namespace {

// Turns function values and derivatives at a point into linear rows of the master. HQGcreateMaster
// writes what is exact everywhere, the linear constraints and a linear objective, and counts the
// nonlinear remainder; the two add functions later contribute tangent rows for nonlinear parts
// only. Each collects its rows in a RowBatch and appends them in one call. Linear parts must stay
// out of the later calls, since repeated rows are not filtered.
constexpr int32_t kLinearType = 1;
constexpr int32_t kConstantType = -1;
constexpr int32_t kMaximise = 1;
constexpr char kInitialMasterTitle[] = "TBD here is the initial HQG master LP";

bool linearType(int32_t type) { return type == kLinearType || type == kConstantType; }
bool linearConstraint(const ZV_context *ctx, int32_t i) {
  return ctx->app_cType != nullptr && linearType(ctx->app_cType[i]);
}
// A NaN counts as not zero.
bool nonzero(double v) { return !(v == 0.0); }

// Rows gathered before one append to the store.
struct RowBatch {
  std::vector<double> lo, up, coefs;
  std::vector<int32_t> rows, cols;
  void add(int32_t col, double coef) {
    // The row index is the number of rows closed so far, so entries are added before their row is
    // closed: after two closed rows, new entries go to row 2.
    rows.push_back(static_cast<int32_t>(lo.size()));
    cols.push_back(col);
    coefs.push_back(coef);
  }
  void close(double rowLo, double rowUp) {
    lo.push_back(rowLo);
    up.push_back(rowUp);
  }
  void appendTo(MINLPlincons *store) const {
    // With no row selected the store is left as it was.
    if (lo.empty()) return;
    LINCONSappendRows(static_cast<int32_t>(lo.size()), lo.data(), up.data(), static_cast<int64_t>(coefs.size()),
                      rows.data(), cols.data(), coefs.data(), store);
  }
};

// Positions of the Jacobian nonzeros of each constraint, in Jacobian order.
std::vector<std::vector<int64_t>> jacobianRows(const ZV_context *ctx) {
  std::vector<std::vector<int64_t>> rows(static_cast<size_t>(ctx->app_m > 0 ? ctx->app_m : 0));
  for (int64_t k = 0; k < ctx->app_nnzJ; ++k) rows[static_cast<size_t>(ctx->app_jacIndexCons[k])].push_back(k);
  return rows;
}

void addObjectiveRow(double f, const ZV_context *ctx, const double x[], const double objGrad[], RowBatch &batch) {
  const int32_t n = ctx->app_n;
  // Moves the constant part to the right: g y - eta <= g x - f. With f = 5, g = 2 and x = 3, r =
  // -5 + 6 = 1, and the row 2y - eta <= 1 gives eta >= 5 at y = 3. When maximising, the same row
  // is bounded from below instead, so eta stays under the tangent.
  double r = -f;
  for (int32_t j = 0; j < n; ++j) {
    // Zero gradient entries take no space in the row, but a NaN is kept and reaches the master.
    if (!nonzero(objGrad[j])) continue;
    batch.add(j, objGrad[j]);
    r += objGrad[j] * x[j];
  }
  batch.add(n, -1.0);
  if (ctx->objGoal == kMaximise) {
    batch.close(r, DBL_MAX);
  } else {
    batch.close(-DBL_MAX, r);
  }
}

// c_i + J_i (y - x) within the constraint's bounds.
void addConstraintRow(const ZV_context *ctx, int32_t i, const std::vector<int64_t> &entries, const double x[],
                      const double c[], const double jac[], RowBatch &batch) {
  // s is J_i x, which moves to the bounds. With c = 10, J = 2, x = 4 and an upper bound of 7, s =
  // 8 and the row becomes 2y <= 7 - 10 + 8 = 5.
  double s = 0.0;
  for (int64_t k : entries) {
    const int32_t j = ctx->app_jacIndexVars[k];
    batch.add(j, jac[k]);
    s += jac[k] * x[j];
  }
  const double range = ctx->options.bndrange;
  const double lo = ctx->app_cLoBnds[i], up = ctx->app_cUpBnds[i];
  // A bound at or beyond bndrange counts as infinite and is replaced by DBL_MAX instead of being
  // shifted.
  batch.close(lo <= -range ? -DBL_MAX : lo - c[i] + s, up >= range ? DBL_MAX : up - c[i] + s);
}

// One row per nonlinear constraint that `take` accepts, in constraint order.
template <typename Take>
void appendConstraintRows(const ZV_context *ctx, const double x[], const double c[], const double jac[],
                          RowBatch &batch, Take take) {
  const auto rows = jacobianRows(ctx);
  for (int32_t i = 0; i < ctx->app_m; ++i) {
    if (!linearConstraint(ctx, i) && take(i)) addConstraintRow(ctx, i, rows[static_cast<size_t>(i)], x, c, jac, batch);
  }
}

}  // namespace

MINLPlincons *HQGcreateMaster(double f, ZV_context *ctx, MINLPhqg *hqg, const double x[], const double objGrad[],
                              const double jac[]) {
  MINLPlincons *master = LINCONScreate(ctx->app_n + 1, ctx->app_m, ctx);
  RowBatch batch;
  // A linear objective has the same tangent at every point, so its row is written once here;
  // HQGaddLinearizations leaves it out.
  if (linearType(ctx->objType)) addObjectiveRow(f, ctx, x, objGrad, batch);
  const auto rows = jacobianRows(ctx);
  const double range = ctx->options.bndrange;
  int32_t linearRows = 0;
  int64_t linearNnz = 0;
  for (int32_t i = 0; i < ctx->app_m; ++i) {
    if (!linearConstraint(ctx, i)) continue;
    const double constant = ctx->app_cConstants != nullptr ? ctx->app_cConstants[i] : 0.0;
    double lo = ctx->app_cLoBnds[i], up = ctx->app_cUpBnds[i];
    // The rows hold only the J y part, so the constant moves into the finite bounds: 2y + 3 <= 10
    // becomes 2y <= 7. Infinite bounds pass unshifted.
    if (lo > -range) lo -= constant;
    if (up < range) up -= constant;
    for (int64_t k : rows[static_cast<size_t>(i)]) batch.add(ctx->app_jacIndexVars[k], jac[k]);
    batch.close(lo, up);
    linearRows += 1;
    linearNnz += static_cast<int64_t>(rows[static_cast<size_t>(i)].size());
  }
  batch.appendTo(master);
  // Constant constraints count as linear here, so both totals cover only what later linearizations
  // can use.
  hqg->nNumNonlinCons = ctx->app_m - linearRows;
  hqg->nNumNonlinNnz = static_cast<int32_t>(ctx->app_nnzJ - linearNnz);
  if (hqg->nDebug == 1 && hqg->fDebug != nullptr) LINCONSdump(hqg->fDebug, master, kInitialMasterTitle);
  return master;
}

void HQGaddLinearizations(double f, ZV_context *ctx, MINLPhqg * /*hqg*/, int32_t /*flag*/, const double x[],
                          const double lambda[], const double c[], const double objGrad[], const double jac[],
                          MINLPlincons *master) {
  RowBatch batch;
  if (!linearType(ctx->objType)) addObjectiveRow(f, ctx, x, objGrad, batch);
  // A zero multiplier leaves its constraint out; without multipliers every nonlinear constraint
  // gets a row.
  appendConstraintRows(ctx, x, c, jac, batch, [&](int32_t i) { return lambda == nullptr || nonzero(lambda[i]); });
  batch.appendTo(master);
}

void HQGaddFeasibilityCuts(double /*f*/, ZV_context *ctx, MINLPhqg * /*hqg*/, int32_t /*flag*/, const double x[],
                           const double /*lambda*/[], const double c[], const double /*objGrad*/[],
                           const double jac[], MINLPlincons *master) {
  RowBatch batch;
  appendConstraintRows(ctx, x, c, jac, batch,
                       [&](int32_t i) { return c[i] > ctx->app_cUpBnds[i] || c[i] < ctx->app_cLoBnds[i]; });
  batch.appendTo(master);
}
