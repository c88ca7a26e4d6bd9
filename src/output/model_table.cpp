/*
 * Prints the application model as a table and reports the worst violations of a point, all through
 * logMessage. printModelTable writes the variables, then the objective, then the constraints.
 * Values and names are first formatted into fixed-size cells, which keep the columns aligned, and
 * the terms below an objective or constraint row go through one TermLines object. Terms come from
 * three sources, printed in the order callbacks, linear store, quadratic store. The feasibility
 * report uses none of this and scans the bound arrays directly.
 */
#include "output/model_table.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"
#include "output/message.h"

namespace {

// A table cell: at most 12 characters, longer texts are cut.
struct Cell {
  // Twelve characters and the terminator; the rows print cells with %13s, so a full cell still has
  // a blank before it.
  char text[13];
};

Cell cellf(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Returns the cell by value, so its text can be passed straight to logMessage: the temporary lives
// until the end of the calling expression.
Cell cellf(const char *format, ...) {
  Cell cell{};
  va_list args;
  va_start(args, format);
  std::vsnprintf(cell.text, sizeof cell.text, format, args);
  va_end(args);
  return cell;
}

Cell numberCell(const ZV_context *zc, double v) {
  const double range = zc->options.bndrange;
  // A value equal to bndrange is still printed as a number; it has to exceed it to become "+inf".
  if (v > range) return cellf("+inf");
  if (v < -range) return cellf("-inf");
  const double a = std::fabs(v);
  // The # flag keeps trailing zeros, so 1.5 prints as "1.50000". Zero and magnitudes outside (0.1,
  // 1e6) use the exponent form, as in "0.00000e+00".
  return a > 0.1 && a < 1e6 ? cellf("%#.6g", v) : cellf("%.5e", v);
}

// The name from the list, or the prefix and the index.
Cell nameCell(char *const *names, int64_t i, char prefix) {
  const char *name = names != nullptr ? names[i] : nullptr;
  // Both a missing list and a null entry lead to the generated name, such as "x12".
  return name != nullptr ? cellf("%s", name) : cellf("%c%lli", prefix, static_cast<long long>(i));
}

Cell varCell(const ZV_context *zc, int32_t j) { return nameCell(zc->app_xNames, j, 'x'); }

// Compares with the bounds as stored, without consulting bndrange: 5 against an upper bound of 3
// gives 2.
double infeasibility(double v, double lo, double up) {
  if (v > up) return v - up;
  if (v < lo) return lo - v;
  return 0.0;
}

const char *typeTag(int32_t type) {
  switch (type) {
    case -1:
      return "#constant";
    case 0:
      return "#general";
    case 1:
      return "#lin";
    case 2:
      return "#quad";
    case 3:
      return "#conic";
    default:
      return " ";
  }
}

// Term lines of one objective or constraint: the first carries the type tag.
class TermLines {
 public:
  TermLines(ZV_context *zc, int32_t type) : zc_(zc), tag_(typeTag(type)) {}
  void line(const Cell &coef, const Cell &var1, const Cell &var2) {
    // A new object is needed for each objective or constraint, since first_ is never set back. An
    // object that prints no line shows no tag either.
    logMessage(zc_, " %13s %13s %13s %13s\n", first_ ? tag_ : " ", coef.text, var1.text, var2.text);
    first_ = false;
  }
  // Callback entries: `label` as the coefficient of the first of them.
  void callbackLine(const Cell &label, int32_t var) {
    // firstCallback_ is separate from first_, because the label belongs to the callback entries
    // and the tag to whichever line comes first.
    line(firstCallback_ ? label : cellf(" "), varCell(zc_, var), cellf(" "));
    firstCallback_ = false;
  }
  // Terms begin .. end - 1 of the quadratic store, diagonal values halved.
  void quadraticTerms(const QuadraticStore *q, int64_t begin, int64_t end, double scale) {
    for (int64_t k = begin; k < end; ++k) {
      // A squared term is halved and a product of two different variables is not: a stored 4 with
      // scale 3 prints as 6 on the diagonal and as 12 off it.
      const double coef = (q->vars1[k] == q->vars2[k] ? 0.5 : 1.0) * q->coefs[k] * scale;
      line(numberCell(zc_, coef), varCell(zc_, q->vars1[k]), varCell(zc_, q->vars2[k]));
    }
  }

 private:
  ZV_context *zc_;
  const char *tag_;
  bool first_ = true;
  bool firstCallback_ = true;
};

// The variables of the callbacks' Jacobian entries of each constraint, in
// callback order.
struct CallbackEntries {
  // Groups the entries by constraint in two passes: count, then place. Entries for constraints 0,
  // 2, 0 give counts [0, 2, 0, 1] and, after summing, starts [0, 2, 2, 3]. Constraint u then owns
  // vars from starts[u] up to but excluding starts[u + 1], which is empty for constraint 1.
  explicit CallbackEntries(const ZV_context *zc) : starts(static_cast<size_t>(zc->app_m) + 1, 0) {
    forEach(zc, [&](int32_t con, int32_t) { ++starts[con + 1]; });
    for (int32_t i = 0; i < zc->app_m; ++i) starts[i + 1] += starts[i];
    vars.resize(static_cast<size_t>(starts.back()));
    // Write positions are a copy, so starts stays intact for the readers while the second pass
    // advances them.
    std::vector<int64_t> next(starts.begin(), starts.end() - 1);
    forEach(zc, [&](int32_t con, int32_t var) { vars[next[con]++] = var; });
  }

  template <typename Visit>
  static void forEach(const ZV_context *zc, Visit visit) {
    const ModelInstance *m = zc->model;
    // With nothing to visit, starts stays all zero and every constraint has an empty range.
    if (m == nullptr || zc->app_jacIndexCons == nullptr || zc->app_jacIndexVars == nullptr) return;
    for (int32_t c = 0; c < m->nCallbacks; ++c) {
      const EvalCallback *cb = m->callbacks[c];
      for (int64_t k = 0; cb->naCJacIndex != nullptr && k < cb->nCJacNnz; ++k) {
        // An entry is a position in the application Jacobian's index arrays, which supply its row
        // and column. Positions or rows out of range are skipped, which keeps the indexing of
        // starts in bounds.
        const int64_t pos = cb->naCJacIndex[k];
        if (pos < 0 || pos >= zc->app_nnzJ) continue;
        const int32_t con = zc->app_jacIndexCons[pos];
        if (con >= 0 && con < zc->app_m) visit(con, zc->app_jacIndexVars[pos]);
      }
    }
  }

  std::vector<int64_t> starts;
  std::vector<int32_t> vars;
};

void printVariables(ZV_context *zc) {
  logMessage(zc, "\n");
  logMessage(zc, "      Variable      Type         LoBnd          Init         UpBnd        Infeas\n");
  logMessage(zc, "      --------      ----         -----          ----         -----        ------\n");
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const int32_t type = zc->app_xType != nullptr ? zc->app_xType[j] : 0;
    const char *typeText = type == 0 ? "CONT" : type == 2 ? "BIN" : "INT";
    const double lo = zc->app_xLoBnds[j];
    const double up = zc->app_xUpBnds[j];
    // Without a point the value is taken as 0, and the infeasibility column is computed from that.
    const double x = zc->app_x != nullptr ? zc->app_x[j] : 0.0;
    logMessage(zc, " %13s %9s %13s %13s %13s %13s\n", varCell(zc, j).text, typeText, numberCell(zc, lo).text,
               numberCell(zc, x).text, numberCell(zc, up).text, numberCell(zc, infeasibility(x, lo, up)).text);
  }
}

void printObjective(ZV_context *zc) {
  const Cell name = zc->objName != nullptr ? cellf("%s", zc->objName) : cellf("obj");
  logMessage(zc, " %13s %13s %13s %13s %13s\n", name.text, " ", numberCell(zc, zc->app_f).text, " ", " ");
  const ModelInstance *m = zc->model;
  if (m == nullptr) return;
  TermLines lines(zc, zc->objType);
  if (zc->objType == 0) {
    for (int32_t c = 0; c < m->nCallbacks; ++c) {
      const EvalCallback *cb = m->callbacks[c];
      // Skips callbacks that do not evaluate the objective or whose objective part is flagged as
      // deleted.
      if (cb->bEvalObj == 0 || cb->bDelEvalObj != 0) continue;
      for (int64_t k = 0; cb->objIndexVars != nullptr && k < cb->nnzObj; ++k) {
        lines.callbackLine(cellf("f"), cb->objIndexVars[k]);
      }
    }
  }
  if (const LinearStore *lin = m->linear) {
    for (int64_t k = 0; k < lin->nObjTerms; ++k) {
      lines.line(numberCell(zc, lin->objCoefs[k]), varCell(zc, lin->objVars[k]), cellf(" "));
    }
  }
  const QuadraticStore *q = m->quadratic;
  if (q != nullptr && q->vars1 != nullptr) lines.quadraticTerms(q, q->objRange[0], q->objRange[1], zc->objScaleFactor);
}

void printConstraints(ZV_context *zc) {
  const ModelInstance *m = zc->model;
  const CallbackEntries callbacks(zc);
  const LinearStore *lin = m != nullptr ? m->linear : nullptr;
  const QuadraticStore *q = m != nullptr ? m->quadratic : nullptr;
  // Shared by all rows and never moved back, so the linear terms must be sorted by ascending row.
  // With rows 0, 0, 2, constraint 0 takes the first two terms, constraint 1 none and constraint 2
  // the last.
  int64_t cursor = 0;
  for (int32_t u = 0; u < zc->app_m; ++u) {
    const double lo = zc->app_cLoBnds[u];
    const double up = zc->app_cUpBnds[u];
    const double c = zc->app_c != nullptr ? zc->app_c[u] : 0.0;
    logMessage(zc, " %13s %13s %13s %13s %13s\n", nameCell(zc->app_cNames, u, 'c').text, numberCell(zc, lo).text,
               numberCell(zc, c).text, numberCell(zc, up).text, numberCell(zc, infeasibility(c, lo, up)).text);
    // Without a model instance the row of bounds and values is still printed, but no terms follow.
    if (m == nullptr) continue;
    TermLines lines(zc, zc->app_cType[u]);
    if (zc->app_cType[u] == 0) {
      const Cell label = cellf("g%i", u);
      for (int64_t k = callbacks.starts[u]; k < callbacks.starts[u + 1]; ++k) lines.callbackLine(label, callbacks.vars[k]);
    }
    if (lin != nullptr && lin->conRows != nullptr) {
      while (cursor < lin->nConTerms && lin->conRows[cursor] < u) ++cursor;
      for (; cursor < lin->nConTerms && lin->conRows[cursor] == u; ++cursor) {
        lines.line(numberCell(zc, lin->conCoefs[cursor]), varCell(zc, lin->conCols[cursor]), cellf(" "));
      }
    }
    if (q != nullptr && q->vars1 != nullptr && q->conStarts != nullptr) {
      const double scale = zc->app_cScaleFactors != nullptr ? zc->app_cScaleFactors[u] : 1.0;
      // Reading entry u + 1 means conStarts must hold app_m + 1 values.
      lines.quadraticTerms(q, q->conStarts[u], q->conStarts[u + 1], scale);
    }
  }
}

// The largest positive violation of values v against [lo, up] and the lowest
// index reaching it; -1 when nothing is violated.
int32_t largestViolation(const ZV_context *zc, int32_t count, const double *v, const double *lo, const double *up,
                         double *largest) {
  const double range = zc->options.bndrange;
  int32_t at = -1;
  *largest = 0.0;
  for (int32_t i = 0; v != nullptr && i < count; ++i) {
    double violation = 0.0;
    // Bounds at or beyond bndrange count as infinite and cannot be violated.
    if (up[i] < range) violation = std::fmax(0.0, v[i] - up[i]);
    if (lo[i] > -range) violation = std::fmax(violation, lo[i] - v[i]);
    // The strict comparison keeps the lowest index on ties: values 0, 5, 9 against upper bounds
    // 10, 3, 7 violate by 0, 2, 2 and give index 1.
    if (violation > *largest) {
      *largest = violation;
      at = i;
    }
  }
  return at;
}

}  // namespace

void printModelTable(ZV_context *zc) {
  // The variables come first, under their own heading; the two-line heading below serves the
  // objective and the constraints, naming the columns of their rows and then of their term lines.
  printVariables(zc);
  logMessage(zc, "\n");
  logMessage(zc, "    Constraint         LoBnd          Init         UpBnd        Infeas\n");
  logMessage(zc, "        / Type        / Coef      / Var. 1      / Var. 2              \n");
  logMessage(zc, "    ----------        ------      --------      --------        ------\n");
  printObjective(zc);
  printConstraints(zc);
}

void printFeasibilityReport(ZV_context *zc, const double *x, const double *c) {
  // found: the largest violation and its index; none: nothing is violated.
  auto report = [zc](int32_t at, double error, const char *found, const char *none) {
    if (at >= 0) {
      // The text in found must take a double and then an int, in that order, because a format
      // passed as a variable is harder for the compiler to check.
      logMessage(zc, found, error, at);
    } else {
      logMessage(zc, "%s", none);
    }
  };
  double error = 0.0;
  int32_t at = largestViolation(zc, zc->app_m, c, zc->app_cLoBnds, zc->app_cUpBnds, &error);
  report(at, error, "Constraint feasibility error: %.17g (from constraint c%d)\n",
         "Constraint feasibility error: 0 (all constraints fully satisfied)\n");
  // error can be reused because largestViolation sets it to 0 before scanning.
  at = largestViolation(zc, zc->app_n, x, zc->app_xLoBnds, zc->app_xUpBnds, &error);
  report(at, error, "Variable feasibility error: %.17g (from variable x%d)\n",
         "Variable feasibility error: 0 (all variable bounds fully satisfied)\n");
}
