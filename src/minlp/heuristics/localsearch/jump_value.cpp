// The jump value of one continuous or integer variable: the value within its
// bounds that minimises the weighted cost of its rows, the other variables
// fixed, found by one sorted sweep over the cost's breakpoints. A value equal
// to the current one is chosen only when every breakpoint is; NaN data raise
// an invalid-argument error.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "linalg/tolerance.h"
#include "minlp/heuristics/localsearch/local_search_rows.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

// Interval ends and roots closer to 0 than this are 0.
constexpr double kZeroSnap = 1e-10;

double snap_to_zero(double v) { return std::fabs(v) < kZeroSnap ? 0.0 : v; }

// The candidate values of an integer variable from the roots of a quadratic
// row: towards the side where the row holds.
void round_roots(const QuadConstRoots &roots, double &lower, double &upper) {
  const bool outside_holds = (roots.quadratic > 0.0 && roots.type == kLowerRow) ||
                             (roots.quadratic < 0.0 && roots.type == kUpperRow);
  if (roots.type == kEqualityRow) {
    lower = std::round(roots.lowerRoot);
    upper = std::round(roots.upperRoot);
  } else if (outside_holds) {
    lower = std::floor(roots.lowerRoot);
    upper = std::ceil(roots.upperRoot);
  } else {
    lower = std::ceil(roots.lowerRoot);
    upper = std::floor(roots.upperRoot);
  }
}

// One pass of the cost over the variable's rows: the linear part as a value F
// and a slope S at the sweep's origin plus slope changes at candidate values,
// the quadratic rows as records costed at every candidate.
class JumpCost {
 public:
  JumpCost(double lo, double up, bool integer, double tolerance, std::vector<std::pair<double, double>> &candidates)
      : lo_(lo), up_(up), integer_(integer), tolerance_(tolerance), candidates_(candidates) {
    // The cost is measured from lo, or from 0 when lo is not finite, so that
    // no term of it holds the infinite bound.
    origin_ = lo > -DBL_MAX ? lo : 0.0;
  }

  void add_quadratic(QuadConstRoots roots);
  // The row's value minus own term is other, its linear coefficient linear.
  void add_linear(const Constraint &row, double weight, double other, double linear);
  double sweep(double x0, double epsilon);

  bool undefined = false;  // a NaN entered the cost

 private:
  void add_interval(double p, double e, double weight);
  double quadratic_cost(double v) const {
    double cost = 0.0;
    for (const QuadConstRoots &r : records_) cost += quadratic_violation(r, v);
    return cost;
  }

  double lo_;
  double up_;
  bool integer_;
  double tolerance_;
  std::vector<std::pair<double, double>> &candidates_;
  std::vector<QuadConstRoots> records_;
  double origin_;
  double linearCost_ = 0.0;  // F at the origin
  double slope_ = 0.0;       // S below every candidate
};

void JumpCost::add_quadratic(QuadConstRoots roots) {
  const double a = roots.quadratic;
  const double b = roots.linear;
  const double d = b * b - 4.0 * a * roots.constant;
  if (d <= 0.0) {
    roots.lowerRoot = roots.upperRoot = -b / (2.0 * a);
  } else {
    const double r1 = (std::sqrt(d) - b) / (2.0 * a);
    const double r2 = -(std::sqrt(d) + b) / (2.0 * a);
    roots.lowerRoot = std::min(r1, r2);
    roots.upperRoot = std::max(r1, r2);
  }
  roots.lowerRoot = snap_to_zero(roots.lowerRoot);
  roots.upperRoot = snap_to_zero(roots.upperRoot);
  roots.noRealRoot = d < 0.0;
  if (std::isnan(a) || std::isnan(b) || std::isnan(roots.constant)) undefined = true;
  records_.push_back(roots);
  double lower = roots.lowerRoot;
  double upper = roots.upperRoot;
  if (integer_) round_roots(roots, lower, upper);
  for (double v : {lower, upper}) {
    if (lo_ < v && v < up_) candidates_.emplace_back(v, 0.0);
  }
}

void JumpCost::add_linear(const Constraint &row, double weight, double other, double linear) {
  if (std::isnan(other) || std::isnan(linear)) undefined = true;
  const double inverse = 1.0 / linear;
  const double end = (row.rhs - other) * inverse;  // where the row's value reaches rhs
  // The values of the variable for which the row's value is at most, and at
  // least, the right-hand side.
  const double below_lo = linear > 0.0 ? -DBL_MAX : end;
  const double below_up = linear > 0.0 ? end : DBL_MAX;
  const double above_lo = linear > 0.0 ? end : -DBL_MAX;
  const double above_up = linear > 0.0 ? DBL_MAX : end;
  if (row.type != kLowerRow) add_interval(below_lo, below_up, weight);
  if (row.type == kEqualityRow) add_interval(end, end, weight);
  if (row.type != kUpperRow) add_interval(above_lo, above_up, weight);
}

// The cost weight x (distance to [p, e]) of one interval.
void JumpCost::add_interval(double p, double e, double weight) {
  if (integer_) {
    if (p > -DBL_MAX) p = std::ceil(p - tolerance_);
    if (e < DBL_MAX) e = std::floor(e + tolerance_);
  }
  if (p > e) return;
  p = snap_to_zero(p);
  e = snap_to_zero(e);
  if (p > lo_) {
    slope_ -= weight;
    linearCost_ += (p - origin_) * weight;
    if (p < up_) candidates_.emplace_back(p, weight);
  }
  if (lo_ >= e) {
    slope_ += weight;
    linearCost_ += (origin_ - e) * weight;
  } else if (e < up_) {
    candidates_.emplace_back(e, weight);
  }
}

double JumpCost::sweep(double x0, double epsilon) {
  if (lo_ > -DBL_MAX) candidates_.emplace_back(lo_, 0.0);
  if (up_ < DBL_MAX) candidates_.emplace_back(up_, 0.0);
  std::sort(candidates_.begin(), candidates_.end());
  if (candidates_.empty()) return lo_;
  auto equal_to_x0 = [x0, epsilon](double v) { return relativeEqual(v, x0, epsilon) != 0; };
  // The cost at lo; without a finite lo it is infinite when the slope is negative there.
  double best_cost = quadratic_cost(lo_) + (lo_ > -DBL_MAX || slope_ >= 0.0 ? linearCost_
                                                                           : std::numeric_limits<double>::infinity());
  double best = candidates_.front().first;
  double cost_f = linearCost_;
  double slope = slope_;
  double previous = origin_;
  for (const auto &[v, change] : candidates_) {
    cost_f += (v - previous) * slope;
    slope += change;
    previous = v;
    const double cost = cost_f + quadratic_cost(v);
    if (equal_to_x0(best) || (!equal_to_x0(v) && cost < best_cost)) {
      best = v;
      best_cost = cost;
    }
    // The linear cost only grows from here.
    if (!equal_to_x0(best) && slope >= 0.0 && records_.empty()) break;
  }
  return best;
}

}  // namespace

double LocalSearchSolver::compute_jump_value(std::int64_t j) {
  const Variable &variable = model.variables[j];
  const double x0 = values[j];
  jumpCandidates.clear();
  JumpCost cost(variable.lowerBound, variable.upperBound,
                variable.type == kIntegerVariable || variable.type == kBinaryVariable, parameters.epsilon,
                jumpCandidates);
  for (const VariableRowCoefficients &record : variable.rows) {
    const Constraint &row = model.constraints[record.row];
    const ConstraintData &data = constraintData[record.row];
    double linear = record.linear;
    for (const auto &[k, c] : record.cross) linear += c * values[k];
    const double q = record.square;
    // A NaN coefficient compares unequal to 0 and takes its branch.
    if (q != 0.0) {
      QuadConstRoots roots;
      roots.type = row.type;
      roots.weight = data.weight;
      roots.quadratic = q;
      roots.linear = linear;
      roots.constant = data.activity - (q * x0 + linear) * x0 - row.rhs;
      cost.add_quadratic(roots);
    } else if (linear != 0.0) {
      cost.add_linear(row, data.weight, data.activity - x0 * linear, linear);
    }
  }
  const double best = cost.sweep(x0, parameters.epsilon);
  if (std::isnan(best) || cost.undefined) throw std::invalid_argument("Feasibility Jump: jump value computed is NAN.");
  if (best == DBL_MAX || best == -DBL_MAX) return x0;
  return best;
}

}  // namespace zorvan
