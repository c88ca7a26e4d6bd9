// Lookup and update of the index map. A value is the default only when every
// component compares equal to the default's, so a NaN component is never
// taken for it. Instantiated for the value types of the local search.
#include "minlp/heuristics/localsearch/index_map.h"

#include <utility>

#include "minlp/heuristics/localsearch/local_search_moves.h"

namespace zorvan {

namespace {

bool same_value(std::int64_t a, std::int64_t b) { return a == b; }

bool same_value(const std::pair<std::int64_t, std::int64_t> &a, const std::pair<std::int64_t, std::int64_t> &b) {
  return a.first == b.first && a.second == b.second;
}

bool same_value(const CoupledVariableCoeff &a, const CoupledVariableCoeff &b) {
  return a.linear == b.linear && a.square == b.square && a.coupling == b.coupling;
}

}  // namespace

template <typename V>
IndexMap<V>::IndexMap(std::int64_t n, V default_value)
    : entries(static_cast<std::size_t>(n)), positions(static_cast<std::size_t>(n)), default_value(default_value) {
  for (std::int64_t i = 0; i < n; ++i) {
    entries[i] = Entry{i, default_value};
    positions[i] = i;
  }
}

template <typename V>
const V &IndexMap<V>::get(std::int64_t k) const {
  const std::int64_t p = positions[k];
  return p < size ? entries[p].value : default_value;
}

template <typename V>
void IndexMap<V>::set(std::int64_t k, const V &v) {
  const std::int64_t p = positions[k];
  const bool present = p < size;
  if (!same_value(v, default_value)) {
    if (present) {
      entries[p].value = v;
      return;
    }
    // The first absent entry makes room at the end of the present part.
    entries[p] = entries[size];
    positions[entries[p].key] = p;
    entries[size] = Entry{k, v};
    positions[k] = size;
    ++size;
    return;
  }
  if (!present) return;
  const std::int64_t last = size - 1;
  entries[p] = entries[last];
  positions[entries[p].key] = p;
  entries[last] = Entry{k, default_value};
  positions[k] = last;
  --size;
}

template class IndexMap<std::int64_t>;
template class IndexMap<std::pair<std::int64_t, std::int64_t>>;
template class IndexMap<CoupledVariableCoeff>;

}  // namespace zorvan
