#include "minlp/branching/branching_decision_gub.h"

#include <climits>
#include <stdexcept>
#include <utility>

namespace zorvan {

BranchingDecisionGub::BranchingDecisionGub(std::vector<std::int64_t> variables, double priority)
    : AbstractBranchingDecision(priority), variables_(std::move(variables)) {}

// No checks of its own: the setter refuses a bad index. An index beyond the
// 32-bit range is refused the same way without reaching the setter.
void BranchingDecisionGub::apply(ZV_context *zc) const {
  for (std::int64_t v : variables_) {
    if (v < INT_MIN || v > INT_MAX || ZV_set_var_upbnd(zc, static_cast<int>(v), 0.0) != 0) {
      throw std::runtime_error("Failed to apply GUB branching decision (ZV_set_var_upbnd)");
    }
  }
}

std::string BranchingDecisionGub::to_string() const { return "()"; }

}  // namespace zorvan
