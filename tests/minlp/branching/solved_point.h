// A small context standing for a solved node: variables with types and
// bounds, updated, at a given point.
#pragma once

#include <vector>

#include "zorvan.h"

namespace branchingtest {

struct Variable {
  int type;
  double lo, up, x;
};

// The variables with their types and bounds, updated, at their points (the
// bounds set again as a node's bounds).
void build(ZV_context *zc, const std::vector<Variable> &vars);

}  // namespace branchingtest
