// The rounding procedures by rule number; each rule's name is the four-letter
// producer code of the solutions node rounding finds with it.
#pragma once

#include <vector>

#include "zorvan.h"

namespace zorvan {

enum class RoundingRule : int {
  TRV0 = 0,  // round_point_toward_zero
  TRV1 = 1,  // round_point_toward_one
  TRVL = 2,  // lower_bound_point
  TRVU = 3,  // upper_bound_point
  DRDG = 4,  // round_point_down
  URDG = 5,  // round_point_up
  FRDG = 6,  // round_point
  CRDG = 7,  // round_point_by_constraints
  LRDG = 8,  // round_point_toward_root
  PRDG = 9,  // no point
  GRDG = 10,  // no point
  RRDG = 11,  // round_point_by_parity
  FCRD = 12,  // round_point_near_then_constraints
  FRRD = 13,  // round_point_near_then_parity
  LFCR = 14,  // round_point_root_near_constraints
};

constexpr int kRoundingRuleCount = 15;

// The rule's name, "TRV0" to "LFCR"; an out-of-range error for a value
// outside the enumeration.
const char *rounding_rule_code(RoundingRule rule);
// The rule's procedure at x (root: the root node's point, or null); empty
// for PRDG and GRDG, for LRDG and LFCR without a root point, and when a
// constraint-directed evaluation fails.
std::vector<double> round_by_rule(ZV_context *zc, RoundingRule rule, const double *x, const double *root);

}  // namespace zorvan
