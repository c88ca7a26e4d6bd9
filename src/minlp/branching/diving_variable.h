// One ranked candidate of guided branching: a variable, the value the dive
// drives it to and its scores (1.0 for a nearly-integral candidate, else
// 0.0; then the diver's score), compared lexicographically.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvan {

struct DivingVariable {
  std::int64_t index = 0;
  double value = 0.0;
  std::vector<double> scores;

  bool operator<(const DivingVariable &other) const { return scores < other.scores; }
};

}  // namespace zorvan
