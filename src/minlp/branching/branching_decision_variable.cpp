// A variable decision checks, in order: the index, the integrality of both new
// bounds (within mip_integer_tol), that neither loosens the current or tight
// bounds, and that the decision changes something; then sets both bounds.
#include "minlp/branching/branching_decision_variable.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "context/context.h"
#include "minlp/nodes/node_helpers.h"

namespace zorvan {

namespace {

// Messages write doubles with six decimals.
std::string fixed(double value) { return std::to_string(value); }

// The negated comparison also accepts NaN differences: an infinite bound whose rounded value is
// the same infinity gives inf - inf, which is not greater than the tolerance, so an open side
// passes as integral.
bool is_integral(double value, double tolerance) { return !(std::fabs(value - round_to_nearest(value)) > tolerance); }

}  // namespace

// Stores its arguments unchecked, because no context is at hand here; the checks wait until apply.
BranchingDecisionVariable::BranchingDecisionVariable(std::int64_t variable, double value, double lower_bound,
                                                     double upper_bound, double priority)
    : AbstractBranchingDecision(priority),
      variable_(variable),
      value_(value),
      lower_bound_(lower_bound),
      upper_bound_(upper_bound) {}

// All checks come before the first setter call, so a decision refused by a check leaves the bounds
// as they were. value_ takes no part in them.
void BranchingDecisionVariable::apply(ZV_context *zc) const {
  const std::int64_t i = variable_;
  const double lo = lower_bound_, up = upper_bound_;
  const std::string variable = std::to_string(i);
  // Must come first, since i indexes the bound arrays below.
  if (i < 0 || i >= zc->app_n) {
    throw std::out_of_range("Variable index '" + variable + "' out of range [0" + std::to_string(zc->app_n) + "].");
  }
  const double tolerance = zc->options.mip_integer_tol;
  if (!is_integral(lo, tolerance)) {
    throw std::logic_error("New lower bound '" + fixed(lo) + "' of variable '" + variable + "' is not an integer.");
  }
  if (!is_integral(up, tolerance)) {
    throw std::logic_error("New upper bound '" + fixed(up) + "' of variable '" + variable + "' is not an integer.");
  }
  const double current_lo = zc->app_xLoBnds[i], current_up = zc->app_xUpBnds[i];
  // Presolve keeps its tight bounds in pairs.
  const bool tight = zc->app_xLoTight != nullptr && zc->app_xUpTight != nullptr;
  // Exact comparison without the integrality tolerance: with a current bound of 2, a new bound of
  // 1.9999999 can pass as integral and is still refused here.
  if (lo < current_lo) {
    throw std::logic_error("New lower bound '" + fixed(lo) + "' of variable '" + variable +
                           "' is strictly lesser than current xLoBnd " + fixed(current_lo) + ".");
  }
  // The tight bounds can be narrower than the plain ones: with a current bound of 0 and a tight
  // one of 1, a new lower bound of 0 passes the test above and fails here.
  if (tight && lo < zc->app_xLoTight[i]) {
    throw std::logic_error("New lower bound '" + fixed(lo) + "' of variable '" + variable +
                           "' is strictly lesser than current xLoTight " + fixed(zc->app_xLoTight[i]) + ".");
  }
  if (up > current_up) {
    throw std::logic_error("New upper bound '" + fixed(up) + "' of variable '" + variable +
                           "' is strictly greater than current xUpBnd " + fixed(current_up) + ".");
  }
  if (tight && up > zc->app_xUpTight[i]) {
    throw std::logic_error("New upper bound '" + fixed(up) + "' of variable '" + variable +
                           "' is strictly greater than current xUpTight " + fixed(zc->app_xUpTight[i]) + ".");
  }
  // The checks above leave only equality for each of these comparisons. With tight bounds kept,
  // both pairs must match: current [0,5], tight [1,4] and new [1,4] still count as a change,
  // because the plain bounds move.
  const bool useless =
      lo <= current_lo && up >= current_up && (!tight || (lo <= zc->app_xLoTight[i] && up >= zc->app_xUpTight[i]));
  if (useless) {
    std::string message = "Useless branching decision on variable '" + variable + "'. Bnds '[" + fixed(current_lo) +
                          ", " + fixed(current_up);
    if (tight) message += "]'. Tight '[" + fixed(zc->app_xLoTight[i]) + ", " + fixed(zc->app_xUpTight[i]);
    throw std::logic_error(message + "]'. New bounds '[" + fixed(lo) + ", " + fixed(up) + "]'.");
  }
  const int index = static_cast<int>(i);
  if (ZV_set_var_lobnd(zc, index, lo) != 0) {
    throw std::runtime_error("Failed to apply variable branching decision (ZV_set_var_lobnd)");
  }
  if (ZV_set_var_upbnd(zc, index, up) != 0) {
    throw std::runtime_error("Failed to apply variable branching decision (ZV_set_var_upbnd)");
  }
}

// Leaves out value_ and the priority. Six significant digits are written, so a bound of 1234567
// reads 1.23457e+06.
std::string BranchingDecisionVariable::to_string() const {
  std::ostringstream text;
  text << "(" << variable_ << "," << lower_bound_ << "," << upper_bound_ << ")";
  return text.str();
}

}  // namespace zorvan
