/*
 * Counts the kinds of variables and constraints in the application model, stores them in the
 * context, and prints them as a table with an optional presolved column.
 * printProblemCharacteristics gathers the numbers into two ModelColumn values, and printBlock lays
 * them out through a CountPrinter, which alone decides between one column and two. Further dumps
 * of the model as a table or LP text follow on request.
 */
#include "output/problem_characteristics.h"

#include "output/message.h"
#include "output/model_kinds.h"
#include "output/model_table.h"
#include "output/model_writer.h"

namespace {

// What the block shows of one model.
struct ModelColumn {
  ModelKindCounts kinds;
  int32_t nInteger;
  int32_t nBinary;
};

// Prints the count lines with one column, or two when the presolved column is shown.
class CountPrinter {
 public:
  CountPrinter(ZV_context *zc, bool presolvedColumn) : zc_(zc), twoColumns_(presolvedColumn) {}

  // Callers pass both values whatever the layout; with one column the presolved value is ignored,
  // so it may be left at zero.
  void line(const char *label, int32_t app, int32_t pre) const {
    if (twoColumns_) {
      logMessage(zc_, "%s%12d (%12d)\n", label, app, pre);
    } else {
      logMessage(zc_, "%s%12d\n", label, app);
    }
  }
  void longLine(const char *label, int64_t app, int64_t pre) const {
    if (twoColumns_) {
      // The casts make the arguments match %lld, since int64_t may be a different type from long
      // long.
      logMessage(zc_, "%s%12lld (%12lld)\n", label, static_cast<long long>(app),
                 static_cast<long long>(pre));
    } else {
      logMessage(zc_, "%s%12lld\n", label, static_cast<long long>(app));
    }
  }

 private:
  ZV_context *zc_;
  bool twoColumns_;
};

const char *objectiveTypeWord(int32_t objType) {
  switch (objType) {
    case -1: return "constant";
    case 1: return "linear";
    case 2: return "quadratic";
    // Type 0 and any value not listed are shown as general.
    default: return "general";
  }
}

void printConstraintLines(ZV_context *zc, const CountPrinter &out, const ModelKindCounts &a,
                          const ModelKindCounts &p, bool shown) {
  // These tables are indexed by constraint kind, so the labels must keep the order of the kinds:
  // linear, quadratic, general nonlinear.
  static const char *const kEqualityLabels[CON_KIND_COUNT] = {
      "    linear equalities:                     ", "    quadratic equalities:                  ",
      "    gen. nonlinear equalities:             "};
  static const char *const kOneSidedLabels[CON_KIND_COUNT] = {
      "    linear one-sided inequalities:         ", "    quadratic one-sided inequalities:      ",
      "    gen. nonlinear one-sided inequalities: "};
  static const char *const kTwoSidedLabels[CON_KIND_COUNT] = {
      "    linear two-sided inequalities:         ", "    quadratic two-sided inequalities:      ",
      "    gen. nonlinear two-sided inequalities: "};
  out.line("Number of constraints:                     ", zc->app_m, zc->pre_m);
  for (int k = 0; k < CON_KIND_COUNT; ++k) out.line(kEqualityLabels[k], a.equalities[k], p.equalities[k]);
  for (int k = 0; k < CON_KIND_COUNT; ++k) {
    // The inequality count includes the two-sided ones, so these are taken off: 5 inequalities
    // with 2 two-sided print as 3 here and 2 in the lines below.
    out.line(kOneSidedLabels[k], a.inequalities[k] - a.twoSided[k], p.inequalities[k] - p.twoSided[k]);
  }
  for (int k = 0; k < CON_KIND_COUNT; ++k) out.line(kTwoSidedLabels[k], a.twoSided[k], p.twoSided[k]);
  // The line appears if the application model has complementarities, or if the presolved one has
  // and its column is visible.
  if (zc->app_ncc > 0 || (shown && zc->pre_ncc > 0)) {
    out.line("Number of complementarities:               ", zc->app_ncc, zc->pre_ncc);
  }
  out.longLine("Number of nonzeros in Jacobian:            ", zc->app_nnzJ, zc->pre_nnzJ);
}

void printBlock(ZV_context *zc, bool shown, const ModelColumn &app, const ModelColumn &pre) {
  const CountPrinter out(zc, shown);
  const ModelKindCounts &a = app.kinds;
  const ModelKindCounts &p = pre.kinds;
  logMessage(zc, "\n");
  logMessage(zc, shown ? "Problem Characteristics                                 (   Presolved)\n"
                       : "Problem Characteristics\n");
  logMessage(zc, "-----------------------\n");
  logMessage(zc, zc->objGoal == 1 ? "Objective goal:  Maximize\n" : "Objective goal:  Minimize\n");
  logMessage(zc, "Objective type:  %s\n", objectiveTypeWord(zc->objType));
  out.line("Number of variables:                       ", zc->app_n, zc->pre_n);
  out.line("    bounded below only:                    ", a.boundedBelow, p.boundedBelow);
  out.line("    bounded above only:                    ", a.boundedAbove, p.boundedAbove);
  out.line("    bounded below and above:               ", a.boundedBoth, p.boundedBoth);
  out.line("    fixed:                                 ", a.fixed, p.fixed);
  out.line("    free:                                  ", a.free, p.free);
  if (zc->integerModel != 0) {
    out.line("Number of binary variables:                ", app.nBinary, pre.nBinary);
    out.line("Number of integer variables:               ", app.nInteger, pre.nInteger);
  }
  // A least-squares model shows its residual counts in place of the whole constraint section.
  if (zc->leastSquares != 0) {
    out.line("Number of residuals:                       ", zc->rsd_n, zc->pre_rsd_n);
    out.longLine("Number of nonzeros in Jacobian:            ", zc->rsd_nnzJ, zc->pre_rsd_nnzJ);
  } else {
    printConstraintLines(zc, out, a, p, shown);
  }
  if (zc->pre_isLinear != 0 && zc->pre_nnzH == 0) {
    out.line("Number of nonzeros in Hessian:             ", 0, 0);
  } else {
    out.longLine("Number of nonzeros in Hessian:             ", zc->app_nnzH, zc->pre_nnzH);
  }
  const ProblemClassCounts &counts = zc->probClass;
  // Fixed variables count as equalities here: with 3 variables, 1 fixed variable and 3 equality
  // constraints give 4 > 3 and the warning. The counts come from zc->probClass, which has to be
  // filled before this block is printed.
  if (counts.nFixed + counts.nEq > zc->app_n) {
    logMessage(zc, "\nWARNING: Problem has more equality constraints than variables.\n");
  }
}

}  // namespace

void printProblemCharacteristics(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  ModelColumn app{};
  ModelColumn pre{};
  // Clearing comes first, because the integer counts are written straight into probClass below and
  // would otherwise be lost. It also leaves them zero for a model without integer variables.
  zc->probClass = ProblemClassCounts{};
  if (zc->integerModel != 0) {
    countIntegerVars(zc->app_n, zc->app_xType, nullptr, &app.nInteger, &app.nBinary);
    // The presolved counts use the application's variable types together with the marks of removed
    // variables, not a separate type array.
    countIntegerVars(zc->app_n, zc->app_xType, zc->app_xPresolveRemoved, &pre.nInteger, &pre.nBinary);
    zc->probClass.nInteger = app.nInteger;
    zc->probClass.nBinary = app.nBinary;
  }
  app.kinds = countModelKinds(o.bndrange, zc->app_n, zc->app_xLoBnds, zc->app_xUpBnds, zc->app_m,
                              zc->app_cLoBnds, zc->app_cUpBnds, zc->app_cType);
  storeKindCounts(app.kinds, &zc->probClass);
  // With integer variables the presolved column depends on mip_method as well. When it is not
  // shown, pre.kinds stays zero and is not printed.
  const bool shown = o.presolve != 0 && (zc->integerModel == 0 || o.mip_method == 1 || o.mip_method == 3);
  if (shown) {
    pre.kinds = countModelKinds(o.bndrange, zc->pre_n, zc->pre_xLoBnds, zc->pre_xUpBnds, zc->pre_m,
                                zc->pre_cLoBnds, zc->pre_cUpBnds, zc->pre_cType);
  }
  // The quiet test comes after the counting, so probClass is refreshed even when nothing is
  // printed.
  if (zc->quietSolve != 0) return;
  if (o.outlev > 0) printBlock(zc, shown, app, pre);
  // These dumps follow the bits of outlev_internal and not outlev, so they can appear without the
  // block above.
  if ((o.outlev_internal & ZV_OUTLEV_INTERNAL_APP_TABLE) != 0) printModelTable(zc);
  if ((o.outlev_internal & ZV_OUTLEV_INTERNAL_APP_LP_PROB) != 0) {
    logMessage(zc, "Application LP problem:\n");
    printApplicationModel(zc);
  }
  if ((o.outlev_internal & ZV_OUTLEV_INTERNAL_PRE_LP_PROB) != 0) {
    logMessage(zc, "Presolved LP problem:\n");
    printPresolvedModel(zc);
  }
}
