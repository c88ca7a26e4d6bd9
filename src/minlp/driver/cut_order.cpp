/*
 * Orders cuts by content through a three-way comparison that CutOrder reduces to "less than", as
 * std::set requires.
 */
#include "minlp/driver/cut_order.h"

#include <cstddef>

#include "minlp/driver/total_order.h"

namespace zorvan {

namespace {

int compare_cuts(const Cut &a, const Cut &b) {
  // Past this test both index lists have equal length, so the loop below can use one position for
  // both.
  if (a.variable_indices.size() != b.variable_indices.size())
    return a.variable_indices.size() < b.variable_indices.size() ? -1 : 1;
  if (const int order = total_compare(a.lower_bound, b.lower_bound)) return order;
  if (const int order = total_compare(a.upper_bound, b.upper_bound)) return order;
  for (std::size_t k = 0; k < a.variable_indices.size(); ++k) {
    if (a.variable_indices[k] != b.variable_indices[k]) return a.variable_indices[k] < b.variable_indices[k] ? -1 : 1;
    if (const int order = total_compare(a.values[k], b.values[k])) return order;
  }
  // Compared last, so cuts differing only in type remain separate elements.
  if (a.cut_type != b.cut_type) return a.cut_type < b.cut_type ? -1 : 1;
  return 0;
}

}  // namespace

bool CutOrder::operator()(const std::shared_ptr<const Cut> &a, const std::shared_ptr<const Cut> &b) const {
  return compare_cuts(*a, *b) < 0;
}

}  // namespace zorvan
