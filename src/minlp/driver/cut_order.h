// The content order of the time stamps' cut sets: fewer entries first, then
// the smaller lower bound, then the smaller upper bound, then position by
// position the smaller variable index and, at equal index, the smaller value.
// Doubles compare exactly; cuts equal in all of these are one element.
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
