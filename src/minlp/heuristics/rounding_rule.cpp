// A rounding rule's producer code and procedure.
#include "minlp/heuristics/rounding_rule.h"

#include <stdexcept>
#include <string>

#include "minlp/heuristics/rounding_procedures.h"

namespace zorvan {

namespace {

// Gives each rule number its code and its procedure. Both public functions pass the number through
// checked_index first, so an integer cast to RoundingRule from outside 0 to 14 throws before the
// table is read or a procedure runs. The table is matched by position: its order must follow the
// enumerators' values, and raising the count without adding a code would leave a null entry at the
// end.
constexpr const char *kRuleCodes[kRoundingRuleCount] = {"TRV0", "TRV1", "TRVL", "TRVU", "DRDG",
                                                        "URDG", "FRDG", "CRDG", "LRDG", "PRDG",
                                                        "GRDG", "RRDG", "FCRD", "FRRD", "LFCR"};

int checked_index(RoundingRule rule) {
  const int index = static_cast<int>(rule);
  if (index < 0 || index >= kRoundingRuleCount)
    throw std::out_of_range("Unknown rounding rule '" + std::to_string(index) + "'.");
  return index;
}

}  // namespace

const char *rounding_rule_code(RoundingRule rule) { return kRuleCodes[checked_index(rule)]; }

std::vector<double> round_by_rule(ZV_context *zc, RoundingRule rule, const double *x, const double *root) {
  switch (static_cast<RoundingRule>(checked_index(rule))) {
    case RoundingRule::TRV0: return round_point_toward_zero(zc, x);
    case RoundingRule::TRV1: return round_point_toward_one(zc, x);
    case RoundingRule::TRVL: return lower_bound_point(zc, x);
    case RoundingRule::TRVU: return upper_bound_point(zc, x);
    case RoundingRule::DRDG: return round_point_down(zc, x);
    case RoundingRule::URDG: return round_point_up(zc, x);
    case RoundingRule::FRDG: return round_point(zc, x);
    case RoundingRule::CRDG: return round_point_by_constraints(zc, x);
    case RoundingRule::LRDG: return root != nullptr ? round_point_toward_root(zc, x, root) : std::vector<double>{};
    case RoundingRule::PRDG:
    case RoundingRule::GRDG: return {};
    case RoundingRule::RRDG: return round_point_by_parity(zc, x);
    case RoundingRule::FCRD: return round_point_near_then_constraints(zc, x);
    case RoundingRule::FRRD: return round_point_near_then_parity(zc, x);
    case RoundingRule::LFCR:
      return root != nullptr ? round_point_root_near_constraints(zc, x, root) : std::vector<double>{};
  }
  // checked_index admits only 0 to 14 and each of these has a case that returns, so control does
  // not get here. A rule added to the enumeration and the count but not to the switch would end
  // here and look like a rule without a point.
  return {};
}

}  // namespace zorvan
