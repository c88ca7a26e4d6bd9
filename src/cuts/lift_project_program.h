// The membership LP of one lift-and-project candidate, built row by row:
// columns y (one per presolved variable), lambda and z; rows in pairs, the
// first row a condition on the point lambda x1 (= y), the second the same
// condition on (1 - lambda) x2 (= x* - y). A variable at a bound has its
// column fixed at 0 and stands for its distance from that bound.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linalg/work_array.h"

struct ClpHandle;

// Rows of the program, row-wise: entries (column, value) from start[r] to
// start[r + 1], lower and upper sides.
class LiftProjectRows {
 public:
  explicit LiftProjectRows(ZV_context *ctx);
  void add(const int32_t cols[], const double values[], int32_t count, double lo, double up);
  int32_t rows() const { return rows_; }
  int32_t start(int32_t r) const { return start_[r]; }
  int32_t column(int32_t e) const { return cols_[e]; }
  double value(int32_t e) const { return values_[e]; }
  double lower(int32_t r) const { return lo_[r]; }
  double upper(int32_t r) const { return up_[r]; }
  const int32_t *starts() const { return start_.data(); }
  const int32_t *columns() const { return cols_.data(); }
  const double *values() const { return values_.data(); }
  const double *lowers() const { return lo_.data(); }
  const double *uppers() const { return up_.data(); }

 private:
  ZV_context *ctx_;
  int32_t rows_ = 0, entries_ = 0, rowCapacity_ = 1, entryCapacity_ = 1;
  WorkArray<int32_t> start_, cols_;
  WorkArray<double> values_, lo_, up_;
};

// One side condition g . x + gLambda >= 0 over the presolved variables
// (count entries), in the x space.
struct LiftProjectCondition {
  const int32_t *vars;
  const double *coefs;
  int32_t count;
  double gLambda;
};

// The program's data of one call.
struct LiftProjectData {
  int32_t n;                 // presolved variables
  const double *xStar;       // the relaxation point
  const int32_t *status;     // LiftProjectStatus per variable
  const double *fixedAt;     // the bound a variable of status 0 stands at
  const int32_t *atUpper;    // 1 when that bound is the upper one
};

// The column of lambda and of z.
inline int32_t liftProjectLambda(const LiftProjectData &d) { return d.n; }
inline int32_t liftProjectZ(const LiftProjectData &d) { return d.n + 1; }

// The rows of a pair: the first, g y + gL lambda (+ z) >= 0, is the
// condition on x1; the second, -g y - gL lambda (+ z) >= -(g x* + gL), the
// condition on x2. Equality rows have both sides equal. Variables of status
// 0 enter as their distance from their bound, their part folded into the
// lambda coefficient.
enum class PairSide { First, Second };
void liftProjectAddRow(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCondition &c, PairSide side,
                       bool withZ, bool equality, LiftProjectRows &rows);

struct LiftProjectCall;

// The rows of candidate k's program before any linearisation: the split
// pair x_k <= pi0 | x_k >= pi0 + 1, the pairs of the linear active
// constraints (a . x + c0 within their sides, c0 = c* - a . x*; an equality
// as a pair of equalities) and of the finite bounds of the variables not at
// a bound.
void liftProjectBuildProgram(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCall &call, int32_t k,
                             double pi0, LiftProjectRows &rows);
// One row of the given side per nonlinear active constraint: its
// linearisation at x, where the model was evaluated last.
void liftProjectLinearisationRows(ZV_context *ctx, const LiftProjectData &d, const LiftProjectCall &call,
                                  const double x[], PairSide side, LiftProjectRows &rows);

// Loads the rows with the program's columns (y free, fixed at 0 for status
// 0; lambda and z >= 0; cost 1 on z) into a new model; 0, or non-zero when
// the load fails.
int liftProjectLoad(ZV_context *ctx, const LiftProjectData &d, const LiftProjectRows &rows, ClpHandle *h);
