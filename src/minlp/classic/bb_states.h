// The states of the standard branch and bound's run, one function each, and
// the small steps several of them share. A state function sets the next
// state and returns kBBContinue, or returns the code BBrun hands back.
#pragma once

#include <cstdint>

#include "minlp/classic/bb_record.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solve_codes.h"

constexpr int32_t kBBContinue = INT32_MIN;  // not a code: the run goes on
constexpr int32_t kBBSkipCountersOn = 0;    // the separators' node skipping applies

// ---- States ----
int32_t BBstateFirst(MINLPbb *bb);
int32_t BBstopTests(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateSelect(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateBuildRelax(MINLPbb *bb);
int32_t BBstateSolveRelax(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateClassifyPoint(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateSolveFixed(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateHeuristics(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateBranch(MINLPbb *bb, const MINLPrunArgs &a);
int32_t BBstateCuts(MINLPbb *bb, const MINLPrunArgs &a);

// ---- Shared steps ----
// Solves the current node's subproblem into the run's arrays; bb->solve
// holds the measures and the code, which is also returned.
int32_t BBsolveNode(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a);
// Ends the run with code: state 10.
int32_t BBfinish(MINLPbb *bb, int32_t code);
// Ends the run after the context's results are written and the node's
// subproblem released; a node callback that asked to stop gives its code.
int32_t BBfinishWithStats(MINLPbb *bb, MINLPnode *node, int32_t code);
// Releases the node's subproblem unless all nodes reuse the root's; with
// evenShared also then. A node other than the root only drops the handles
// of the root's subproblem, which the root releases.
void BBreleaseSubproblem(MINLPbb *bb, MINLPnode *node, bool evenShared);
// Under mip_terminate 2, the node count of the first leaf.
void BBmarkFirstLeaf(MINLPbb *bb);
// The node's bound becomes the infinite one and is propagated (with a bound
// record when the root's bound changed); the node is closed infeasible.
void BBpruneInfeasible(MINLPbb *bb, MINLPnode *node);
// Stores the solved point in the node, sets its bound to obj and
// propagates it (with a bound record when the root's bound changed).
void BBstoreNodeResult(MINLPbb *bb, MINLPnode *node, const double x[], double obj);
// Every integer variable of x at the middle of its node range; a range
// with an end beyond bndrange keeps x's value clipped into the range (0
// when x's value is not finite).
void BBsetIntegersToMidpoints(const MINLPbb *bb, const MINLPnode *node, double x[]);
// Separation at the node into its own pool for its descendants, from the
// point and multipliers of its subproblem, with the node's counts updated.
void BBgenerateNodeCuts(MINLPbb *bb, MINLPnode *node, const double x[], const double lambda[], void *userParams);
// The incumbent objective, or the worst objective value without one.
double BBcutoff(const MINLPbb *bb);
// Timer slots of the context, when it has a timing block.
void BBtimerStart(const MINLPbb *bb, int slot);
void BBtimerAdd(const MINLPbb *bb, int slot);
// In debug mode, the node-subproblem slot and the solve's own slot are
// started before a node solve and, after one that returned rc <= 0, added.
void BBsolveTimersStart(const MINLPbb *bb, int slot);
void BBsolveTimersAdd(const MINLPbb *bb, int slot, int32_t rc);
inline bool BBdebug(const MINLPbb *bb) { return bb->nDebug == 1 && bb->fDebug != nullptr; }
