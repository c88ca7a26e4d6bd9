// How the cuts of a node's list fared in its solved sub-problem: the
// relaxation and carried/active counts of the cut statistics, and the
// removal of the cuts whose multiplier is not above kActiveMultiplier in
// magnitude. The list's cuts are the last constraints of the sub-problem.
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

constexpr double kActiveMultiplier = 0.01;

// The constraint index of cut k of a list of count cuts: m - count + k.
int cut_row(const ZV_context *solved, std::size_t count, std::size_t k) {
  const std::int64_t row = std::int64_t{solved->app_m} - static_cast<std::int64_t>(count) + static_cast<std::int64_t>(k);
  if (row < 0)
    throw std::logic_error("The node's " + std::to_string(count) + " cuts are not the last of " +
                           std::to_string(solved->app_m) + " constraints.");
  return static_cast<int>(row);
}

// Whether the multiplier of the cut's row is above kActiveMultiplier in
// magnitude; a NaN is not.
bool is_active(ZV_context *solved, int row) {
  double multiplier = 0.0;
  if (const int code = ZV_get_con_dual_value(solved, row, &multiplier))
    throw std::runtime_error("Failed in 'process' (ZV_get_con_dual_value); zorvan_return_code: '" +
                             std::to_string(code) + "'.'");
  return std::fabs(multiplier) > kActiveMultiplier;
}

}  // namespace

void NodeTask::record_cut_statistics(NodeTaskDynamicData &data, ZV_context *solved, const CutList &cuts) {
  const bool root = is_root();
  if (root) data.relaxations_at_root += 1;
  data.relaxations += 1;
  for (std::size_t k = 0; k < cuts.size(); ++k) {
    if (!cuts[k]) continue;
    CutStatistics &record = data.cut_statistics[static_cast<std::size_t>(cuts[k]->cut_type)];
    if (root) record.RootCarried += 1;
    record.TreeCarried += 1;
    if (!is_active(solved, cut_row(solved, cuts.size(), k))) continue;
    if (root) record.RootActive += 1;
    record.TreeActive += 1;
  }
}

void NodeTask::drop_inactive_cuts(ZV_context *solved, CutList &cuts) {
  const std::size_t count = cuts.size();
  for (std::size_t k = 0; k < count; ++k)
    if (cuts[k] && !is_active(solved, cut_row(solved, count, k))) cuts[k].reset();
  CutList kept;
  kept.reserve(count);
  for (auto &cut : cuts)
    if (cut) kept.push_back(std::move(cut));
  cuts = std::move(kept);
}

}  // namespace zorvan
