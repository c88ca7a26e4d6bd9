// Guided branching: candidates in one pass over the variables, ranked by
// (nearly integral, diver score); then a fixing child of k candidates, three
// children on the best candidate, or no child once the depth count has run
// out (the dive ends at this node).
#include "minlp/branching/guided_branching.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/branching/branching_decision_variables.h"
#include "minlp/branching/diving_variable.h"
#include "minlp/driver/integrality.h"
#include "minlp/driver/number_format.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_nlpbb.h"

namespace zorvan {

namespace {

// As the first score entry, this rank puts fractional candidates ahead of nearly integral ones,
// whatever the diver's score.
constexpr double kFractionalRank = 0.0;
constexpr double kNearlyIntegralRank = 1.0;
constexpr double kFixingPriority = 0.0;
constexpr double kNearSidePriority = 1.0;
constexpr double kFarSidePriority = 2.0;
constexpr double kHalf = 0.5;

// Also covers the value a diver returns, so a result outside the bounds stops here before it
// becomes a decision.
void check_in_bounds(double v, std::int64_t j, double lb, double ub) {
  const std::string head =
      "Branching value '" + format_fixed(v) + "' for variable '" + std::to_string(j) + "' is strictly ";
  if (v < lb) throw std::logic_error(head + "lesser than its lower bound '" + format_fixed(lb) + "'.");
  if (v > ub) throw std::logic_error(head + "greater than its upper bound '" + format_fixed(ub) + "'.");
}

// unfixed includes continuous variables, while fractional and nearly together make up the length
// of list after the pass.
struct Candidates {
  std::vector<DivingVariable> list;
  std::int64_t unfixed = 0;     // U: every unfixed variable
  std::int64_t fractional = 0;  // N0
  std::int64_t nearly = 0;      // N1
};

// Bounds take precedence: if the floor or ceil of x lies outside them, the bound itself is the
// value and the diver is not asked.
double branching_value(ZV_context *sub, std::int32_t j, bool nearly, const AbstractDiver &diver) {
  const double x = sub->app_x[j], lb = sub->app_xLoBnds[j], ub = sub->app_xUpBnds[j];
  if (lb > std::floor(x)) return lb;
  if (std::ceil(x) > ub) return ub;
  // A nearly integral x is driven to the farther integer: 2.995 goes to 2 and 2.004 goes to 3.
  if (nearly) return round_to_nearest(x) == std::floor(x) ? std::ceil(x) : std::floor(x);
  return diver.branching_value(j);
}

Candidates collect_candidates(ZV_context *sub, const AbstractDiver &diver) {
  Candidates c;
  const double tolerance = sub->options.mip_integer_tol;
  for (std::int32_t j = 0; j < sub->app_n; ++j) {
    if (is_variable_fixed(sub, j)) continue;
    c.unfixed += 1;
    // Tested after the count above, so that unfixed covers continuous variables as well. Without
    // type data there are no candidates.
    if (sub->app_xType == nullptr || !is_integer_type(sub->app_xType[j])) continue;
    const double d = distance_to_integer(sub->app_x[j]);
    // Values within the tolerance are already integral and need no branching.
    if (d <= tolerance) continue;
    const bool nearly = d <= kNearlyIntegralDistance;
    (nearly ? c.nearly : c.fractional) += 1;
    const double v = branching_value(sub, j, nearly, diver);
    check_in_bounds(v, j, sub->app_xLoBnds[j], sub->app_xUpBnds[j]);
    c.list.push_back({j, v, {nearly ? kNearlyIntegralRank : kFractionalRank, diver.score(j, v)}});
  }
  return c;
}

std::int64_t count_unfixed(ZV_context *zc) {
  std::int64_t count = 0;
  for (std::int32_t j = 0; j < zc->app_n; ++j) count += is_variable_fixed(zc, j) ? 0 : 1;
  return count;
}

// The reference points into the node's own chain of fathers and is valid only while that chain
// lives.
const NodeNLPBB &root_of(const NodeNLPBB &node) {
  const NodeNLPBB *at = &node;
  while (at->father != nullptr) at = static_cast<const NodeNLPBB *>(at->father.get());
  return *at;
}

// The depth count R after depth + 1 steps from the root's unfixed
// variables (the node's own without a stored root); false when it ran out.
bool remaining_free(const NodeNLPBB &node, std::int64_t unfixed, std::int64_t &r) {
  const NodeNLPBB &root = root_of(node);
  r = root.stored_context != nullptr ? count_unfixed(root.stored_context) : unfixed;
  for (std::int64_t step = 0; step <= node.depth; ++step) {
    // Halves down to 0, then counts down by one. From 64 the steps give 32, 16, 8, 4, 2, 1, 0, -1
    // and so on; the 40th step reaches -33, so the dive ends at depth 39.
    r = r > 0 ? r / 2 : r - 1;
    if (r < kGuidedDepthFloor) return false;
  }
  return true;
}

// Takes the first k entries, so the list must be ranked already. Equal lower and upper bounds fix
// each variable at its branching value.
BranchingDecisions fix_candidates(const Candidates &c, std::int64_t k, ZV_context *sub) {
  std::vector<BranchingDecisionVariable> fixes;
  for (std::int64_t i = 0; i < k && i < static_cast<std::int64_t>(c.list.size()); ++i) {
    const DivingVariable &d = c.list[static_cast<std::size_t>(i)];
    fixes.emplace_back(d.index, sub->app_x[d.index], d.value, d.value, kFixingPriority);
  }
  BranchingDecisions decisions;
  decisions.push_back(std::make_unique<BranchingDecisionVariables>(std::move(fixes), kFixingPriority));
  return decisions;
}

// The children split the integers in the bounds without overlap: x = 2.4, v = 2 and bounds [0,5]
// give [0,1] with priority 1, [3,5] with priority 2, and [2,2] with priority 0. A side that would
// be empty is left out. At a fraction of exactly 0.5 both sides get the near priority.
BranchingDecisions three_ways(const DivingVariable &d, ZV_context *sub) {
  const std::int64_t j = d.index;
  const double x = sub->app_x[j], lb = sub->app_xLoBnds[j], ub = sub->app_xUpBnds[j], v = d.value;
  BranchingDecisions decisions;
  if (v - 1.0 >= lb) {
    const double priority = x - std::floor(x) <= kHalf ? kNearSidePriority : kFarSidePriority;
    decisions.push_back(std::make_unique<BranchingDecisionVariable>(j, x, lb, v - 1.0, priority));
  }
  if (v + 1.0 <= ub) {
    const double priority = std::ceil(x) - x <= kHalf ? kNearSidePriority : kFarSidePriority;
    decisions.push_back(std::make_unique<BranchingDecisionVariable>(j, x, v + 1.0, ub, priority));
  }
  decisions.push_back(std::make_unique<BranchingDecisionVariable>(j, x, v, v, kFixingPriority));
  return decisions;
}

}  // namespace

BranchingDecisions guided_branching(const NodeNLPBB &node, ZV_context *sub, const AbstractDiver &diver) {
  Candidates c = collect_candidates(sub, diver);
  if (c.list.empty()) throw std::logic_error("No variable found to branch on in guided branching.");
  // Equal scores keep index order, so the ranking never depends on the sort.
  std::stable_sort(c.list.begin(), c.list.end());
  std::int64_t k = 1;
  // Below the limit the depth count is not consulted, so small nodes do not end the dive here.
  if (c.unfixed >= kGuidedSingleVariableLimit) {
    std::int64_t r = 0;
    if (!remaining_free(node, c.unfixed, r)) return {};
    // Aims to leave r variables free: 200 unfixed at the root and 190 here at depth 0 give r = 100
    // and k = 90. A negative r counts as 0.
    k = c.unfixed - std::max<std::int64_t>(r, 0);
    // The cap keeps nearly integral candidates out while a fractional one remains; with 12
    // fractional ones, k falls from 90 to 12.
    k = std::min(k, c.fractional > 0 ? c.fractional : c.nearly);
  }
  // A large node whose cap is 1 also branches three ways.
  if (k != 1) return fix_candidates(c, k, sub);
  return three_ways(c.list.front(), sub);
}

}  // namespace zorvan
