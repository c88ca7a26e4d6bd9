// The rows of the lift-and-project membership LP (the split pair, the pairs
// of the linear active constraints, of the finite bounds, and the
// linearisations of the nonlinear active constraints) and its load into a
// Clp model (column-ordered, as the binding takes it). Outcome of the load:
// 0, or the binding's exception code.
#include "cuts/lift_project_program.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cuts/lift_project_cuts.h"
#include "linalg/tolerance.h"
#include "lp/clp_model.h"

namespace {

// Strict comparison: a bound whose magnitude equals range already counts as infinite and gets no
// row.
bool finite(double bound, double range) { return std::fabs(bound) < range; }

// The entries of constraint i's Jacobian row (values at the last
// evaluation) as a condition sign a . x + gLambda >= 0.
class ConditionRows {
 public:
  // One slot per presolved variable is enough as long as a Jacobian row names a variable at most
  // once.
  ConditionRows(ZV_context *ctx, const LiftProjectCall &call)
      : ctx_(ctx), call_(call), vars_(ctx, ctx->pre_n), coefs_(ctx, ctx->pre_n) {}
  // sign is applied to the coefficients only; the caller passes gLambda already signed, as in hi -
  // c0 for an upper side.
  LiftProjectCondition condition(int32_t i, double sign, double gLambda) {
    int32_t count = 0;
    for (int64_t e = call_.jacRowStart[i]; e < call_.jacRowStart[i + 1]; ++e) {
      const int64_t p = call_.jacEntry[e];
      vars_[count] = ctx_->pre_jacIndexVars[p];
      coefs_[count++] = sign * ctx_->pre_jac[p];
    }
    // The result points into the shared buffers, so it holds only until the next call of condition
    // and must be turned into rows before that.
    return {vars_.data(), coefs_.data(), count, gLambda};
  }
  // a . x over the row's entries.
  double activity(int32_t i, const double x[]) const {
    double a = 0.0;
    for (int64_t e = call_.jacRowStart[i]; e < call_.jacRowStart[i + 1]; ++e) {
      const int64_t p = call_.jacEntry[e];
      a += ctx_->pre_jac[p] * x[ctx_->pre_jacIndexVars[p]];
    }
    return a;
  }

 private:
  ZV_context *ctx_;
  const LiftProjectCall &call_;
  WorkArray<int32_t> vars_;
  WorkArray<double> coefs_;
};

}  // namespace

LiftProjectRows::LiftProjectRows(ZV_context *ctx)
    : ctx_(ctx), start_(ctx, 2), cols_(ctx, 1), values_(ctx, 1), lo_(ctx, 1), up_(ctx, 1) {
  // Row r ends where row r + 1 starts, so start_ needs one entry more than there are rows,
  // beginning with this 0.
  start_[0] = 0;
}

void LiftProjectRows::add(const int32_t cols[], const double values[], int32_t count, double lo, double up) {
  // Growth doubles the needed size and relies on resize keeping the rows stored so far. The first
  // add finds 0 + 1 >= 1 and makes room for 2 rows and 3 starts.
  if (rows_ + 1 >= rowCapacity_) {
    rowCapacity_ = 2 * (rows_ + 1);
    start_.resize(ctx_, rowCapacity_ + 1);
    lo_.resize(ctx_, rowCapacity_);
    up_.resize(ctx_, rowCapacity_);
  }
  if (entries_ + count > entryCapacity_) {
    entryCapacity_ = 2 * (entries_ + count);
    cols_.resize(ctx_, entryCapacity_);
    values_.resize(ctx_, entryCapacity_);
  }
  std::copy(cols, cols + count, cols_.data() + entries_);
  std::copy(values, values + count, values_.data() + entries_);
  entries_ += count;
  lo_[rows_] = lo;
  up_[rows_] = up;
  start_[++rows_] = entries_;
}

// The second side is g . (x* - y) + gLambda (1 - lambda) >= 0 with the constants moved to the
// right. For x_k >= 3 and x*_k = 2.4, atStar is 2.4 - 3 = -0.6 and the row reads -y_k + 3 lambda
// >= 0.6; lambda = 0.6 with y_k = 1.2 meets it exactly, giving x1 = 2 and x2 = 3.
void liftProjectAddRow(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCondition &c, PairSide side,
                       bool withZ, bool equality, LiftProjectRows &rows) {
  const double sign = side == PairSide::First ? 1.0 : -1.0;
  WorkArray<int32_t> cols(ctx, int64_t{c.count} + 2);
  WorkArray<double> values(ctx, int64_t{c.count} + 2);
  int32_t count = 0;
  double lambda = c.gLambda, atStar = c.gLambda;
  for (int32_t e = 0; e < c.count; ++e) {
    const int32_t j = c.vars[e];
    const double g = c.coefs[e];
    atStar += g * d.xStar[j];
    double coef = g;
    if (d.status[j] == LIFT_PROJECT_AT_BOUND) {
      // x_j = bound + t (lower) or bound - t (upper): t's column is fixed at 0.
      lambda += g * d.fixedAt[j];
      // With g = 2 at an upper bound of 5, 2 x_j = 10 - 2 t: 10 goes to lambda and -2 to the
      // column. That column cannot move in the LP, but its coefficient is still needed when the
      // cut is read from the duals.
      if (d.atUpper[j] != 0) coef = -g;
    }
    cols[count] = j;
    values[count++] = sign * coef;
  }
  cols[count] = liftProjectLambda(d);
  values[count++] = sign * lambda;
  if (withZ) {
    cols[count] = liftProjectZ(d);
    // z keeps coefficient +1 on both sides, since it relaxes either inequality.
    values[count++] = 1.0;
  }
  const double lo = side == PairSide::First ? 0.0 : -atStar;
  rows.add(cols.data(), values.data(), count, lo, equality ? lo : DBL_MAX);
}

// Turns the rows into columns by a counting sort: count the entries per column, sum the counts
// into starts, then place each entry. Row indices come out ascending within a column because the
// rows are walked in order.
int liftProjectLoad(ZV_context *ctx, const LiftProjectData &d, const LiftProjectRows &rows, ClpHandle *h) {
  const int32_t ncols = d.n + 2, nrows = rows.rows();
  WorkArray<int32_t> counts(ctx, ncols), starts(ctx, int64_t{ncols} + 1), index(ctx, rows.start(nrows));
  WorkArray<double> values(ctx, rows.start(nrows)), colLo(ctx, ncols), colUp(ctx, ncols), cost(ctx, ncols);
  std::fill(counts.data(), counts.data() + ncols, 0);
  for (int32_t e = 0; e < rows.start(nrows); ++e) ++counts[rows.column(e)];
  starts[0] = 0;
  for (int32_t j = 0; j < ncols; ++j) starts[j + 1] = starts[j] + counts[j];
  // From here counts holds the next free position of each column. Counts of 2, 0 and 3 give starts
  // 0, 2, 2, 5, so the third column fills positions 2 to 4.
  std::copy(starts.data(), starts.data() + ncols, counts.data());
  for (int32_t r = 0; r < nrows; ++r) {
    for (int32_t e = rows.start(r); e < rows.start(r + 1); ++e) {
      const int32_t at = counts[rows.column(e)]++;
      index[at] = r;
      values[at] = rows.value(e);
    }
  }
  for (int32_t j = 0; j < ncols; ++j) {
    const bool fixed = j < d.n && d.status[j] == LIFT_PROJECT_AT_BOUND;
    colLo[j] = j < d.n ? (fixed ? 0.0 : -DBL_MAX) : 0.0;
    colUp[j] = fixed ? 0.0 : DBL_MAX;
    // Minimising z alone measures how far the relaxed conditions must give way for x* to be such a
    // combination; 0 means they need not.
    cost[j] = j == liftProjectZ(d) ? 1.0 : 0.0;
  }
  return clpcLoadProblem(h, ncols, nrows, starts.data(), index.data(), values.data(), colLo.data(), colUp.data(),
                         cost.data(), rows.lowers(), rows.uppers());
}

void liftProjectBuildProgram(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCall &call, int32_t k,
                             double pi0, LiftProjectRows &rows) {
  const double range = ctx->options.bndrange;
  const int32_t kv[] = {k};
  const double down[] = {-1.0}, up[] = {1.0};
  // The split pair must stay rows 0 and 1: cutFromDuals takes their duals as u[0] and u[1] and
  // tells the sides of the later rows apart by parity, even for the first and odd for the second.
  // Neither split row has z, so the disjunction itself is never relaxed.
  liftProjectAddRow(ctx, d, {kv, down, 1, pi0}, PairSide::First, false, false, rows);
  liftProjectAddRow(ctx, d, {kv, up, 1, -(pi0 + 1.0)}, PairSide::Second, false, false, rows);
  ConditionRows cond(ctx, call);
  // Adds both sides in turn, which keeps that parity. Equalities go in without z and hold exactly.
  auto pair = [&](const LiftProjectCondition &g, bool equality) {
    liftProjectAddRow(ctx, d, g, PairSide::First, !equality, equality, rows);
    liftProjectAddRow(ctx, d, g, PairSide::Second, !equality, equality, rows);
  };
  for (int32_t i = 0; i < ctx->pre_m; ++i) {
    if (call.marks[i] != 1) continue;
    const double lo = ctx->pre_cLoBnds[i], hi = ctx->pre_cUpBnds[i];
    // The constant part of the linear constraint: its value at x* less a . x*. For c = 2 x + 1 at
    // x* = 3 this is 7 - 6 = 1.
    const double c0 = call.cStar[i] - cond.activity(i, call.xStar);
    const bool hasLo = finite(lo, range), hasUp = finite(hi, range);
    // One pair of equalities covers both sides, so the inequality pairs below are skipped. A
    // constraint with two different finite sides gets two pairs, four rows.
    if (hasLo && hasUp && relativeEqual(lo, hi, DBL_EPSILON) != 0) {
      pair(cond.condition(i, 1.0, c0 - lo), true);
      continue;
    }
    if (hasLo) pair(cond.condition(i, 1.0, c0 - lo), false);
    if (hasUp) pair(cond.condition(i, -1.0, hi - c0), false);
  }
  for (int32_t j = 0; j < ctx->pre_n; ++j) {
    // A variable at a bound has its column fixed at 0, so rows for its bounds would add nothing.
    if (call.status[j] == LIFT_PROJECT_AT_BOUND) continue;
    const int32_t v[] = {j};
    if (finite(ctx->pre_xLoBnds[j], range)) pair({v, up, 1, -ctx->pre_xLoBnds[j]}, false);
    if (finite(ctx->pre_xUpBnds[j], range)) pair({v, down, 1, ctx->pre_xUpBnds[j]}, false);
  }
}

// Needs pre_c and pre_jac to be those of x, so it must directly follow the evaluation at x. One
// row is added per marked constraint in index order, so the calls for the two sides give equally
// many rows and refinementRows can pair them by position.
void liftProjectLinearisationRows(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCall &call,
                                  const double x[], PairSide side, LiftProjectRows &rows) {
  const double range = ctx->options.bndrange;
  ConditionRows cond(ctx, call);
  for (int32_t i = 0; i < ctx->pre_m; ++i) {
    if (call.marks[i] != 2) continue;
    // For c(x) = x^2 at x = 3 the slope is 6 and value is 9 - 18 = -9, so the tangent is 6 x - 9;
    // a lower side of 4 then gives gLambda = -13.
    const double value = ctx->pre_c[i] - cond.activity(i, x);  // c(x) - a . x
    const LiftProjectCondition g = finite(ctx->pre_cLoBnds[i], range)
                                       ? cond.condition(i, 1.0, value - ctx->pre_cLoBnds[i])
                                       : cond.condition(i, -1.0, ctx->pre_cUpBnds[i] - value);
    liftProjectAddRow(ctx, d, g, side, true, false, rows);
  }
}
