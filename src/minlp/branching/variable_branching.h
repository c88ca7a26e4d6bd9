// The default branching rule: the most fractional integer variable of a
// solved node, binaries and in-bounds values first, branching priorities
// above all; ties go to the lower index.
#pragma once

#include <cstdint>

#include "minlp/branching/branching_decision.h"
#include "zorvan.h"

namespace zorvan {

// A strict order of branching candidates: true when j is preferred to k.
using CandidateOrder = bool (*)(ZV_context *zc, std::int32_t j, std::int32_t k);

// Not removed by the context's own presolve, integer or binary, within its
// bounds, and farther than mip_integer_tol from an integer.
bool is_branching_candidate(ZV_context *zc, std::int32_t j);
// Priority (when set and different), then in-bounds, then binary, then a
// strictly larger fractionality.
bool is_better_branching_candidate(ZV_context *zc, std::int32_t j, std::int32_t k);
// The two decisions on the best candidate under order; a logic error "No
// variable found to branch on in variable branching." without one.
BranchingDecisions variable_branching(ZV_context *zc, CandidateOrder order);
// Up child first (priority 0), down child second (priority 1) for a value
// inside [lb, ub]; a value outside moves the variable back inside.
BranchingDecisions make_variable_branching_decisions(std::int64_t j, double lb, double ub, double x);
// The same with lb, ub and x read from zc.
BranchingDecisions make_variable_branching_decisions(ZV_context *zc, std::int32_t j);

}  // namespace zorvan
