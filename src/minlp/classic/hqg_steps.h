// The steps of HQGrun, one group of states each, over the arguments of one
// call. A step returns the code HQGrun returns, or nothing to go on with the
// record's new state.
#pragma once

#include <cstdint>
#include <optional>

#include "minlp/classic/hqg_method.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solve_codes.h"

// The arguments of one HQGrun call with the record.
struct HqgCall : MINLPrunArgs {
  MINLPhqg *hqg;
};

using HqgStep = std::optional<int32_t>;

// What a node solve yields besides x, lambda, obj and c.
struct HqgSolveResult {
  int32_t rc = 0;
  int32_t iters = 0;
  double absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
  float time = 0.0f;
};

// Timer slots of the node solves (debug mode).
constexpr int kHqgAllSubproblemsSlot = 24;
constexpr int kHqgFixedSlot = 27;
constexpr int kHqgMasterSlot = 28;
constexpr int kHqgFeasibilitySlot = 29;
constexpr int kHqgRoundingSlot = 31;

HqgStep hqgStart(HqgCall &call);             // states 0 to 2
HqgStep hqgStopTests(HqgCall &call);         // gap and time, at each pass
HqgStep hqgSelect(HqgCall &call);            // state 3
HqgStep hqgBuildMaster(HqgCall &call);       // state 4
HqgStep hqgSolveMaster(HqgCall &call);       // state 5
HqgStep hqgBuildFixed(HqgCall &call);        // state 6
HqgStep hqgSolveFixed(HqgCall &call);        // states 7 to 9
HqgStep hqgSolveFeasibility(HqgCall &call);  // states 10 to 12
HqgStep hqgRound(HqgCall &call);             // state 14
HqgStep hqgBranch(HqgCall &call);            // state 15

// ---- Shared pieces ----

// State 17 and the code.
HqgStep hqgEnd(MINLPhqg *hqg, int32_t code);
// The objective and constraint values, then the first derivatives, at x;
// each names the state it runs in. On failure: the state's line, state 17
// and the code to return.
HqgStep hqgEvaluateFC(HqgCall &call, int32_t state);
HqgStep hqgEvaluateGA(HqgCall &call, int32_t state);
// A node subproblem is built: starts the debug timers of its solve (slot 24
// and slot) and goes on in the solve's state.
HqgStep hqgBuilt(MINLPhqg *hqg, int slot, int32_t solveState);
// Solves the current node's subproblem into the call's arrays, accounts for
// it and, in debug mode with rc <= 0, adds the time to slot 24 and slot.
HqgSolveResult hqgSolveNode(HqgCall &call, int slot);
// A node solve that failed otherwise: status 1, its line, the debug line
// "<which>. NODEsolveRelaxation returned rc=..." and state 15.
HqgStep hqgBranchAfterFailure(MINLPhqg *hqg, int32_t which, int32_t rc, double obj);
// The debug file in debug mode, else none.
FILE *hqgDebugFile(const MINLPhqg *hqg);
