/*
 * Turns a model into text by sending small pieces to logMessage as soon as each is known, so the
 * order of calls is the order of the output. The entry points for the application model, the
 * presolved model and a column-ordered LP write an objective, pass their rows to printModelRow and
 * finish with writeBoundLines. printModelRow and printConstraintRow both pack their arguments in a
 * RowSpec for writeRow, which picks the layout from the bounds and the constraint type. ModelText
 * carries the context and formats variables, linear terms and quadratic parts.
 */
#include "output/model_writer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "context/alloc.h"
#include "linalg/work_array.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "output/file_utils.h"
#include "output/message.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "solve/var_predicates.h"

namespace {

constexpr int32_t kLinearRow = 1;
constexpr int32_t kQuadraticRow = 2;

enum BoundKind { BOUND_FREE = 0, BOUND_LOWER = 1, BOUND_UPPER = 2, BOUND_RANGE = 3, BOUND_EQUALITY = 4 };

// The pieces of the text, each written as soon as it is known.
class ModelText {
 public:
  ModelText(ZV_context *zc, bool useNames) : zc_(zc), useNames_(useNames) {}

  ZV_context *zc() const { return zc_; }
  bool finiteLower(double lo) const { return lo > -zc_->options.bndrange; }
  bool finiteUpper(double up) const { return up < zc_->options.bndrange; }

  void var(int32_t j) const {
    // An index outside 0 .. app_n - 1 or a null name falls back to x<j>, so the name table is not
    // read out of range.
    const char *name = useNames_ && zc_->app_xNames != nullptr && j >= 0 && j < zc_->app_n ? zc_->app_xNames[j]
                                                                                          : nullptr;
    if (name != nullptr) {
      logMessage(zc_, "%s", name);
    } else {
      logMessage(zc_, "x%d", j);
    }
  }

  void linearTerm(double coef, int32_t j) const {
    // Zero takes the plus sign, and a magnitude of one is left out: -1 on x3 gives " - x3", 2.5
    // gives " + 2.5 x3".
    if (coef >= 0) {
      logMessage(zc_, " + ");
    } else if (coef < 0) {
      logMessage(zc_, " - ");
    }
    if (coef != 1.0 && coef != -1.0) logMessage(zc_, "%.17g ", std::fabs(coef));
    var(j);
  }

  // Terms begin .. end - 1 of the quadratic store; diagonal values are twice
  // the coefficient.
  void quadraticPart(const QuadraticStore *q, int64_t begin, int64_t end, const double *scale) const {
    // An empty range writes nothing at all, so a row without quadratic terms shows no empty
    // brackets.
    if (begin >= end) return;
    logMessage(zc_, " [");
    for (int64_t k = begin; k < end; ++k) {
      const bool diagonal = q->vars1[k] == q->vars2[k];
      // Halving and scaling both come before the test for one: a diagonal value of 4 with scale
      // 0.5 becomes 0.5 * 4 * 0.5 = 1 and prints as "+ x0^2".
      double c = diagonal ? 0.5 * q->coefs[k] : q->coefs[k];
      if (scale != nullptr) c *= *scale;
      logMessage(zc_, " ");
      if (c == 1.0) {
        logMessage(zc_, "+ ");
      } else if (c == -1.0) {
        logMessage(zc_, "- ");
      } else {
        logMessage(zc_, "%+.17g ", c);
      }
      var(q->vars1[k]);
      if (diagonal) {
        logMessage(zc_, "^2");
      } else {
        logMessage(zc_, " * ");
        var(q->vars2[k]);
      }
    }
    logMessage(zc_, " ]");
  }

 private:
  ZV_context *zc_;
  bool useNames_;
};

// Null stands for "no quadratic terms": no model, no store, or a store whose vars1 array is not
// set. Callers need just the one null test.
const QuadraticStore *quadraticStore(const ZV_context *zc) {
  const QuadraticStore *q = zc->model != nullptr ? zc->model->quadratic : nullptr;
  return q != nullptr && q->vars1 != nullptr ? q : nullptr;
}

// Writes the part of a quadratic row that comes from the model's stores, where row is an
// application row index. An index out of range, such as a negative one, writes nothing.
void writeQuadraticRowTerms(const ModelText &out, int32_t row, const double *scale) {
  ZV_context *zc = out.zc();
  if (zc->model == nullptr || row < 0 || row >= zc->app_m) return;
  if (const QuadraticStore *q = quadraticStore(zc); q != nullptr && q->conStarts != nullptr) {
    out.quadraticPart(q, q->conStarts[row], q->conStarts[row + 1], scale);
  }
  const LinearStore *lin = zc->model->linear;
  if (lin == nullptr || lin->conRows == nullptr) return;
  const int32_t *begin = lin->conRows;
  const int32_t *end = begin + lin->nConTerms;
  // The binary search needs conRows in ascending order. The offset k of a match then indexes the
  // parallel arrays conCols and conCoefs.
  const auto range = std::equal_range(begin, end, row);
  for (const int32_t *p = range.first; p != range.second; ++p) {
    const int64_t k = p - begin;
    // Variables for which isLinearVar is nonzero are left to writeRow, which prints them from the
    // row's own entries. The two opposite tests keep a variable from getting a linear term from
    // both sources.
    if (isLinearVar(zc, lin->conCols[k]) == 0) out.linearTerm(lin->conCoefs[k], lin->conCols[k]);
  }
}

// Everything a "Subject To" line needs.
struct RowSpec {
  // Read just for quadratic rows, to find their terms in the application model's stores.
  int32_t quadRow;
  int32_t type;
  int64_t first;
  int64_t end;
  double lo;  // already reduced by the row's constant
  double up;
  const int32_t *vars;
  // Parallel to vars; when null, the coefficients print as zero.
  const double *coefs;
  const double *scale;
  const int32_t *removedVars;  // entries of these variables are skipped
};

// Settles the bound kind before the terms, because the lower side of a range goes in front of them
// and the text cannot be changed once sent. With bounds 1 and 5 and one term the line reads " 1 <=
// + x0 <= 5".
void writeRow(const ModelText &out, const RowSpec &row) {
  ZV_context *zc = out.zc();
  const bool hasLo = out.finiteLower(row.lo);
  const bool hasUp = out.finiteUpper(row.up);
  BoundKind kind = BOUND_FREE;
  // Equality is tested before finiteness, so an equal pair gives a single "= value" and not a
  // range with the same number on both sides.
  if (row.lo == row.up) {
    kind = BOUND_EQUALITY;
  } else if (hasLo && hasUp) {
    kind = BOUND_RANGE;
    logMessage(zc, " %.17g <=", row.lo);
  } else if (hasLo) {
    kind = BOUND_LOWER;
  } else if (hasUp) {
    kind = BOUND_UPPER;
  }
  auto kept = [&](int64_t p) { return row.removedVars == nullptr || row.removedVars[row.vars[p]] == 0; };
  auto coef = [&](int64_t p) { return row.coefs != nullptr ? row.coefs[p] : 0.0; };
  if (row.type == kLinearRow || row.type == kQuadraticRow) {
    if (row.type == kQuadraticRow) writeQuadraticRowTerms(out, row.quadRow, row.scale);
    for (int64_t p = row.first; p < row.end; ++p) {
      if (!kept(p) || (row.type == kQuadraticRow && isLinearVar(zc, row.vars[p]) == 0)) continue;
      out.linearTerm(coef(p), row.vars[p]);
    }
  } else {
    // Other constraint types have no formula to show, so the entries serve as a list of the
    // variables involved, such as c(x0, x3), and their coefficients are not used.
    logMessage(zc, " c(");
    bool firstVar = true;
    for (int64_t p = row.first; p < row.end; ++p) {
      if (!kept(p)) continue;
      if (!firstVar) logMessage(zc, ", ");
      out.var(row.vars[p]);
      firstVar = false;
    }
    logMessage(zc, ")");
  }
  switch (kind) {
    case BOUND_FREE:
      logMessage(zc, " <= +inf");
      break;
    // A range has already written its lower side, so what remains is the same as for an upper
    // bound.
    case BOUND_RANGE:
    case BOUND_UPPER:
      logMessage(zc, " <= %.17g", row.up);
      break;
    case BOUND_LOWER:
      logMessage(zc, " >= %.17g", row.lo);
      break;
    default:
      logMessage(zc, " = %.17g", row.lo);
      break;
  }
  logMessage(zc, "\n");
}

// "obj_grad: x0: g0, x1: g1, ..." over every variable.
void writeGradientObjective(ZV_context *zc, const char *goal, int32_t n, const double *grad) {
  logMessage(zc, "%s\nobj", goal);
  logMessage(zc, "_grad");
  logMessage(zc, ":");
  // Zero gradient entries are listed too. A null gradient leaves just the heading.
  for (int32_t j = 0; grad != nullptr && j < n; ++j) {
    logMessage(zc, j > 0 ? ", x%d" : " x%d", j);
    logMessage(zc, ": %.17g", grad[j]);
  }
  logMessage(zc, "\n");
}

// Also writes the closing "End", so it has to be the last call for a model. If either bound array
// is null the section stays empty.
void writeBoundLines(const ModelText &out, int32_t n, const double *lo, const double *up) {
  ZV_context *zc = out.zc();
  logMessage(zc, "\nBounds\n");
  for (int32_t j = 0; lo != nullptr && up != nullptr && j < n; ++j) {
    const bool hasLo = out.finiteLower(lo[j]);
    if (hasLo) {
      logMessage(zc, "%.17g <=", lo[j]);
    } else {
      logMessage(zc, "\t    ");
    }
    logMessage(zc, " x%d", j);
    if (out.finiteUpper(up[j])) {
      logMessage(zc, " <= %.17g", up[j]);
    } else {
      // The word "free" appears when both sides are infinite; with a finite lower bound, blanks
      // fill the place of the upper one.
      logMessage(zc, hasLo ? "    \t" : " free\t");
    }
    logMessage(zc, "\n");
  }
  logMessage(zc, "\nEnd\n");
}

const char *goalText(bool maximise) { return maximise ? "max" : "min"; }

void writeApplicationObjective(const ModelText &out) {
  ZV_context *zc = out.zc();
  const char *goal = goalText(zc->objGoal == 1);
  // Type 0 has no term list to print, so the gradient values stand in for the objective.
  if (zc->objType == 0) {
    writeGradientObjective(zc, goal, zc->app_n, zc->app_objGrad);
    return;
  }
  logMessage(zc, "%s\nobj:", goal);
  if (const ModelInstance *m = zc->model) {
    if (const QuadraticStore *q = quadraticStore(zc)) out.quadraticPart(q, q->objRange[0], q->objRange[1], nullptr);
    if (const LinearStore *lin = m->linear) {
      for (int64_t k = 0; k < lin->nObjTerms; ++k) out.linearTerm(lin->objCoefs[k], lin->objVars[k]);
    }
    if (m->cste != nullptr && *m->cste != 0.0) logMessage(zc, " %+.17g", *m->cste);
  }
  logMessage(zc, "\n");
}

// A negative column length counts as zero, which matches the loops in RowCopy that then make no
// pass over that column.
uint64_t countColumnEntries(const LpColumnView &lp) {
  uint64_t nnz = 0;
  for (int32_t j = 0; j < lp.nCols; ++j) nnz += static_cast<uint64_t>(std::max(lp.colLengths[j], 0));
  return nnz;
}

// The row copy of a column-ordered LP, by a counting sort: each row lists its
// entries in increasing column order.
struct RowCopy {
  // Counts the entries of each row, turns the counts into starts, then places the entries. With
  // column 0 holding rows 0 and 1 and column 1 holding row 0, the counts are 2 and 1, the starts
  // 0, 2, 3, and cols becomes 0, 1, 0. The counting pass relies on counts beginning at zero.
  RowCopy(ZV_context *zc, const LpColumnView &lp)
      : values(zc, static_cast<int64_t>(countColumnEntries(lp))),
        cols(zc, static_cast<int64_t>(countColumnEntries(lp))),
        counts(zc, lp.nRows),
        starts(zc, static_cast<int64_t>(lp.nRows) + 1) {
    for (int32_t j = 0; j < lp.nCols; ++j) {
      for (int64_t p = lp.colStarts[j]; p < lp.colStarts[j] + lp.colLengths[j]; ++p) ++counts[lp.rowIndex[p]];
    }
    starts[0] = 0;
    for (int32_t i = 0; i < lp.nRows; ++i) starts[i + 1] = starts[i] + counts[i];
    // From here counts[i] is the number of entries of row i already placed, so it must restart at
    // zero; after the last pass it is the row length again.
    std::fill(counts.data(), counts.data() + lp.nRows, 0);
    for (int32_t j = 0; j < lp.nCols; ++j) {
      for (int64_t p = lp.colStarts[j]; p < lp.colStarts[j] + lp.colLengths[j]; ++p) {
        const int32_t i = lp.rowIndex[p];
        const int64_t place = starts[i] + counts[i]++;
        values[place] = lp.elements[p];
        cols[place] = j;
      }
    }
  }

  WorkArray<double> values;
  WorkArray<int32_t> cols;
  WorkArray<int32_t> counts;
  WorkArray<int64_t> starts;
};

// The presolved-to-application constraint map, released on every path.
struct ConMap {
  explicit ConMap(ZV_context *zc) { newConIndexMap(zc, &rows); }
  ~ConMap() { freeInts(&rows); }
  // A copy would make two destructors release the same array.
  ConMap(const ConMap &) = delete;
  ConMap &operator=(const ConMap &) = delete;
  int32_t *rows = nullptr;
};

}  // namespace

const char *boundTypeName(int kind) {
  static const char *const names[] = {"free", "lower", "upper", "range", "equality", "socone", "conetoquad"};
  // The limit is the number of names above and has to change with them; the first five follow the
  // order of BoundKind.
  return kind >= 0 && kind < 7 ? names[kind] : "unknown";
}

void printModelRow(ZV_context *zc, int32_t quadRow, int32_t rowNumber, int32_t type, int64_t first, int64_t end,
                   double lo, double up, double constant, const int32_t *vars, const double *coefs,
                   const double *scale) {
  const ModelText out(zc, false);
  logMessage(zc, "c%d", rowNumber);
  logMessage(zc, ":");
  // Only finite bounds are shifted, since moving an infinite one could bring it inside bndrange
  // and make it print as a number. A lower bound of 3 with constant 1 prints as 2.
  if (out.finiteLower(lo)) lo -= constant;
  if (out.finiteUpper(up)) up -= constant;
  writeRow(out, RowSpec{quadRow, type, first, end, lo, up, vars, coefs, scale, nullptr});
}

void printConstraintRow(ZV_context *zc, int32_t i, const ConstraintRowView &row) {
  const ModelText out(zc, true);
  const char *name = zc->app_cNames != nullptr ? zc->app_cNames[i] : nullptr;
  if (name != nullptr) {
    logMessage(zc, "%s", name);
  } else {
    logMessage(zc, "c%d", i);
  }
  logMessage(zc, ":");
  // Without a type array the row is treated as linear.
  const int32_t type = zc->app_cType != nullptr ? zc->app_cType[i] : kLinearRow;
  writeRow(out, RowSpec{i, type, 0, row.count, row.lo, row.up, row.vars, row.coefs, nullptr, row.removedVars});
}

void printApplicationModel(ZV_context *zc) {
  const ModelText out(zc, false);
  writeApplicationObjective(out);
  logMessage(zc, "\nSubject To\n");
  for (int32_t i = 0; i < zc->app_m; ++i) {
    // Without row starts each row gets the empty range 0 .. 0 and shows just its name and bounds.
    const int64_t first = zc->app_jacRowStarts != nullptr ? zc->app_jacRowStarts[i] : 0;
    const int64_t end = zc->app_jacRowStarts != nullptr ? zc->app_jacRowStarts[i + 1] : 0;
    const double constant = zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0;
    printModelRow(zc, i, i, zc->app_cType[i], first, end, zc->app_cLoBnds[i], zc->app_cUpBnds[i], constant,
                  zc->app_jacIndexVars, zc->app_jac, nullptr);
  }
  for (int32_t k = 0; k < zc->app_ncc; ++k) {
    logMessage(zc, "cc%d#compcon: ", k);
    logMessage(zc, "x%d", zc->app_ccIndexList1[k]);
    logMessage(zc, " \u27c2 ");
    logMessage(zc, "x%d", zc->app_ccIndexList2[k]);
    logMessage(zc, "\n");
  }
  writeBoundLines(out, zc->app_n, zc->app_xLoBnds, zc->app_xUpBnds);
}

void printPresolvedModel(ZV_context *zc) {
  const ModelText out(zc, false);
  const char *goal = goalText(zc->pre_objGoal == 1);
  if (zc->pre_objType == 1) {
    logMessage(zc, "%s\nobj", goal);
    logMessage(zc, ":");
    const PresolveLinearTerms *terms = zc->presolveLinearTerms;
    if (terms != nullptr && terms->objConstant != 0.0) logMessage(zc, " %+.17g", terms->objConstant);
    for (int32_t j = 0; zc->pre_objGrad != nullptr && j < zc->pre_n; ++j) {
      if (zc->pre_objGrad[j] != 0.0) out.linearTerm(zc->pre_objGrad[j], j);
    }
    logMessage(zc, "\n");
  } else {
    writeGradientObjective(zc, goal, zc->pre_n, zc->pre_objGrad);
  }
  logMessage(zc, "\nSubject To\n");
  {
    // The inner block ends the life of the map before the bounds are written.
    const ConMap appRow(zc);
    const int32_t *rows = zc->pre_jacIndexCons;
    // Each pass takes one run p .. q - 1 of equal row indices, so the entries of a row must be
    // adjacent. For indices 0, 0, 2 the runs are 0 .. 1 and 2 .. 2; row 1 has no entries and gets
    // no line.
    for (int64_t p = 0; rows != nullptr && p < zc->pre_nnzJ;) {
      const int32_t r = rows[p];
      int64_t q = p;
      while (q < zc->pre_nnzJ && rows[q] == r) ++q;
      if (r >= 0 && r < zc->pre_m) {
        const double *scale = zc->pre_cScaleFactors != nullptr ? &zc->pre_cScaleFactors[r] : nullptr;
        // Two row numbers are passed: the application row finds the quadratic terms, while r
        // labels the line and selects the bounds.
        printModelRow(zc, appRow.rows[r], r, zc->pre_cType[r], p, q, zc->pre_cLoBnds[r], zc->pre_cUpBnds[r], 0.0,
                      zc->pre_jacIndexVars, zc->pre_jac, scale);
      }
      p = q;
    }
  }
  writeBoundLines(out, zc->pre_n, zc->pre_xLoBnds, zc->pre_xUpBnds);
}

void printLpSubproblem(ZV_context *zc, const LpColumnView &lp) {
  const ModelText out(zc, false);
  logMessage(zc, "%s\nobj", goalText(lp.direction < 0));
  logMessage(zc, ":");
  for (int32_t j = 0; lp.objective != nullptr && j < lp.nCols; ++j) {
    if (lp.objective[j] != 0.0) out.linearTerm(lp.objective[j], j);
  }
  logMessage(zc, "\n");
  logMessage(zc, "\nSubject To\n");
  {
    // Lines are written row by row but the LP is stored by columns, hence the temporary row copy.
    // A row without entries still gets a line, as its two starts are equal.
    const RowCopy copy(zc, lp);
    for (int32_t i = 0; i < lp.nRows; ++i) {
      printModelRow(zc, i, i, kLinearRow, copy.starts[i], copy.starts[i + 1], lp.rowLower[i], lp.rowUpper[i], 0.0,
                    copy.cols.data(), copy.values.data(), nullptr);
    }
  }
  writeBoundLines(out, lp.nCols, lp.colLower, lp.colUpper);
}
