// The diving branching rules (mip_branchrule 4 to 8): each builds its diver
// for one call and hands it to guided branching. Rules 7 and 8 read the
// first guide point of the sub-context; without one they branch as rule 4.
#pragma once

#include <cstdint>

#include "minlp/branching/branching_decision.h"
#include "zorvan.h"

namespace zorvan {

class NodeNLPBB;

// mip_branchrule names a diving rule.
bool is_diving_rule(std::int32_t rule);

// The decisions of node solved in sub under sub's diving rule.
BranchingDecisions diving_branching(const NodeNLPBB &node, ZV_context *sub);

// The guide point the diving rules 7 and 8 read: a copy of point (app_n
// values) becomes the sub-context's only guide point.
void set_guide_point(ZV_context *sub, const double *point);

}  // namespace zorvan
