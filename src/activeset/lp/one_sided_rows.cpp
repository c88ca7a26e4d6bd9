// Row maps, row values and the column copy of the row Jacobian of the
// one-sided form; violated-row marks, sign changes and the penalty gradient.
// The Jacobian build stops with -502 at an undefined gradient or Jacobian.
#include "activeset/lp/one_sided_rows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "activeset/active_set_derivatives.h"
#include "activeset/presolved_evaluation.h"
#include "eval/dispatchers.h"
#include "eval/eval_protocol.h"
#include "linalg/blas.h"
#include "linalg/sparse_products.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan_eval.h"
#include "zorvan_params.h"

namespace {

// Splits two-sided constraints into rows that hold when zero (equalities, placed first) or
// nonnegative (inequalities), with complementarity rows last. The row maps and the row values both
// hand out rows by walking the constraints in order, so the two walks must advance alike. Jacobian
// entries are counted per column first, and the resulting column starts decide where the build
// puts each entry. Violated rows are marked with signs, which the penalty gradient turns into
// weights of plus or minus nu.
constexpr int kDebugProblem = 1;

void badConType(ZV_context *zc, int32_t k, int32_t type) {
  if (zc->options.debug == kDebugProblem) logMessage(zc, "Bad value for conType[%d]=%d\n", k, type);
}

bool isEqualityRow(const OneSidedRowForm &rows, int32_t i) { return i < rows.nEq; }

int undefinedAtPoint(ZV_context *zc, const char *what) {
  if (zc->options.outlev > 0) {
    logMessage(zc, "\nERROR: %s undefined at current point.\n", what);
    logMessage(zc, "       No further progress can be made.\n");
  }
  return -502;
}

// Accepted results of the evaluation: success, evaluation error and the
// evaluation limits, which the caller handles through the return code.
bool acceptedEvaluation(int32_t rc) { return rc == 0 || rc == -502 || rc == -402 || rc == -412; }

}  // namespace

// conToRow holds 1-based rows, rowToCon 0-based constraints. With nEq = 1 and types 3, 4, 1 the
// constraints get rows 2, 1 and 4, and rowToCon becomes 1, 0, 0, 2. Rows that no constraint
// claims, such as complementarity rows, keep -1.
void buildSplitRowMaps(ZV_context *zc, int32_t m, int32_t nRows, int32_t nEq, const int32_t *conType,
                       int32_t *conToRow, int32_t *rowToCon) {
  std::fill(rowToCon, rowToCon + nRows, -1);
  int32_t eq = 0, ineq = nEq;
  for (int32_t k = 0; k < m; ++k) {
    switch (conType[k]) {
      case 4:
        rowToCon[eq] = k;
        conToRow[k] = ++eq;
        break;
      case 1:
      case 2:
        rowToCon[ineq] = k;
        conToRow[k] = ++ineq;
        break;
      case 3:
        // A range takes two adjacent rows, lower side first; conToRow names only the lower one,
        // and readers reach the upper one as the next row.
        rowToCon[ineq] = rowToCon[ineq + 1] = k;
        conToRow[k] = ineq + 1;
        ineq += 2;
        break;
      // Neither counter moves for an unknown type, so later constraints still get the rows that
      // computeSplitRowValues fills for them.
      default: badConType(zc, k, conType[k]); break;
    }
  }
}

int32_t computeSplitRowValues(ZV_context *zc, const OneSidedRowForm &rows, int32_t m, const double *c,
                              const double *cl, const double *cu, const int32_t *conType, double *rowValues,
                              const double *x) {
  int32_t undefined = -1, eq = 0, ineq = rows.nEq;
  for (int32_t k = 0; k < m; ++k) {
    if (undefined < 0 && !std::isfinite(c[k])) undefined = k;
    switch (conType[k]) {
      case 4: rowValues[eq++] = c[k] - cl[k]; break;
      case 1: rowValues[ineq++] = c[k] - cl[k]; break;
      case 2: rowValues[ineq++] = cu[k] - c[k]; break;
      case 3:
        // With limits 1 and 5, c = 7 gives 6 for the lower side and -2 for the upper, so the
        // negative row is the violated one.
        rowValues[ineq++] = c[k] - cl[k];
        rowValues[ineq++] = cu[k] - c[k];
        break;
      default: badConType(zc, k, conType[k]); break;
    }
  }
  const int32_t first = rows.nRows - rows.numCompCons;
  for (int32_t p = 0; rows.hasCompCons != 0 && p < rows.numCompCons; ++p) {
    // The negated product makes the row nonnegative exactly when the product is at most zero; for
    // two nonnegative variables that means one of them is zero.
    rowValues[first + p] = -x[rows.compConsVar1[p]] * x[rows.compConsVar2[p]];
  }
  return undefined;
}

// A zero return does not promise finite values: fcEvalOk, set to 1 at the start and cleared for a
// non-finite objective or constraint, tells that. pre_x is overwritten with the trial point and
// not put back here.
int evalSplitRowsAtPoint(ZV_context *zc, const OneSidedRowForm &rows, const double *x, double *f,
                         double *rowValues) {
  zc->fcEvalOk = 1;
  zc->solveState = EVALFC;
  std::copy(x, x + zc->pre_n, zc->pre_x);
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet set = getEvalArrays(zc);
  const int64_t rc = ZvEvaluateFC(zc, set, zc->runControl, 0, 1, 1);
  setupScaling(zc, set.alg);
  if (!acceptedEvaluation(evalCode(rc))) return 1;
  *f = zc->pre_f;
  if (!std::isfinite(*f)) zc->fcEvalOk = 0;
  if (computeSplitRowValues(zc, rows, zc->pre_m, zc->pre_c, zc->pre_cLoBnds, zc->pre_cUpBnds, zc->conType,
                            rowValues, x) >= 0) {
    zc->fcEvalOk = 0;
  }
  return 0;
}

void countSplitJacobianColumns(ZV_context *zc, OneSidedRowForm &rows, int32_t n, int64_t nnzJ,
                               const int32_t *jacVars, const int32_t *jacCons, const int32_t *conType) {
  (void)zc;
  std::fill(rows.rowJacColCount, rows.rowJacColCount + n, 0);
  std::fill(rows.rowEntryCount, rows.rowEntryCount + rows.nRows, 0);
  for (int64_t k = 0; k < nnzJ; ++k) {
    const int32_t j = jacVars[k], c = jacCons[k], row = rows.conToRow[c] - 1;
    if (conType[c] == 3) {
      rows.rowJacColCount[j] += 2;
      rows.rowEntryCount[row] += 1;
      rows.rowEntryCount[row + 1] += 1;
    } else if (conType[c] >= 1 && conType[c] <= 4) {
      rows.rowJacColCount[j] += 1;
      rows.rowEntryCount[row] += 1;
    }
  }
  const int32_t first = rows.nRows - rows.numCompCons;
  for (int32_t p = 0; rows.hasCompCons != 0 && p < rows.numCompCons; ++p) {
    rows.rowJacColCount[rows.compConsVar1[p]] += 1;
    rows.rowJacColCount[rows.compConsVar2[p]] += 1;
    rows.rowEntryCount[first + p] = 2;
  }
  // Column counts 2, 1, 3 give the 1-based starts 1, 3, 4, 7, and the last start less one is the
  // entry total, 6.
  rows.rowJacColStart[0] = 1;
  for (int32_t j = 0; j < n; ++j) rows.rowJacColStart[j + 1] = rows.rowJacColStart[j] + rows.rowJacColCount[j];
  rows.rowJacNnz = rows.rowJacColStart[n] - 1;
}

// Needs the column starts from countSplitJacobianColumns. On -502 the outputs may be partly
// overwritten and gradNormInf is not set.
int buildSplitJacobian(ZV_context *zc, OneSidedRowForm &rows, int32_t n, const double *objGrad, double *gradient,
                       double *gradNormInf, const double *x) {
  std::fill(rows.rowJacFill, rows.rowJacFill + n, 0);
  for (int32_t i = 0; i < n; ++i) {
    if (!std::isfinite(objGrad[i])) return undefinedAtPoint(zc, "Objective gradient");
    gradient[i] = objGrad[i];
  }
  bool undefined = false;
  forEachOneSidedEntry(zc, rows, rows.rowJacFill, [&](int64_t k, int32_t j, int64_t pos, int32_t row, double sign) {
    const double value = zc->pre_jac[k];
    if (!std::isfinite(value)) undefined = true;
    rows.rowJacValues[pos] = sign * value;
    rows.rowJacRow[pos] = row + 1;
    rows.rowJacCol[pos] = j + 1;
  });
  if (undefined) return undefinedAtPoint(zc, "Jacobian");
  const int32_t firstComp = rows.nRows - rows.numCompCons;
  for (int32_t p = 0; rows.hasCompCons != 0 && p < rows.numCompCons; ++p) {
    // The row is -x[a] * x[b], so its derivative is -x[b] in column a and -x[a] in column b: x[a]
    // = 2 and x[b] = 3 give -3 and -2.
    const int32_t a = rows.compConsVar1[p], b = rows.compConsVar2[p], row = firstComp + p + 1;
    for (const auto &[col, value] : {std::pair{a, -x[b]}, std::pair{b, -x[a]}}) {
      const int64_t pos = rows.rowJacColStart[col] - 1 + rows.rowJacFill[col]++;
      rows.rowJacValues[pos] = value;
      rows.rowJacRow[pos] = row;
      rows.rowJacCol[pos] = col + 1;
    }
  }
  *gradNormInf = n > 0 ? std::fabs(gradient[blasIdamax(zc, n, gradient, 1)]) : 0.0;
  return 0;
}

void markViolatedRows(const OneSidedRowForm &rows, const int32_t *wsRow, int32_t *sign, const double *v,
                      double tol) {
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) {
    // A row in the working set gets 0, so it adds nothing to the penalty gradient however large
    // its residual is.
    sign[i] = 0;
    if (wsRow[i] != 0) continue;
    if (isEqualityRow(rows, i)) {
      if (std::fabs(v[i]) > tol) sign[i] = v[i] > 0.0 ? 1 : -1;
    } else if (v[i] < -tol) {
      sign[i] = 1;
    }
  }
}

int32_t countRowSignChanges(const OneSidedRowForm &rows, const int32_t *wsRow, const int32_t *sign,
                            const double *v, double tol) {
  int32_t changes = 0;
  for (int32_t i = 0; i < rows.nEq + rows.nIneqRows; ++i) {
    if (wsRow[i] != 0) continue;
    bool changed;
    if (isEqualityRow(rows, i)) {
      changed = (sign[i] == 0 && std::fabs(v[i]) > tol) || (sign[i] == -1 && v[i] >= -tol) ||
                (sign[i] == 1 && v[i] <= tol);
    } else {
      changed = (sign[i] == 0 && v[i] < -tol) || (sign[i] == 1 && v[i] >= -tol);
    }
    changes += changed ? 1 : 0;
  }
  return changes;
}

void penaltyGradient(ZV_context *zc, const OneSidedRowForm &rows, int32_t n, double nu, const double *g,
                     double *result, const int32_t *sign, double *w) {
  // A violated inequality has v < 0 and penalty -nu * v, hence the weight -nu; an equality has
  // penalty nu * |v|, hence nu times its sign. With nu = 10, v = -0.5 yields -10 in both cases.
  for (int32_t i = 0; i < rows.nRows; ++i) w[i] = (isEqualityRow(rows, i) ? nu : -nu) * sign[i];
  cooMatTransVec(zc, 1, n, rows.nRows, rows.rowJacNnz, rows.rowJacValues, rows.rowJacRow, rows.rowJacCol, w,
                 result);
  blasDaxpy(zc, n, g, 1, result, 1, 1.0);
}
