// Assembles a Hessian pattern entry by entry: the position of (i, j) is found
// or appended, upper triangle (row <= column).
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "problem.h"

namespace nlpbench {

class HessPattern {
 public:
  explicit HessPattern(Problem &p) : p_(p) {}
  int position(int i, int j) {
    if (i > j) std::swap(i, j);
    const int64_t key = static_cast<int64_t>(i) * p_.n + j;
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    const int pos = static_cast<int>(p_.hessRows.size());
    p_.hessRows.push_back(i);
    p_.hessCols.push_back(j);
    index_.emplace(key, pos);
    return pos;
  }

 private:
  Problem &p_;
  std::unordered_map<int64_t, int> index_;
};

}  // namespace nlpbench
