// GUB branching: splits the free members of the best equality GUB of a
// solved node into two sides, each child forbidding one side.
#pragma once

#include "minlp/branching/branching_decision.h"
#include "minlp/classic/gub_rows.h"
#include "zorvan.h"

namespace zorvan {

// Two decisions (forbid side A, then side B), or none when gub is null or
// no equality GUB has at least two fractional and four free members.
BranchingDecisions gub_branching(ZV_context *zc, const MINLPgub *gub);

}  // namespace zorvan
