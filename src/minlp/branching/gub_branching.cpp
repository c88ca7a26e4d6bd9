// Choice and split of a GUB: among the equality GUBs in decreasing size, the
// one with the highest priority of its free fractional members, then the
// most free, then the most fractional members; its free members go to two
// balanced sides, the first two fractional ones apart. No qualifying GUB
// gives no decision.
#include "minlp/branching/gub_branching.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_gub.h"
#include "minlp/nodes/node_helpers.h"

namespace zorvan {

namespace {

constexpr double kFreeWidth = 0.5;  // tight bounds at least this far apart: a free member
constexpr int kMinimumFractional = 2;
constexpr int kMinimumFree = 4;
constexpr double kSidePriority = 0.0;

struct GubCounts {
  int gub = -1;
  int free = 0;        // F
  int fractional = 0;  // R
  int priority = 0;    // P
};

bool is_free(ZV_context *zc, int v) { return zc->app_xUpTight[v] - zc->app_xLoTight[v] >= kFreeWidth; }

bool is_fractional(ZV_context *zc, int v) { return fractionality(zc, v) > zc->options.mip_integer_tol; }

GubCounts count_members(ZV_context *zc, const MINLPgub *gub, int k, bool priorities) {
  GubCounts c;
  c.gub = k;
  int position = -1;
  for (int v = GUBnextVar(gub, k, &position); v >= 0; v = GUBnextVar(gub, k, &position)) {
    if (!is_free(zc, v)) continue;
    c.free += 1;
    if (!is_fractional(zc, v)) continue;
    c.fractional += 1;
    if (priorities) c.priority = std::max(c.priority, zc->app_xPriorities[v]);
  }
  return c;
}

bool replaces(const GubCounts &candidate, const GubCounts &best) {
  if (candidate.priority != best.priority) return candidate.priority > best.priority;
  if (candidate.free != best.free) return candidate.free > best.free;
  return candidate.fractional > best.fractional;
}

}  // namespace

BranchingDecisions gub_branching(ZV_context *zc, const MINLPgub *gub) {
  BranchingDecisions decisions;
  if (gub == nullptr || zc->app_xLoTight == nullptr || zc->app_xUpTight == nullptr) return decisions;
  const bool priorities = zc->mipPrioritiesSet > 0 && zc->app_xPriorities != nullptr;
  GubCounts best;
  int order = -1;
  for (int k = GUBnextInOrder(gub, &order); k >= 0; k = GUBnextInOrder(gub, &order)) {
    if (GUBisEquality(gub, k) == 0) continue;
    const GubCounts c = count_members(zc, gub, k, priorities);
    if (c.fractional < kMinimumFractional || c.free < kMinimumFree) continue;
    if (best.gub < 0 || replaces(c, best)) best = c;
  }
  if (best.gub < 0) return decisions;
  std::vector<std::int64_t> a, b;
  int fractional_seen = 0;
  int position = -1;
  for (int v = GUBnextVar(gub, best.gub, &position); v >= 0; v = GUBnextVar(gub, best.gub, &position)) {
    if (!is_free(zc, v)) continue;
    const bool first_two_fractional = is_fractional(zc, v) && fractional_seen < kMinimumFractional;
    if (first_two_fractional) {
      (fractional_seen++ == 0 ? a : b).push_back(v);
    } else {
      (b.size() < a.size() ? b : a).push_back(v);
    }
  }
  decisions.push_back(std::make_unique<BranchingDecisionGub>(std::move(a), kSidePriority));
  decisions.push_back(std::make_unique<BranchingDecisionGub>(std::move(b), kSidePriority));
  return decisions;
}

}  // namespace zorvan
