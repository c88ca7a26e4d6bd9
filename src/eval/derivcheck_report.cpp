/*
 * Turns pairs of evaluations into difference quotients, compares them with the host's derivatives
 * and logs what exceeds the tolerances. A caller builds a CheckJacobian or CheckHessian, which
 * groups the sparse entries by column, and then reports one variable at a time. Listed entries are
 * compared first; rows without an entry are then searched for quotients that should not be there,
 * using the shared marks array, which has to be zero between calls. The results are 0 or 1, so
 * callers can OR them, and the maxima passed in are raised but not reset.
 */
#include "eval/derivcheck_report.h"

#include <algorithm>
#include <cmath>

#include "output/message.h"
#include "zorvan.h"

namespace {

// |fd| above this counts as a derivative where the pattern has none.
constexpr double kPatternTolerance = 2.220446049250313e-15;

// An L2-norm constraint, whose derivatives the pattern does not list.
constexpr int32_t kL2NormConstraint = 3;

// Null when there is no name table or the entry itself is null; callers then print the index
// instead.
const char *nameOf(char **names, int32_t k) { return names != nullptr ? names[k] : nullptr; }

struct Element {
  double fd;
  double user;
  double diff;
  double rel;
  bool overAbs;
  bool overRel;
};

// Differences are scaled by the host's value but by no less than 1, so small derivatives are
// judged absolutely. With user = 200 and fd = 201 the relative difference is 1 / 200 = 0.005,
// which passes a relTol of 0.01; with user = 0.001 and fd = 0.003 it is 0.002, not 2.
Element compare(double fd, double user, double absTol, double relTol) {
  const double diff = std::fabs(fd - user);
  const double scale = std::max(1.0, std::fabs(user));
  return {fd, user, diff, diff / scale, diff > absTol, diff > relTol * scale};
}

// With applyAbs set, exceeding either tolerance is enough; without it overAbs is ignored, whatever
// absTol was given.
bool reported(const Element &e, int applyAbs) { return e.overRel || (applyAbs != 0 && e.overAbs); }

// Expects an element for which reported was true: the last branch assumes that the relative
// tolerance was exceeded and does not test it.
void printTolerance(ZV_context *zc, const Element &e, int applyAbs, double absTol, double relTol) {
  if (applyAbs != 0 && e.overAbs && e.overRel) {
    logMessage(zc, "     exceeds the derivative check relative and absolute tolerances of %e / %e.\n", relTol, absTol);
  } else if (applyAbs != 0 && e.overAbs) {
    logMessage(zc, "     exceeds the derivative check absolute tolerance of %e.\n", absTol);
  } else {
    logMessage(zc, "     exceeds the derivative check relative tolerance of %e.\n", relTol);
  }
}

void printValues(ZV_context *zc, const Element &e) {
  logMessage(zc, "     analytic (user-supplied) value = %20.12e,\n", e.user);
  logMessage(zc, "     finite-difference value        = %20.12e,\n", e.fd);
  logMessage(zc, "     |rel diff| = %11.4e, |abs diff| = %11.4e\n", e.rel, e.diff);
}

void printJacobianPlace(ZV_context *zc, const CheckJacobian &jac, int32_t row, int32_t i, int applyAbs) {
  // The name table belongs to the constraints, so residual rows are shown by index.
  const char *con = jac.residuals ? nullptr : nameOf(zc->app_cNames, row);
  const char *var = nameOf(zc->app_xNames, i);
  if (applyAbs != 0) {
    if (con != nullptr) logMessage(zc, "     Constraint %15s,", con); else logMessage(zc, "     Constraint %8d,", row);
    if (var != nullptr) logMessage(zc, "  Variable   %15s,\n", var); else logMessage(zc, "  Variable   %8d,\n", i);
  } else {
    if (con != nullptr) logMessage(zc, "     Constraint %s,", con); else logMessage(zc, "     Constraint c[%d],", row);
    if (var != nullptr) logMessage(zc, " Variable %s,\n", var); else logMessage(zc, " Variable x[%d],\n", i);
  }
}

// Marks the rows of the entries of column i (1) or clears them again (0).
template <typename RowOf>
void markColumn(WorkArray<int32_t> &marks, const ColumnGroups &groups, int32_t i, RowOf rowOf, int32_t value) {
  // Touches the entries of one column rather than all rows, so setting and clearing stay cheap for
  // sparse columns.
  for (int64_t k = groups.starts[i]; k < groups.starts[i + 1]; ++k) marks[rowOf(groups.order[k])] = value;
}

// Rows 0 .. rows - 1 that have no entry in column i (and are not skipped)
// but a quotient above the pattern tolerance: the first prints the warning
// lines, each its own line (row, i, quotient); *max is raised. 1 when any.
template <typename RowOf, typename Skip, typename Quotient>
int reportOutsidePattern(ZV_context *zc, WorkArray<int32_t> &marks, const ColumnGroups &cols, int32_t i, int32_t rows,
                         RowOf rowOf, Skip skip, Quotient quotient, double *max, const char *warning,
                         const char *line) {
  // The marks set here are cleared at the end by walking the same entries, which leaves the array
  // zero for the next column. An early return in between would make later columns miss rows.
  markColumn(marks, cols, i, rowOf, 1);
  int result = 0;
  for (int32_t r = 0; r < rows; ++r) {
    if (marks[r] != 0 || skip(r)) continue;
    const double fd = quotient(r);
    // The user tolerances play no part here. The host's value counts as 0, so the relative
    // difference is |fd| / max(1, 0) = |fd|, and that is what raises the maximum. The negated test
    // also passes over a NaN quotient.
    if (!(std::fabs(fd) > kPatternTolerance)) continue;
    *max = std::max(*max, std::fabs(fd));
    if (result == 0) logMessage(zc, "%s", warning);
    // line is a format string and must take the row, the column and the quotient in this order, as
    // two ints and a double.
    logMessage(zc, line, r, i, fd);
    result = 1;
  }
  markColumn(marks, cols, i, rowOf, 0);
  return result;
}

}  // namespace

// Grouping the columns calls varOf while the object is still under construction, and varOf reads
// zc and residuals. Members are initialized in the order of their declaration, so these two, as
// well as rows and nnz, must be declared ahead of columns and marks.
CheckJacobian::CheckJacobian(ZV_context *zcIn, bool residualsIn)
    : zc(zcIn),
      residuals(residualsIn),
      rows(residualsIn ? zcIn->rsd_n : zcIn->app_m),
      nnz(residualsIn ? zcIn->rsd_nnzJ : zcIn->app_nnzJ),
      columns(zcIn, zcIn->app_n, nnz, [this](int64_t k) { return varOf(k); }),
      marks(zcIn, rows) {}

// The indices come from the residual or the constraint pattern according to the form chosen at
// construction. Residual indices are narrowed to int32_t and must fit.
int32_t CheckJacobian::rowOf(int64_t k) const {
  return residuals ? static_cast<int32_t>(zc->rsd_jacIndexRsds[k]) : zc->app_jacIndexCons[k];
}

int32_t CheckJacobian::varOf(int64_t k) const {
  return residuals ? static_cast<int32_t>(zc->rsd_jacIndexVars[k]) : zc->app_jacIndexVars[k];
}

int reportFirstDerivativeDiff(CheckJacobian &jac, int32_t i, int applyAbs, const double *refGrad, const double *refJac,
                              const FirstDiffPoints &p, double absTol, double relTol, double *maxObj, double *maxJac) {
  ZV_context *zc = jac.zc;
  int result = 0;
  // One formula covers both schemes because p carries the reference and the signed divisor: h for
  // forward, -2h with the plus point as reference for central.
  const Element obj = compare((p.fSecond - p.fRef) / p.divisor, refGrad[i], absTol, relTol);
  *maxObj = std::max(*maxObj, obj.rel);
  if (reported(obj, applyAbs)) {
    result = 1;
    logMessage(zc, "\nWARNING: The discrepancy for the objective gradient element\n");
    if (const char *name = nameOf(zc->app_xNames, i)) {
      logMessage(zc, "     corresponding to variable %s,\n", name);
    } else {
      logMessage(zc, "     corresponding to variable x[%d],\n", i);
    }
    printTolerance(zc, obj, applyAbs, absTol, relTol);
    printValues(zc, obj);
  }

  const ColumnGroups &cols = jac.columns;
  // order yields the entry number k, which indexes refJac; the row of that entry picks the
  // matching pair of values in p.
  for (int64_t q = cols.starts[i]; q < cols.starts[i + 1]; ++q) {
    const int64_t k = cols.order[q];
    const int32_t row = jac.rowOf(k);
    const Element e = compare((p.cSecond[row] - p.cRef[row]) / p.divisor, refJac[k], absTol, relTol);
    *maxJac = std::max(*maxJac, e.rel);
    if (!reported(e, applyAbs)) continue;
    result = 1;
    logMessage(zc, "\nWARNING: The discrepancy for the Jacobian element corresponding to:\n");
    printJacobianPlace(zc, jac, row, i, applyAbs);
    printTolerance(zc, e, applyAbs, absTol, relTol);
    printValues(zc, e);
  }

  // app_cType is indexed by constraint, so it is consulted just for constraint rows. L2-norm rows
  // are left out of the search because their derivatives are nonzero without being listed.
  const bool l2Norms = !jac.residuals && zc->app_cType != nullptr;
  result |= reportOutsidePattern(
      zc, jac.marks, cols, i, jac.rows, [&](int64_t k) { return jac.rowOf(k); },
      [&](int32_t j) { return l2Norms && zc->app_cType[j] == kL2NormConstraint; },
      [&](int32_t j) { return (p.cSecond[j] - p.cRef[j]) / p.divisor; }, maxJac,
      "WARNING: Nonzero constraint derivative found with no Jacobian element.\n"
      "         Sparsity pattern of Jacobian may be wrong.\n",
      "         @c[%d]/@x[%d] = %15.7e\n");
  return result;
}

// Entries are grouped by their second variable, which acts as the column; the first one gives the
// row. marks covers all variables, since rows are variables too.
CheckHessian::CheckHessian(ZV_context *zcIn)
    : zc(zcIn),
      columns(zcIn, zcIn->app_n, zcIn->app_nnzH, [zcIn](int64_t k) { return zcIn->app_hessIndexVars2[k]; }),
      marks(zcIn, zcIn->app_n) {}

int reportSecondDerivativeDiff(CheckHessian &hess, int32_t i, int kind, const double *gRef, const double *gSecond,
                               const double *user, double relTol, double divisor, double *maxH) {
  ZV_context *zc = hess.zc;
  int result = 0;
  // For a product, gRef and gSecond were taken along the random direction, so one call compares
  // the whole vector and i is not used.
  if (kind == EVALHV) {
    for (int32_t r = 0; r < zc->app_n; ++r) {
      // The absolute tolerance of 0 is a filler: just overRel is tested below, and printTolerance
      // is told to ignore the absolute one.
      const Element e = compare((gSecond[r] - gRef[r]) / divisor, user[r], 0.0, relTol);
      *maxH = std::max(*maxH, e.rel);
      if (!e.overRel) continue;
      result = 1;
      logMessage(zc, "\nWARNING: The discrepancy for the Hessian-vector product element\n");
      logMessage(zc, "     corresponding to");
      if (const char *name = nameOf(zc->app_xNames, r)) {
        logMessage(zc, " Variable Index  %15s,\n", name);
      } else {
        logMessage(zc, " Variable Index  %8d,\n", r);
      }
      printTolerance(zc, e, 0, 0.0, relTol);
      printValues(zc, e);
    }
    return result;
  }

  const ColumnGroups &cols = hess.columns;
  for (int64_t q = cols.starts[i]; q < cols.starts[i + 1]; ++q) {
    const int64_t k = cols.order[q];
    const int32_t r = zc->app_hessIndexVars1[k];
    // The gradient difference along variable i approximates column i of the Hessian, and its
    // element r is set against entry k of the host's values.
    const Element e = compare((gSecond[r] - gRef[r]) / divisor, user[k], 0.0, relTol);
    *maxH = std::max(*maxH, e.rel);
    if (!e.overRel) continue;
    result = 1;
    logMessage(zc, "\nWARNING: The discrepancy for the Hessian element\n");
    logMessage(zc, "     corresponding to");
    const char *rowName = nameOf(zc->app_xNames, r);
    const char *colName = nameOf(zc->app_xNames, i);
    if (rowName != nullptr) logMessage(zc, "     Var1 Index    %15s,", rowName); else logMessage(zc, "     Var1 Index    %8d,", r);
    if (colName != nullptr) logMessage(zc, " Var2 Index  %15s,\n", colName); else logMessage(zc, " Var2 Index  %8d,\n", i);
    printTolerance(zc, e, 0, 0.0, relTol);
    printValues(zc, e);
  }

  // The search stops at row i, so a symmetric pair is examined once: column 2 covers rows 0 to 2,
  // and the pair of variables 3 and 2 is looked at in column 3. This expects the pattern to list
  // an entry with its smaller index first; one stored as (3, 2) would leave (2, 3) looking
  // unlisted.
  result |= reportOutsidePattern(
      zc, hess.marks, cols, i, i + 1, [&](int64_t k) { return zc->app_hessIndexVars1[k]; },
      [](int32_t) { return false; }, [&](int32_t r) { return (gSecond[r] - gRef[r]) / divisor; }, maxH,
      "WARNING: Nonzero second derivative found with no Hessian element.\n"
      "         Sparsity pattern of Hessian may be wrong.\n",
      "         Hess[%d,%d] = %15.7e\n");
  return result;
}
