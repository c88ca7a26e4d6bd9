// Construction from index and value arrays, and the normalisation every
// constructor ends with: entries sorted by variable index, the norm, and the
// rejection of a repeated index.
#include "minlp/nodes/cut.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace zorvan {

// Builds a cut whose indices are strictly increasing, with each value at the same position as its
// index. The constructor checks the sizes first, because normalize reads both arrays through one
// set of positions, and then rejects an empty cut. normalize sorts, computes the norm and looks
// for duplicates, in that order. A failed check throws out of the constructor, so no half-valid
// cut comes into being.
Cut::Cut(CutType cut_type, const std::vector<std::int32_t> &variable_indices, const std::vector<double> &values,
         double lower_bound, double upper_bound)
    : cut_type(cut_type),
      lower_bound(lower_bound),
      upper_bound(upper_bound),
      variable_indices(variable_indices),
      values(values) {
  if (variable_indices.size() != values.size()) {
    throw std::invalid_argument("In Cut constructor, vector 'variable_indices' is of size " +
                                std::to_string(variable_indices.size()) + " and vector 'values' is of size " +
                                std::to_string(values.size()) + " while they should be of the same size.");
  }
  if (variable_indices.empty()) throw std::invalid_argument("Try to construct an empty cut.");
  normalize();
}

void Cut::normalize() {
  if (!std::is_sorted(variable_indices.begin(), variable_indices.end())) {
    std::vector<std::size_t> order(variable_indices.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting positions instead of the indices lets both arrays follow the same permutation.
    // Indices {7, 2, 5} with values {1, 4, 3} give the order {1, 2, 0}, hence {2, 5, 7} and {4, 3,
    // 1}.
    std::sort(order.begin(), order.end(),
              [this](std::size_t a, std::size_t b) { return variable_indices[a] < variable_indices[b]; });
    std::vector<std::int32_t> sorted_indices(order.size());
    std::vector<double> sorted_values(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      sorted_indices[k] = variable_indices[order[k]];
      sorted_values[k] = values[order[k]];
    }
    variable_indices.swap(sorted_indices);
    values.swap(sorted_values);
  }
  compute_norm();
  check_duplicates();
}

void Cut::compute_norm() {
  double sum = 0.0;
  for (double v : values) sum += v * v;
  // This is the Euclidean length of the coefficients, 5 for {3, 4}; it is 0 when all values are
  // zero, which the constructor accepts.
  norm = std::sqrt(sum);
}

void Cut::check_duplicates() const {
  // Comparing neighbours is enough only because the indices are sorted by now. The reported
  // position refers to the sorted array: {2, 5, 2} becomes {2, 2, 5} and fails at position 1.
  for (std::size_t p = 1; p < variable_indices.size(); ++p) {
    if (variable_indices[p] == variable_indices[p - 1]) {
      throw std::invalid_argument("zorvan::nlpbb::Cut::check_duplicates: duplicate index in cut; pos: " +
                                  std::to_string(p) + "; variable_id: " + std::to_string(variable_indices[p]) + ".");
    }
  }
}

}  // namespace zorvan
