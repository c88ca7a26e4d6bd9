/*
 * Checks a model by holding two views of the same data against each other: the terms stored in the
 * rows and the per-variable records derived from them. The terms are summed into a map keyed by
 * (row, variable), and the flags and counters are checked on the way. The records are then walked
 * in order and looked up in that map, and a final count finds pairs that have no record. The first
 * mismatch ends the check with a message naming the place.
 */
#include "model_invariants.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace lstest {

namespace {

using zorvan::ConstraintQuadStruct;
using zorvan::LocalSearchModel;

// One variable's coefficients in one row, summed over the row's terms.
struct Coefficients {
  double linear = 0.0;
  double square = 0.0;
  // Keyed by the other variable of the product.
  std::map<std::int64_t, double> cross;
};

// Absolute near 0 and relative for large values: around 1e6 a difference of about 2e-6 passes. NaN
// is close to nothing, so it fails the check.
bool close(double a, double b) { return std::fabs(a - b) <= 1e-12 * (1.0 + std::fabs(a) + std::fabs(b)); }

// The same partners with close sums; partners summing to 0 may be absent.
bool same_cross(const std::map<std::int64_t, double> &a, const std::map<std::int64_t, double> &b) {
  for (const auto &[k, c] : a) {
    auto it = b.find(k);
    if (!close(c, it == b.end() ? 0.0 : it->second)) return false;
  }
  // The first loop cannot see partners found only in b; these may remain only if their sum is
  // close to 0.
  for (const auto &[k, c] : b) {
    if (a.count(k) == 0 && !close(c, 0.0)) return false;
  }
  return true;
}

}  // namespace

testing::AssertionResult model_invariants_hold(const LocalSearchModel &model) {
  const auto n = static_cast<std::int64_t>(model.variables.size());
  // An entry exists as soon as a term names the pair, even if its coefficients cancel, so a record
  // is required then too.
  std::map<std::pair<std::int64_t, std::int64_t>, Coefficients> expected;  // (row, variable)
  std::int64_t linear_terms = 0;
  std::int64_t quadratic_terms = 0;
  for (std::size_t r = 0; r < model.constraints.size(); ++r) {
    const auto row = static_cast<std::int64_t>(r);
    bool has_product = false;
    for (const ConstraintQuadStruct &t : model.constraints[r].terms) {
      // A second index of -1 marks a linear term and is valid; a first index of -1 is not.
      if (t.first < 0 || t.first >= n || t.second < -1 || t.second >= n) {
        return testing::AssertionFailure() << "row " << r << " has a term with variables " << t.first << ", "
                                           << t.second;
      }
      if (t.second == -1) {
        ++linear_terms;
        expected[{row, t.first}].linear += t.coefficient;
        continue;
      }
      ++quadratic_terms;
      has_product = true;
      if (t.second == t.first) {
        expected[{row, t.first}].square += t.coefficient;
      } else {
        // A product belongs to both variables: 3xy gives x the partner y with 3, and y the partner
        // x with 3. A square has one owner and is added once.
        expected[{row, t.first}].cross[t.second] += t.coefficient;
        expected[{row, t.second}].cross[t.first] += t.coefficient;
      }
    }
    // The two flags must be opposites, so equality is the error. A row without terms has to be
    // flagged linear.
    if (model.constraints[r].linear == has_product) {
      return testing::AssertionFailure() << "row " << r << " is flagged linear " << model.constraints[r].linear;
    }
  }
  if (model.linearTermCount != linear_terms || model.quadraticTermCount != quadratic_terms) {
    return testing::AssertionFailure() << "term counts " << model.linearTermCount << " + "
                                       << model.quadraticTermCount << ", rows hold " << linear_terms << " + "
                                       << quadratic_terms;
  }
  std::size_t records = 0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t previous_row = -1;
    for (const zorvan::VariableRowCoefficients &record : model.variables[i].rows) {
      ++records;
      // Strictly ascending rows also exclude a second record for the same row. Starting from -1
      // lets row 0 pass.
      if (record.row <= previous_row) {
        return testing::AssertionFailure() << "variable " << i << ": record of row " << record.row << " after row "
                                           << previous_row;
      }
      previous_row = record.row;
      auto it = expected.find({record.row, i});
      if (it == expected.end()) {
        return testing::AssertionFailure() << "variable " << i << " has a record of row " << record.row
                                           << " without a term there";
      }
      // A record may list a partner more than once; only the sum per partner counts.
      std::map<std::int64_t, double> cross;
      for (const auto &[k, c] : record.cross) cross[k] += c;
      if (!close(record.linear, it->second.linear) || !close(record.square, it->second.square) ||
          !same_cross(cross, it->second.cross)) {
        return testing::AssertionFailure() << "variable " << i << ", row " << record.row << ": record (" << record.linear
                                           << ", " << record.square << ") differs from the terms ("
                                           << it->second.linear << ", " << it->second.square << ") or in partners";
      }
    }
  }
  // Each record matched a different pair above, so equal counts mean that no pair lacks its
  // record.
  if (records != expected.size()) {
    return testing::AssertionFailure() << records << " records for " << expected.size()
                                       << " (row, variable) pairs with terms";
  }
  return testing::AssertionSuccess();
}

}  // namespace lstest
