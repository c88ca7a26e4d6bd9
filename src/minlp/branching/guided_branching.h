// Guided branching, the branching step of a dive: ranks the fractional
// integer variables of a solved node by a diver, fixes many at once while
// much of the problem is free, branches three ways on one variable when few
// are left, and returns no decision once the dive is deep enough.
#pragma once

#include <cstdint>

#include "minlp/branching/branching_decision.h"
#include "minlp/branching/diver.h"
#include "zorvan.h"

namespace zorvan {

class NodeNLPBB;

// Fewer unfixed variables than this: one variable, three ways.
constexpr std::int64_t kGuidedSingleVariableLimit = 64;
// The dive ends when the remaining-depth count drops below this.
constexpr std::int64_t kGuidedDepthFloor = -32;
// A candidate this close to an integer counts as nearly integral.
constexpr double kNearlyIntegralDistance = 0.01;

// The decisions of node (solved in sub) in child order: none at the end of
// the dive, one that fixes k candidates, or up to three on one variable
// (down, up, fixed). Logic errors for a branching value outside the bounds
// and for a node without candidates.
BranchingDecisions guided_branching(const NodeNLPBB &node, ZV_context *sub, const AbstractDiver &diver);

}  // namespace zorvan
