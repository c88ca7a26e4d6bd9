// Most-fractional variable branching: scans the integer variables of a
// solved node in index order under a strict candidate order and returns the
// two child decisions of the best one; no candidate is a logic error.
#include "minlp/branching/variable_branching.h"

#include <cmath>
#include <memory>
#include <stdexcept>

#include "context/context.h"
#include "minlp/branching/branching_decision_variable.h"
#include "minlp/driver/variable_type.h"
#include "minlp/nodes/node_helpers.h"

namespace zorvan {

namespace {

constexpr double kFirstChildPriority = 0.0;
constexpr double kSecondChildPriority = 1.0;

// Both ends count as inside and no tolerance is applied, so a value that passes its bound by a
// rounding error is outside.
bool in_bounds(ZV_context *zc, std::int32_t j) {
  const double x = zc->app_x[j];
  return zc->app_xLoBnds[j] <= x && x <= zc->app_xUpBnds[j];
}

bool is_binary(ZV_context *zc, std::int32_t j) { return zc->app_xType[j] == ZVL_VARTYPE_BINARY; }

bool has_priorities(ZV_context *zc) { return zc->mipPrioritiesSet > 0 && zc->app_xPriorities != nullptr; }

void push_decision(BranchingDecisions &list, std::int64_t j, double x, double lo, double up, double priority) {
  list.push_back(std::make_unique<BranchingDecisionVariable>(j, x, lo, up, priority));
}

}  // namespace

bool is_branching_candidate(ZV_context *zc, std::int32_t j) {
  if (zc->presolveWarmStart == 1 && zc->app_xPresolveRemoved != nullptr && zc->app_xPresolveRemoved[j] != 0)
    return false;
  if (zc->app_xType == nullptr || !is_integer_type(zc->app_xType[j])) return false;
  return in_bounds(zc, j) && fractionality(zc, j) > zc->options.mip_integer_tol;
}

bool is_better_branching_candidate(ZV_context *zc, std::int32_t j, std::int32_t k) {
  if (has_priorities(zc) && zc->app_xPriorities[j] != zc->app_xPriorities[k])
    return zc->app_xPriorities[j] > zc->app_xPriorities[k];
  // variable_branching compares only variables that already passed in_bounds, so this step can
  // decide only for other callers.
  const bool j_in = in_bounds(zc, j), k_in = in_bounds(zc, k);
  if (j_in != k_in) return j_in;
  const bool j_binary = is_binary(zc, j), k_binary = is_binary(zc, k);
  if (j_binary != k_binary) return j_binary;
  return fractionality(zc, j) > fractionality(zc, k);
}

BranchingDecisions variable_branching(ZV_context *zc, CandidateOrder order) {
  std::int32_t best = -1;
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (!is_branching_candidate(zc, j)) continue;
    // Testing best < 0 first keeps -1 from reaching order as an index. As order is strict, ties
    // keep the earlier variable: fractionalities 0.3, 0.5, 0.5 at indices 0 to 2, all else equal,
    // give 1.
    if (best < 0 || order(zc, j, best)) best = j;
  }
  if (best < 0) throw std::logic_error("No variable found to branch on in variable branching.");
  return make_variable_branching_decisions(zc, best);
}

BranchingDecisions make_variable_branching_decisions(std::int64_t j, double lb, double ub, double x) {
  BranchingDecisions list;
  // The nearest bound becomes a child of its own and the other child takes the rest, so no integer
  // of the range is lost: x = -0.5 in [0, 3] gives [0, 0] and [1, 3].
  if (x < lb) {
    push_decision(list, j, x, lb, lb, kFirstChildPriority);
    push_decision(list, j, x, lb + 1.0, ub, kSecondChildPriority);
  } else if (x > ub) {
    // The child at the bound comes last in the list here, but its priority still marks it as
    // first: x = 3.5 in [0, 3] gives [0, 2] with 1.0, then [3, 3] with 0.0.
    push_decision(list, j, x, lb, ub - 1.0, kSecondChildPriority);
    push_decision(list, j, x, ub, ub, kFirstChildPriority);
  } else {
    // x = 2.4 in [0, 5] gives [3, 5] and [0, 2], which cuts off x itself; an integral x would lie
    // in both children.
    push_decision(list, j, x, std::ceil(x), ub, kFirstChildPriority);
    push_decision(list, j, x, lb, std::floor(x), kSecondChildPriority);
  }
  return list;
}

BranchingDecisions make_variable_branching_decisions(ZV_context *zc, std::int32_t j) {
  return make_variable_branching_decisions(j, zc->app_xLoBnds[j], zc->app_xUpBnds[j], zc->app_x[j]);
}

}  // namespace zorvan
