// A cut at a point (violation, efficacy), against another cut (parallelism)
// and in print.
#include <ostream>

#include "minlp/nodes/cut.h"

namespace zorvan {

// The point x must reach the largest stored index. For 2 <= x0 + x1 <= 5 at the point (4, 3) the
// activity is 7 and the violation 2; efficacy divides that by the square root of 2, about 1.41.
double Cut::violation(const double *x) const {
  double activity = 0.0;
  for (std::size_t k = 0; k < values.size(); ++k) activity += values[k] * x[variable_indices[k]];
  if (activity > upper_bound) return activity - upper_bound;
  if (lower_bound > activity) return lower_bound - activity;
  return 0.0;
}

double Cut::efficacy(const double *x) const {
  if (norm == 0.0) return 0.0;
  return violation(x) / norm;
}

double Cut::parallelism(const Cut &other) const {
  const std::vector<std::int32_t> &a = variable_indices;
  const std::vector<std::int32_t> &b = other.variable_indices;
  if (a.empty() || b.empty() || norm == 0.0 || other.norm == 0.0) return 0.0;
  // Disjoint index ranges, such as 1, 3 against 5, 8, share no variable, so the product is 0
  // without a merge.
  if (a.back() < b.front() || b.back() < a.front()) return 0.0;
  double dot = 0.0;
  std::size_t i = 0, j = 0;
  // Both index lists are sorted, so advancing the smaller index meets every shared variable in one
  // linear walk.
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) {
      dot += values[i++] * other.values[j++];
    } else if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  // Dividing twice avoids forming the product of the norms, which could overflow.
  return dot / norm / other.norm;
}

std::ostream &operator<<(std::ostream &out, const Cut &cut) {
  out << "Type: " << cut_type_to_string(cut.cut_type) << std::endl;
  out << "Lower bound " << cut.lower_bound << " Upper bound " << cut.upper_bound << std::endl;
  out << "Indices:";
  for (std::int32_t index : cut.variable_indices) out << " " << index;
  out << std::endl;
  out << "Values:";
  for (double value : cut.values) out << " " << value;
  out << std::endl;
  return out;
}

}  // namespace zorvan
