// The parameter sets of the root's local searches: from the lower bounds,
// from the upper bounds and from two random starts.
#include "minlp/heuristics/localsearch/local_search_parameters.h"

namespace zorvan {

namespace {

struct RootSet {
  const char *name;
  std::int32_t startMode;
  std::int32_t randomStartSeed;
};

constexpr RootSet kRootSets[] = {{"lb", kLowerBoundStart, 53},
                                {"ub", kUpperBoundStart, 53},
                                {"random1", kRandomStart, 0},
                                {"random2", kRandomStart, 53}};

}  // namespace

std::vector<LocalSearchParameters> make_local_search_parameters(ZV_context * /*zc*/) {
  std::vector<LocalSearchParameters> sets;
  for (const RootSet &root : kRootSets) {
    LocalSearchParameters set;
    set.name = root.name;
    set.startMode = root.startMode;
    set.randomStartSeed = root.randomStartSeed;
    sets.push_back(set);
  }
  return sets;
}

}  // namespace zorvan
