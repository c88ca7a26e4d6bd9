// A map from the indices 0..n-1 to values with a default, with constant-time
// lookup, update and emptying: entries holds every key with a value, the
// first size of them the present keys; positions the place of every key.
// A present key never holds the default (every component compares equal,
// so a NaN component is never the default).
#pragma once

#include <cstdint>
#include <vector>

namespace zorvan {

template <typename V>
class IndexMap {
 public:
  struct Entry {
    std::int64_t key;
    V value;
  };

  // Empty; entries[i] = (i, default_value), positions the identity.
  IndexMap(std::int64_t n, V default_value);

  // The value of k, or the default when k is absent.
  const V &get(std::int64_t k) const;
  // Stores v; storing the default removes k.
  void set(std::int64_t k, const V &v);
  bool contains(std::int64_t k) const { return positions[k] < size; }
  void clear() { size = 0; }

  const Entry *begin() const { return entries.data(); }
  const Entry *end() const { return entries.data() + size; }

  std::vector<Entry> entries;
  std::vector<std::int64_t> positions;
  std::int64_t size = 0;
  V default_value;
};

}  // namespace zorvan
