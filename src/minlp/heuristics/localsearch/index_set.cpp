// Insertion and removal of the index set: both swap one entry of list with
// the entry at the border of the members, so they never allocate.
#include "minlp/heuristics/localsearch/index_set.h"

#include <numeric>

namespace zorvan {

IndexSet::IndexSet(std::int64_t n) : list(static_cast<std::size_t>(n)), positions(static_cast<std::size_t>(n)) {
  std::iota(list.begin(), list.end(), std::int64_t{0});
  std::iota(positions.begin(), positions.end(), std::int64_t{0});
}

int IndexSet::insert(std::int64_t i) {
  const std::int64_t p = positions[i];
  if (p < count) return 0;
  const std::int64_t moved = list[count];
  list[p] = moved;
  positions[moved] = p;
  list[count] = i;
  positions[i] = count;
  ++count;
  return 1;
}

void IndexSet::remove(std::int64_t i) {
  const std::int64_t p = positions[i];
  if (p >= count) return;
  const std::int64_t last = count - 1;
  const std::int64_t moved = list[last];
  list[p] = moved;
  positions[moved] = p;
  list[last] = i;
  positions[i] = last;
  --count;
}

}  // namespace zorvan
