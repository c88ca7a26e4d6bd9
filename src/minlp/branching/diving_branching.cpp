// Rule dispatch of the diving branching rules and the guide point of a
// dive's sub-context.
#include "minlp/branching/diving_branching.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/context.h"
#include "minlp/branching/diver.h"
#include "minlp/branching/guided_branching.h"
#include "minlp/nodes/node_nlpbb.h"

namespace zorvan {

namespace {

// The entry itself may be null too, which the caller handles like having no guide point.
const double *first_guide_point(const ZV_context *sub) {
  return sub->nGuidePoints > 0 && sub->guidePoints != nullptr ? sub->guidePoints[0] : nullptr;
}

}  // namespace

// Relies on the diving rules having consecutive values between these two constants.
bool is_diving_rule(std::int32_t rule) { return rule >= ZV_MIP_BRANCH_LESSFRAC && rule <= ZV_MIP_BRANCH_LINESEARCH; }

// Each diver is a temporary that lives only until guided_branching returns, so nothing returned
// may refer to it.
BranchingDecisions diving_branching(const NodeNLPBB &node, ZV_context *sub) {
  const std::int32_t rule = sub->options.mip_branchrule;
  const double *guide = first_guide_point(sub);
  if (rule == ZV_MIP_BRANCH_VECTORLENGTH) return guided_branching(node, sub, VectorlengthDiver(sub));
  if (rule == ZV_MIP_BRANCH_COEFFICIENT) return guided_branching(node, sub, CoefficientDiver(sub));
  if (rule == ZV_MIP_BRANCH_GUIDED && guide != nullptr) return guided_branching(node, sub, GuidedDiver(sub, guide));
  if (rule == ZV_MIP_BRANCH_LINESEARCH && guide != nullptr)
    return guided_branching(node, sub, LineSearchDiver(sub, guide));
  // With the node's own point as guide, x = 2.3 goes to 2 with score 0.3, so the least fractional
  // candidate ranks first.
  return guided_branching(node, sub, GuidedDiver(sub, sub->app_x));
}

void set_guide_point(ZV_context *sub, const double *point) {
  if (sub->guidePoints == nullptr) {
    void *block = nullptr;
    allocBytes(sub, &block, sizeof(double *));
    sub->guidePoints = static_cast<double **>(block);
  }
  // The release walks nGuidePoints entries, a null one included.
  sub->nGuidePoints = 1;
  const std::uint64_t n = static_cast<std::uint64_t>(sub->app_n);
  // A later call reuses this buffer and overwrites it, which requires that app_n has not grown
  // since it was allocated.
  if (sub->guidePoints[0] == nullptr) allocDoubles(sub, &sub->guidePoints[0], n);
  std::copy(point, point + n, sub->guidePoints[0]);
}

}  // namespace zorvan
