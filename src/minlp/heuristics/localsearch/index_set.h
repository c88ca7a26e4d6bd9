// A set over the indices 0..n-1 with constant-time insertion, removal,
// membership and emptying and no allocation after construction: list holds a
// permutation of 0..n-1 whose first count entries are the members, positions
// the place of every index in list.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvan {

class IndexSet {
 public:
  // Empty; list and positions the identity.
  explicit IndexSet(std::int64_t n);

  // 1 when i was added, 0 when it was already a member.
  int insert(std::int64_t i);
  // The last member takes i's place; nothing when i is no member.
  void remove(std::int64_t i);
  bool contains(std::int64_t i) const { return positions[i] < count; }
  void clear() { count = 0; }

  const std::int64_t *begin() const { return list.data(); }
  const std::int64_t *end() const { return list.data() + count; }

  std::vector<std::int64_t> list;
  std::vector<std::int64_t> positions;
  std::int64_t count = 0;
};

}  // namespace zorvan
