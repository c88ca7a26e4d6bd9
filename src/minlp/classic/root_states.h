// The states of MINLPrun after the derived rows, for the classic methods:
// node tree and root set-up (3), root relaxation with its cutting-plane loop
// (4), the integral root (5, 6), the start heuristics (7), the method's
// creation (8) and its run (9); and the pieces they share.
#pragma once

#include <cstdint>
#include <optional>

#include "minlp/classic/node.h"
#include "minlp/classic/solver.h"
#include "solve/algorithm_registry.h"

// The caller's arrays of MINLPrun, handed to every solve of the run.
using MINLPrunArgs = SolveCallArgs;

// No value: the run goes on in solver->nState; a value: MINLPrun returns it.
using MINLPstateResult = std::optional<int>;

MINLPstateResult MINLProotSetup(MINLPsolver *solver, const MINLPrunArgs &a);          // state 3
MINLPstateResult MINLProotSolve(MINLPsolver *solver, const MINLPrunArgs &a);          // state 4
MINLPstateResult MINLPintegralRootSetup(MINLPsolver *solver, const MINLPrunArgs &a);  // state 5
MINLPstateResult MINLPintegralRootSolve(MINLPsolver *solver, const MINLPrunArgs &a);  // state 6
MINLPstateResult MINLPstartHeuristics(MINLPsolver *solver, const MINLPrunArgs &a);    // state 7
MINLPstateResult MINLPcreateMethod(MINLPsolver *solver, const MINLPrunArgs &a);       // state 8
MINLPstateResult MINLPrunMethod(MINLPsolver *solver, const MINLPrunArgs &a);          // state 9

// Timer slots of the root solves (taken with debugging only).
constexpr int kRootRelaxSlot = 25;  // root relaxation solves
constexpr int kFixedIntSlot = 27;   // fixed-integer solves at the start point and the integral root

// Sets the state and gives code as the run's result.
MINLPstateResult MINLPendRun(MINLPsolver *solver, int32_t state, int code);

// What one subproblem solve reports besides its code.
struct MINLPsolveReport {
  int32_t rc;
  int32_t iters;
  double absFeas, relFeas, absOpt, relOpt;
  float time;
};
// Solves node's current subproblem into the caller's arrays, with account
// also accounting for it. With debugging, timer slot 24 and the given slot
// take the time of a solve whose code is below 1.
MINLPsolveReport MINLPsolveNodeSubproblem(MINLPsolver *solver, MINLPnode *node, const MINLPrunArgs &a, int slot,
                                          bool account);
// MINLPendSubproblem for the solve r that ended with objective obj.
void MINLPaccountSolve(MINLPsolver *solver, MINLPnode *node, const MINLPsolveReport &r, double obj);
// The text to the log, with debugging only.
void MINLPdebugLog(const MINLPsolver *solver, const char *text);
// Begins a subproblem under label and builds the root's problem with the
// integers fixed at their values in x (the root's subproblem marked shared
// first when shared). No value when built; otherwise the run ends in state
// 10 with the failing code, failText logged with debugging for a failed
// build.
MINLPstateResult MINLPbuildRootFixedInt(MINLPsolver *solver, const double x[], const char *label,
                                        const char *failText, bool shared);
// Releases the root's subproblem unless nodes share it.
void MINLPreleaseRootSubproblem(MINLPsolver *solver);

// The derived rows of state 2 into the root's global pool.
void MINLPfillRootPool(MINLPsolver *solver);
// 1 when every integer variable of x is integral within mip_integer_tol and
// the largest violation of x is at most 1e-8; the four error measures of the
// point are then set. 0 otherwise.
int32_t MINLPcheckInitialPoint(MINLPsolver *solver, const double x[], const double c[], double *absFeas,
                               double *relFeas, double *absOpt, double *relOpt);
// The root cutting-plane loop of state 4 after the first root solve. No
// value when the loop ended; a value (the failed rebuild's code) when the
// run ended in state 11. last is the last relaxation solve on entry and on
// return.
MINLPstateResult MINLProotCutLoop(MINLPsolver *solver, const MINLPrunArgs &a, MINLPsolveReport *last);
// Copies the caller's x into the solver's latest root point.
void MINLPcopyRootPoint(MINLPsolver *solver, const MINLPrunArgs &a);
// One cut generation at the root on its subproblem's point, then the pool's
// counts stored in the root. The code of the generation.
int MINLPgenerateRootCuts(MINLPsolver *solver, const double x[], const double lambda[]);
// The root pool's global, generated and local cut counts stored in the root.
void MINLPstoreRootPoolCounts(MINLPsolver *solver);
