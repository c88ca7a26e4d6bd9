// The content order of the time stamps' cut sets: fewer entries first, then
// the smaller lower bound, then the smaller upper bound, then position by
// position the smaller variable index and, at equal index, the smaller value,
// last the smaller cut type. Doubles compare exactly (a NaN after every
// number); cuts equal in all of these are one element, and since the type
// counts, which cut a set keeps does not depend on the order of insertion.
#pragma once

#include <memory>
#include <set>

#include "minlp/nodes/cut.h"

namespace zorvan {

struct CutOrder {
  bool operator()(const std::shared_ptr<const Cut> &a, const std::shared_ptr<const Cut> &b) const;
};

using CutSet = std::set<std::shared_ptr<const Cut>, CutOrder>;

}  // namespace zorvan
