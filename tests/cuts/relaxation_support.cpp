/*
 * Builds small mixed-integer models, solves their relaxations and checks the cuts that a solve
 * leaves behind. A builder fills a parent context, Relaxation clones it as a node subproblem, and
 * all solving happens on the clone. A cut family is requested by a flag on the clone before the
 * solve; the solve stores dense rows there, and the family's move function carries those violated
 * at the solution into a pool. Validity is judged independently, by enumerating the integer
 * variables and solving a Clp problem over the continuous ones. Larger files are judged by the
 * bound that the relaxation reaches with the cuts added.
 */
#include "relaxation_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "context/alloc.h"
#include "context/clone.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "cut_test_model.h"
#include "cuts/family_stats.h"
#include "cuts/gomory_cuts.h"
#include "cuts/lift_project_cuts.h"
#include "linalg/timers.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "zorvan.h"

namespace cuttest {

namespace {

// The models mark a missing side with 1e20 while Clp is given the largest double, so sides are
// translated whenever a problem is loaded into Clp.
constexpr double kInfinity = 1e20;
constexpr double kRowTol = 1e-9;
constexpr double kMaxEnumerated = 100.0;  // integer values of one variable

// The generator of the random models: s <- (1103515245 s + 12345) mod 2^31.
struct Draws {
  // The state stays below 2^31. The low bits of such a generator repeat after short periods, so a
  // draw drops the lowest eight.
  uint32_t s;
  uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32, and the mask then leaves the correct remainder modulo
    // 2^31.
    s = (1103515245u * s + 12345u) & 0x7fffffffu;
    return s >> 8;
  }
  // Both ends are included, so between(-3, 2) takes a remainder modulo 6 and adds it to -3. It
  // needs hi >= lo; with hi = lo - 1 the divisor would be zero.
  int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// The comparison is strict, so a side of exactly 1e20 counts as missing.
bool finite(double b) { return std::fabs(b) < kInfinity; }

}  // namespace

// Variables come before their types, and constraints are created before their sides and rows are
// set. A failed ASSERT leaves only this function, so the caller carries on with a partly built
// model and the failure recorded.
void buildMipModel(ZV_context *zc, const MipModel &model) {
  const int n = static_cast<int>(model.xLo.size());
  zvtest::variables(zc, model.xLo, model.xUp, {});
  ASSERT_EQ(ZV_set_var_types_all(zc, model.types.data()), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, model.goal), 0);
  std::vector<int> all(n);
  for (int j = 0; j < n; ++j) all[j] = j;
  if (!model.objective.empty()) {
    ASSERT_EQ(ZV_add_obj_linear_struct(zc, n, all.data(), model.objective.data()), 0);
  }
  if (!model.quadDiagonal.empty()) {
    // The same index list serves as rows and columns, which pairs each variable with itself and
    // gives a purely diagonal quadratic term.
    ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, n, all.data(), all.data(), model.quadDiagonal.data()), 0);
  }
  const int m = static_cast<int>(model.rows.size());
  if (m == 0) return;
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  for (int i = 0; i < m; ++i) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, model.rows[i].lo), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, i, model.rows[i].up), 0);
    zvtest::linearRow(zc, i, model.rows[i].vars, model.rows[i].coefs);
  }
}

// A pure model has three integer variables, a mixed one two integer and two continuous. Each draw
// advances the shared state, so adding, removing or moving one changes every later number of the
// same seed.
MipModel randomMip(uint32_t seed, bool mixed) {
  Draws d{seed};
  MipModel model;
  const int integers = mixed ? 2 : 3, continuous = mixed ? 2 : 0, n = integers + continuous;
  for (int j = 0; j < n; ++j) {
    const bool integer = j < integers;
    // The upper bound is drawn from lo + 1 upwards, so an integer variable has at least two values
    // to choose from.
    double lo = d.between(-3, 2), up = d.between(static_cast<int>(lo) + 1, 5);
    if (!integer) {
      lo += 0.25 * d.between(0, 3);
      up -= 0.25 * d.between(0, 3);
    }
    model.xLo.push_back(lo);
    model.xUp.push_back(up);
    model.types.push_back(integer ? ZVL_VARTYPE_INTEGER : ZVL_VARTYPE_CONTINUOUS);
    model.objective.push_back(d.between(-6, 6) + 0.5 * d.between(0, 1));
  }
  model.goal = static_cast<int>(d.next() % 2);
  const int m = d.between(2, 3);
  for (int i = 0; i < m; ++i) {
    MipRow row;
    double mid = 0.0;
    for (int j = 0; j < n; ++j) {
      const double c = d.between(-4, 4) + 0.5 * d.between(0, 1);
      if (c == 0.0) continue;
      row.vars.push_back(j);
      row.coefs.push_back(c);
      // Sums up the row's activity at the center of the box, which is where the side is placed
      // below.
      mid += c * 0.5 * (model.xLo[j] + model.xUp[j]);
    }
    // The side lies at most 1 from the rounded center activity, so the row tends to pass through
    // the box instead of being redundant or impossible. A center of 2.3 gives a side between 1 and
    // 3 in quarter steps.
    const double side = std::round(mid) + 0.25 * d.between(-4, 4);
    switch (d.next() % 4) {
      case 0: row.lo = -kInfinity, row.up = side; break;                 // L
      case 1: row.lo = side, row.up = kInfinity; break;                  // G
      case 2: row.lo = row.up = side; break;                             // E
      // A ranged row is 2.5 to 3.5 wide: it reaches 1.5 below the side and 1 to 2 above it.
      default: row.lo = side - 1.5, row.up = side + 1.0 + 0.5 * d.between(0, 2); break;  // ranged
    }
    // Zero coefficients were skipped above, so a row can end up empty. It is dropped, and the
    // model then has fewer rows than were drawn.
    if (!row.vars.empty()) model.rows.push_back(row);
  }
  return model;
}

// The row 1000 x + 1000 y <= 3500 means x + y <= 3.5, so integer points reach only 3000 on the
// left. The large coefficients make a cut's scaling visible.
MipModel scaledRowModel() {
  return MipModel{{0, 0}, {5, 5}, {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER}, {-1, -1}, {1, 1}, 0,
                  {{{0, 1}, {1000, 1000}, -kInfinity, 3500}}};
}

void buildIntegerNormCone(ZV_context *zc) {
  zvtest::buildNormConeSocp(zc);
  ASSERT_EQ(ZV_set_var_type(zc, 0, ZVL_VARTYPE_INTEGER), 0);
}

// The order matters: the model is built and finalized on the parent, the variable types are saved,
// and only then is the clone made and given the model and its parameters. The saved types are what
// invalidCuts later reads on the clone.
Relaxation::Relaxation(const std::function<void(ZV_context *)> &build, Solver solver) {
  EXPECT_EQ(ZV_new(&parent_), 0);
  build(parent_);
  zvtest::finalizeAsSolve(parent_);
  const int n = parent_->app_n;
  // At least one entry is requested, so a model without variables does not ask for an empty array.
  allocInts(parent_, &parent_->app_xTypeSaved, static_cast<uint64_t>(std::max(n, 1)));
  std::copy(parent_->app_xType, parent_->app_xType + n, parent_->app_xTypeSaved);
  clone_ = cloneSolverInstance(parent_, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  EXPECT_NE(clone_, nullptr);
  EXPECT_EQ(copyModelAndParams(parent_, clone_, 0, 0, 0), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(clone_, "outlev", 0), 0);
  if (solver == Solver::DualSimplex) {
    clone_->linearMipNode = 1;
    EXPECT_EQ(ZV_set_int_param_by_name(clone_, "lp_algorithm", 2), 0);
    EXPECT_EQ(ZV_set_int_param_by_name(clone_, "bar_maxcrossit", 5), 0);
  } else {
    EXPECT_EQ(ZV_set_int_param_by_name(clone_, "nlp_algorithm", 1), 0);
    EXPECT_EQ(ZV_set_int_param_by_name(clone_, "bar_maxcrossit", 1), 0);
  }
}

// The clone goes first, in reverse order of creation, while the parent it was made from still
// exists.
Relaxation::~Relaxation() {
  ZV_free(&clone_);
  ZV_free(&parent_);
}

// Only the clone's bounds change, as in a branch-and-bound child. The call has to come before
// solve() to have an effect on the solution.
void Relaxation::setBounds(int var, double lo, double up) {
  EXPECT_EQ(ZV_set_var_lobnd(clone_, var, lo), 0);
  EXPECT_EQ(ZV_set_var_upbnd(clone_, var, up), 0);
}

int Relaxation::solve() { return ZV_solve(clone_); }

// The relaxation member is built first and solved here. The point found on the clone is then
// handed to the parent, so tests can work on the parent at that point, with its timer 23 left
// running.
SolvedRoot::SolvedRoot(const std::function<void(ZV_context *)> &build) : relaxation(build, Solver::DualSimplex) {
  EXPECT_EQ(relaxation.solve(), 0);
  x = relaxation.x();
  setPointValues(relaxation.parent(), x);
  timerStart(relaxation.parent()->timers, 23);
}

std::vector<double> Relaxation::x() const {
  std::vector<double> x(clone_->app_n);
  EXPECT_EQ(ZV_get_var_primal_values_all(clone_, x.data()), 0);
  return x;
}

double Relaxation::objective() const {
  double f = 0.0;
  EXPECT_EQ(ZV_get_obj_value(clone_, &f), 0);
  return f;
}

int Relaxation::iterations() const {
  int iterations = 0;
  EXPECT_EQ(ZV_get_number_iters(clone_, &iterations), 0);
  return iterations;
}

// The multipliers of the n variables come first and those of the m constraints follow from
// position n, so one comparison of vectors covers both.
std::vector<double> Relaxation::multipliers() const {
  std::vector<double> l(static_cast<size_t>(clone_->app_n) + clone_->app_m);
  EXPECT_EQ(ZV_get_var_dual_values_all(clone_, l.data()), 0);
  EXPECT_EQ(ZV_get_con_dual_values_all(clone_, l.data() + clone_->app_n), 0);
  return l;
}

std::vector<double> Relaxation::constraintValues() const {
  // The extra entry keeps data() a usable pointer for a model without constraints.
  std::vector<double> c(static_cast<size_t>(clone_->app_m) + 1);
  EXPECT_EQ(ZV_get_con_values_all(clone_, c.data()), 0);
  return c;
}

// The Jacobian values come back in the order of the model's row starts, so position p gives both
// the column and the coefficient.
std::vector<MipRow> linearRowsOf(ZV_context *zc) {
  std::vector<double> objGrad(static_cast<size_t>(zc->app_n) + 1, 0.0), jac(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
  evalLinearGA(zc->model->linear, objGrad.data(), jac.data());
  std::vector<MipRow> rows;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    MipRow row;
    for (int64_t p = zc->app_jacRowStarts[i]; p < zc->app_jacRowStarts[i + 1]; ++p) {
      row.vars.push_back(zc->app_jacIndexVars[p]);
      row.coefs.push_back(jac[p]);
    }
    const double constant = zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0;
    // A constraint's constant term is moved into its sides: with constant 2 and upper side 10, the
    // linear part may reach 8. Missing sides are not shifted but set to the plain infinite value.
    row.lo = finite(zc->app_cLoBnds[i]) ? zc->app_cLoBnds[i] - constant : -kInfinity;
    row.up = finite(zc->app_cUpBnds[i]) ? zc->app_cUpBnds[i] - constant : kInfinity;
    rows.push_back(row);
  }
  return rows;
}

namespace {

// max cut_C . x_C over the continuous variables with the integer ones at x.
double continuousMaximum(const std::vector<double> &cut, const std::vector<MipRow> &rows,
                         const std::vector<double> &lo, const std::vector<double> &up, const std::vector<int> &cont,
                         const std::vector<double> &x) {
  // With the integer variables fixed at x, their share of each row becomes a constant that is
  // taken off both sides, and Clp optimizes the rest. The result is minus infinity if no
  // continuous point fits and plus infinity if the maximum is unbounded; the integer part of the
  // cut is left for the caller to add.
  const int nc = static_cast<int>(cont.size()), m = static_cast<int>(rows.size());
  // Maps a model variable to its column in the small problem; -1 marks an integer variable, which
  // has none.
  std::vector<int> column(x.size(), -1);
  for (int k = 0; k < nc; ++k) column[cont[k]] = k;
  std::vector<std::vector<std::pair<int, double>>> entries(nc);
  std::vector<double> rowLo(m), rowUp(m);
  for (int i = 0; i < m; ++i) {
    double fixed = 0.0;
    for (size_t t = 0; t < rows[i].vars.size(); ++t) {
      const int v = rows[i].vars[t];
      if (column[v] >= 0) {
        entries[column[v]].push_back({i, rows[i].coefs[t]});
      } else {
        fixed += rows[i].coefs[t] * x[v];
      }
    }
    // Each side is loosened by the tolerance so that rounding in the fixed part cannot make an
    // equality row infeasible. For 2x + 3y <= 7 with x = 2, the fixed part is 4 and what remains
    // is 3y <= 3 plus 1e-9.
    rowLo[i] = finite(rows[i].lo) ? rows[i].lo - fixed - kRowTol : -std::numeric_limits<double>::max();
    rowUp[i] = finite(rows[i].up) ? rows[i].up - fixed + kRowTol : std::numeric_limits<double>::max();
  }
  std::vector<int> starts{0}, index;
  std::vector<double> values, colLo(nc), colUp(nc), cost(nc);
  for (int k = 0; k < nc; ++k) {
    for (const auto &e : entries[k]) {
      index.push_back(e.first);
      values.push_back(e.second);
    }
    starts.push_back(static_cast<int>(index.size()));
    colLo[k] = lo[cont[k]];
    colUp[k] = up[cont[k]];
    // Clp minimizes by default, so the cost is the negated cut. The value is summed again from the
    // cut's own coefficients below and needs no change of sign.
    cost[k] = -cut[cont[k]];
  }
  ClpHandle *h = clpcNewModel();
  clpcSetLogLevel(h, 0);
  clpcLoadProblem(h, nc, m, starts.data(), index.data(), values.data(), colLo.data(), colUp.data(), cost.data(),
                  rowLo.data(), rowUp.data());
  clpcInitialDualSolve(h);
  double best = -std::numeric_limits<double>::infinity();
  // Clp reports 0 for an optimum and 2 for a dual infeasible problem, taken here as an unbounded
  // maximum. Any other status leaves the result at minus infinity, as if no point existed.
  if (clpcStatus(h) == 0) {
    best = 0.0;
    const double *sol = clpcPrimalColumnSolution(h);
    for (int k = 0; k < nc; ++k) best += cut[cont[k]] * sol[k];
  } else if (clpcStatus(h) == 2) {
    best = std::numeric_limits<double>::infinity();
  }
  clpcDeleteModel(h);
  return best;
}

// Missing sides need no case of their own, because the small activities of these models stay far
// inside plus or minus 1e20.
bool rowsHold(const std::vector<MipRow> &rows, const std::vector<double> &x) {
  for (const MipRow &row : rows) {
    double a = 0.0;
    for (size_t t = 0; t < row.vars.size(); ++t) a += row.coefs[t] * x[row.vars[t]];
    if (a < row.lo - kRowTol || a > row.up + kRowTol) return false;
  }
  return true;
}

}  // namespace

// Finds the largest left-hand side the cut takes over the mixed-integer points by trying every
// combination of integer values. It returns minus infinity if no combination is feasible. The work
// is the product of the variables' ranges, so it suits only small models.
double largestActivity(const std::vector<double> &cut, const std::vector<MipRow> &rows, const std::vector<double> &lo,
                       const std::vector<double> &up, const std::vector<int> &types) {
  const int n = static_cast<int>(cut.size());
  std::vector<int> ints, cont;
  for (int j = 0; j < n; ++j) (types[j] == ZVL_VARTYPE_CONTINUOUS ? cont : ints).push_back(j);
  std::vector<double> x(n, 0.0);
  for (int j : ints) {
    // The small allowance keeps a bound such as 2.0000000001 from being rounded up to 3 and losing
    // the value 2.
    x[j] = std::ceil(lo[j] - 1e-9);
    // Written as a negated comparison so that a NaN width is refused along with an infinite one.
    // The infinite result makes the cut count as invalid instead of passing unchecked.
    if (!(up[j] - lo[j] <= kMaxEnumerated)) {
      ADD_FAILURE() << "variable " << j << " has too many integer values to enumerate";
      return std::numeric_limits<double>::infinity();
    }
  }
  double best = -std::numeric_limits<double>::infinity();
  for (;;) {
    double value = -std::numeric_limits<double>::infinity();
    if (cont.empty()) {
      if (rowsHold(rows, x)) {
        value = 0.0;
        for (int j : ints) value += cut[j] * x[j];
      }
    } else {
      value = continuousMaximum(cut, rows, lo, up, cont, x);
      if (value > -std::numeric_limits<double>::infinity()) {
        for (int j : ints) value += cut[j] * x[j];
      }
    }
    best = std::max(best, value);
    // Counts like an odometer with the first variable fastest: each one at its upper bound returns
    // to its lowest value and the next one steps. Ranges [0, 1] and [0, 2] give (0,0), (1,0),
    // (0,1), (1,1), (0,2), (1,2).
    size_t k = 0;
    for (; k < ints.size(); ++k) {
      const int j = ints[k];
      if (x[j] + 1.0 <= up[j] + 1e-9) {
        x[j] += 1.0;
        break;
      }
      x[j] = std::ceil(lo[j] - 1e-9);
    }
    // Every variable has wrapped around, so all combinations are done. Without integer variables
    // this holds at once and the loop runs a single time.
    if (k == ints.size()) break;
  }
  return best;
}

double DenseCut::activity(const std::vector<double> &x) const {
  double a = 0.0;
  for (size_t j = 0; j < coefs.size(); ++j) a += coefs[j] * x[j];
  return a;
}

std::vector<DenseCut> storedCuts(const double *rows, const double *rhs, int32_t count, int32_t n) {
  std::vector<DenseCut> cuts;
  // The row number is widened to 64 bits before the multiplication, because count times n can
  // exceed 32 bits.
  for (int32_t k = 0; k < count; ++k) cuts.push_back({std::vector<double>(rows + int64_t{k} * n, rows + int64_t{k + 1} * n), rhs[k]});
  return cuts;
}

// Returns one line of text for each cut that some mixed-integer point violates by more than tol.
// Rows and bounds are the clone's current ones, so for a child node a cut is judged within that
// node's bounds.
std::vector<std::string> invalidCuts(ZV_context *clone, const std::vector<DenseCut> &cuts, double tol) {
  const int n = clone->app_n;
  const std::vector<MipRow> rows = linearRowsOf(clone);
  const std::vector<double> lo(clone->app_xLoBnds, clone->app_xLoBnds + n), up(clone->app_xUpBnds, clone->app_xUpBnds + n);
  const std::vector<int> types(clone->app_xTypeSaved, clone->app_xTypeSaved + n);
  std::vector<std::string> invalid;
  for (size_t k = 0; k < cuts.size(); ++k) {
    const double largest = largestActivity(cuts[k].coefs, rows, lo, up, types);
    // If no feasible point was found the largest activity is minus infinity, and every cut passes.
    if (largest <= cuts[k].rhs + tol) continue;
    std::ostringstream text;
    text << "cut " << k << ":";
    for (double c : cuts[k].coefs) text << " " << c;
    text << " <= " << cuts[k].rhs << " reaches " << largest;
    invalid.push_back(text.str());
  }
  return invalid;
}

// Solves the linear relaxation with the cuts as extra rows and returns its objective value,
// ignoring integrality. The result is NaN unless Clp reports an optimum, so an ordering check on
// it fails instead of passing by accident.
double lpWithCuts(ZV_context *zc, const std::vector<DenseCut> &cuts) {
  const int n = zc->app_n;
  std::vector<MipRow> rows = linearRowsOf(zc);
  for (const DenseCut &cut : cuts) {
    MipRow row{{}, {}, -kInfinity, cut.rhs};
    for (int j = 0; j < n; ++j) {
      if (cut.coefs[j] == 0.0) continue;
      row.vars.push_back(j);
      row.coefs.push_back(cut.coefs[j]);
    }
    rows.push_back(row);
  }
  const int m = static_cast<int>(rows.size());
  std::vector<std::vector<std::pair<int, double>>> columns(n);
  std::vector<double> rowLo(m), rowUp(m);
  for (int i = 0; i < m; ++i) {
    for (size_t t = 0; t < rows[i].vars.size(); ++t) columns[rows[i].vars[t]].push_back({i, rows[i].coefs[t]});
    rowLo[i] = finite(rows[i].lo) ? rows[i].lo : -std::numeric_limits<double>::max();
    rowUp[i] = finite(rows[i].up) ? rows[i].up : std::numeric_limits<double>::max();
  }
  std::vector<int> starts{0}, index;
  std::vector<double> values;
  for (int j = 0; j < n; ++j) {
    for (const auto &e : columns[j]) {
      index.push_back(e.first);
      values.push_back(e.second);
    }
    starts.push_back(static_cast<int>(index.size()));
  }
  std::vector<double> cost(static_cast<size_t>(n) + 1, 0.0), jac(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
  // Evaluated for the objective gradient; the Jacobian values were already used by linearRowsOf
  // and are not needed again.
  evalLinearGA(zc->model->linear, cost.data(), jac.data());
  ClpHandle *h = clpcNewModel();
  clpcSetLogLevel(h, 0);
  clpcLoadProblem(h, n, m, starts.data(), index.data(), values.data(), zc->app_xLoBnds, zc->app_xUpBnds, cost.data(),
                  rowLo.data(), rowUp.data());
  // In Clp, 1 minimizes and -1 maximizes. The cost keeps its sign, so the value returned is in the
  // model's own direction.
  clpcSetOptimizationDirection(h, zc->objGoal == 1 ? -1.0 : 1.0);
  clpcInitialDualSolve(h);
  double f = std::numeric_limits<double>::quiet_NaN();
  if (clpcStatus(h) == 0) {
    f = 0.0;
    const double *x = clpcPrimalColumnSolution(h);
    for (int j = 0; j < n; ++j) f += cost[j] * x[j];
  }
  clpcDeleteModel(h);
  return f;
}

// Expands the sparse rows to dense ones in id order, so position k of the result is cut k. Only
// the upper side is kept; checkDerivedCuts tests separately that the lower one is infinite.
std::vector<DenseCut> poolCuts(const CUTSpool *pool, int32_t n) {
  std::vector<DenseCut> cuts;
  for (int32_t id = 0; id < poolGetNumCuts(pool); ++id) {
    DenseCut cut{std::vector<double>(n, 0.0), poolGetCutUpBnd(pool, id)};
    const int64_t start = poolGetCutStarts(pool)[id];
    for (int32_t k = 0; k < poolGetCutNnz(pool, id); ++k) {
      cut.coefs[poolGetCutIndices(pool)[start + k]] = poolGetCutCoefs(pool)[start + k];
    }
    cuts.push_back(cut);
  }
  return cuts;
}

// Pointers to the context's members let the same checks run on either family. The entries must
// stay in step: request, done flag, rows, right-hand sides, count, move function and family
// number.
const DerivedFamily kGomoryFamily{&ZV_context::gomoryRequest, &ZV_context::gomoryDone, &ZV_context::gomoryRows,
                                  &ZV_context::gomoryRhs,     &ZV_context::numGomoryCuts, CUTSaddStoredGomory,
                                  CUTS_FAMILY_GOMORY};

const DerivedFamily kLiftProjectFamily{&ZV_context::liftProjectRequest, &ZV_context::liftProjectDone,
                                      &ZV_context::liftProjectRows,    &ZV_context::liftProjectRhs,
                                      &ZV_context::numLiftProjectCuts, CUTSaddStoredLiftProject,
                                      CUTS_FAMILY_LIFT_PROJECT};

// Solves the same model twice, with and without the request, and expects identical results:
// deriving cuts must not disturb the solve. The stored cuts are then tested for validity, moved
// into a pool and compared with the family's statistics.
DerivedCount checkDerivedCuts(const std::function<void(ZV_context *)> &build, Solver solver,
                              const DerivedFamily &family, double tol,
                              const std::function<void(Relaxation &)> &prepare) {
  DerivedCount count;
  Relaxation plain(build, solver), r(build, solver);
  // Any preparation is applied to both copies; otherwise the comparison would be between two
  // different problems.
  if (prepare) {
    prepare(plain);
    prepare(r);
  }
  ZV_context *c = r.clone();
  c->*family.request = 1;
  const int rc = r.solve();
  EXPECT_EQ(plain.solve(), rc);
  // The comparisons are exact, without a tolerance, so even a changed last digit or one more
  // iteration is noticed.
  EXPECT_EQ(plain.x(), r.x());
  EXPECT_EQ(plain.objective(), r.objective());
  EXPECT_EQ(plain.iterations(), r.iterations());
  EXPECT_EQ(plain.multipliers(), r.multipliers());
  EXPECT_EQ(plain.constraintValues(), r.constraintValues());
  // A done flag of 0 after the solve means that cuts are waiting to be moved. In other cases there
  // is nothing to check, and both counts stay 0.
  if (rc != 0 || c->*family.done != 0) return count;
  const std::vector<DenseCut> stored = storedCuts(c->*family.rows, c->*family.rhs, c->*family.count, c->app_n);
  count.stored = static_cast<int>(stored.size());
  for (const std::string &bad : invalidCuts(c, stored, tol)) ADD_FAILURE() << bad;
  PoolHolder pool(c, 10);
  const CUTSfamilyStats *record = CUTSfamilyStatsOf(c, family.family);
  // Read before the move, so that the expected growth is one call and as many cuts as the pool
  // received.
  const CUTSfamilyStats before = CUTSstatsRead(record);
  family.move(c, c, pool.get());
  EXPECT_EQ(c->*family.done, 1);
  const std::vector<DenseCut> moved = poolCuts(pool.get(), c->app_n);
  const CUTSfamilyStats after = CUTSstatsRead(record);
  EXPECT_EQ(after.calls, before.calls + 1);
  EXPECT_EQ(after.cutsAdded, before.cutsAdded + static_cast<int32_t>(moved.size()));
  const std::vector<double> x = r.x();
  for (int32_t id = 0; id < poolGetNumCuts(pool.get()); ++id) {
    // A moved cut must be strictly violated at the relaxation's solution. Stored cuts that are not
    // may stay behind, so moved can be smaller than stored.
    EXPECT_GT(moved[id].activity(x), moved[id].rhs);
    EXPECT_EQ(poolGetCutFamily(pool.get(), id), family.family);
    EXPECT_EQ(poolGetCutScope(pool.get(), id), CUTS_SCOPE_GLOBAL);
    EXPECT_EQ(poolGetCutLoBnd(pool.get(), id), -std::numeric_limits<double>::max());
  }
  count.moved = static_cast<int>(moved.size());
  return count;
}

// Runs each seed from 1 upwards as a pure and as a mixed model. A single model may yield no cuts
// at all, so the sums are returned for the caller to judge whether the family was exercised.
DerivedCount checkRandomModels(MipModel (*model)(uint32_t seed, bool mixed), uint32_t seeds, Solver solver,
                               const DerivedFamily &family, double tol) {
  DerivedCount total;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    for (bool mixed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (mixed ? " mixed" : " pure"));
      const MipModel m = model(seed, mixed);
      const DerivedCount count = checkDerivedCuts([&](ZV_context *zc) { buildMipModel(zc, m); }, solver, family, tol);
      total.stored += count.stored;
      total.moved += count.moved;
    }
  }
  return total;
}

// Checks the root and both children of a branching on the first fractional variable. The root is
// solved once beforehand, only to find that variable and its value.
DerivedCount checkRootAndChildren(const std::function<void(ZV_context *)> &build, Solver solver,
                                  const DerivedFamily &family, double tol) {
  DerivedCount total;
  std::vector<double> rootX;
  {
    Relaxation root(build, solver);
    EXPECT_EQ(root.solve(), 0);
    rootX = root.x();
  }
  int branchVar = -1;
  for (size_t j = 0; j < rootX.size() && branchVar < 0; ++j) {
    if (CUTSfractional(rootX[j])) branchVar = static_cast<int>(j);
  }
  EXPECT_GE(branchVar, 0);
  for (int node = 0; node < 3; ++node) {
    SCOPED_TRACE(testing::Message() << "node " << node);
    auto branch = [&](Relaxation &r) {
      if (node == 0) return;
      ZV_context *c = r.clone();
      const double v = rootX[branchVar];
      // With a value of 2.4, node 1 keeps the lower bound and gets the upper bound 2, while node 2
      // gets the lower bound 3 and keeps the upper one.
      r.setBounds(branchVar, node == 1 ? c->app_xLoBnds[branchVar] : std::ceil(v),
                  node == 1 ? std::floor(v) : c->app_xUpBnds[branchVar]);
    };
    const DerivedCount count = checkDerivedCuts(build, solver, family, tol, branch);
    total.stored += count.stored;
    total.moved += count.moved;
  }
  return total;
}

void expectDoneAfterSolve(const DoneCase &t, Solver solver, const DerivedFamily &family) {
  SCOPED_TRACE(t.name);
  Relaxation r(t.build, solver);
  r.clone()->*family.request = 1;
  // The flag starts at 7, so the expected value can only appear if the solve itself writes it.
  r.clone()->*family.done = 7;
  ASSERT_EQ(r.solve(), 0);
  EXPECT_EQ(r.clone()->*family.done, t.done);
}

// The path is made from dir_, so dir_ has to be initialized before path_. The file is unpacked
// once here and read by each load, so the object must outlive the contexts' loading.
MiplibFile::MiplibFile(const std::string &name) : path_(dir_.path(name + ".mps")) {
  EXPECT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/" + name + ".mps.gz", path_));
}

void MiplibFile::load(ZV_context *zc) const { ASSERT_EQ(ZV_load_mps_file(zc, path_.c_str()), 0); }

// For a minimization whose optimum is known, the bound with cuts must lie strictly above the plain
// relaxation and not above the optimum. With a relaxation of 10 and an optimum of 12, a bound of
// 11 passes, while 12.5 would mean that a cut removed the best solution.
void expectMiplibRootCutsWithin(const std::string &name, double optimum, Solver solver, const DerivedFamily &family,
                                double *relaxation) {
  const MiplibFile file(name);
  Relaxation r([&](ZV_context *zc) { file.load(zc); }, solver);
  ZV_context *c = r.clone();
  ASSERT_EQ(ZV_set_int_param_by_name(c, "scale", 0), 0);
  c->*family.request = 1;
  ASSERT_EQ(r.solve(), 0);
  *relaxation = r.objective();
  // Without waiting cuts there is nothing to move, so the test stops. The relaxation's objective
  // has already been handed to the caller by then.
  ASSERT_EQ(c->*family.done, 0);
  PoolHolder pool(c, 10);
  family.move(c, c, pool.get());
  const std::vector<DenseCut> cuts = poolCuts(pool.get(), c->app_n);
  EXPECT_GE(cuts.size(), 1u);
  const double bound = lpWithCuts(c, cuts);
  EXPECT_GT(bound, *relaxation + 1e-6);
  EXPECT_LE(bound, optimum + 1e-6);
}

// Sets up a context that holds nothing but the presolved variable count and bounds. The count is
// taken from lo, so up must have the same length; the extra entry keeps the arrays from being
// empty.
PresolvedBounds::PresolvedBounds(const std::vector<double> &lo, const std::vector<double> &up) {
  EXPECT_EQ(ZV_new(&zc_), 0);
  zc_->pre_n = static_cast<int32_t>(lo.size());
  allocDoubles(zc_, &zc_->pre_xLoBnds, lo.size() + 1);
  allocDoubles(zc_, &zc_->pre_xUpBnds, up.size() + 1);
  std::copy(lo.begin(), lo.end(), zc_->pre_xLoBnds);
  std::copy(up.begin(), up.end(), zc_->pre_xUpBnds);
}

PresolvedBounds::~PresolvedBounds() { ZV_free(&zc_); }

}  // namespace cuttest
