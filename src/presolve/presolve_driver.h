// presolveAnalyze: turns the application problem into the presolved problem
// that every algorithm works on, once per solve.
#pragma once

#include "context/context.h"
#include "presolve/presolve_data.h"

// Wall-timer slot of the whole presolve.
constexpr int TIMER_SLOT_PRESOLVE = 39;

// 1 when the solve may go on; any other value is the solve's return code
// (the error record of the presolve data tells the cause). A second call in
// the same solve returns 1 at once. With presolve off only free constraints
// are removed before the presolved problem is set up.
int presolveAnalyze(ZV_context *zc);

// True when the context presolves warm: it is flagged for a warm start and
// holds presolve data with its linear rows, copied from the context it was
// cloned from. A finished presolve has released those rows, so a context
// solved again presolves afresh.
bool presolveWarmStarts(const ZV_context *zc);

// Removes every kept constraint without a finite side.
void removeFreeConstraints(ZV_context *zc);
// Working bounds of the presolve: the variable bounds, the constraint sides
// minus their constants, cleared bound-use marks. In a warm start only the
// constraints added since the last solve are set up.
void initPresolveBounds(ZV_context *zc);
// Warm start: the node's bounds intersected into the presolved and tight
// bounds; 0, or -205 when a variable's bounds cross.
int reapplyPresolveBounds(ZV_context *zc);
// Tight bounds := the tighter of the tight and the presolve bounds.
void mergeTightBounds(ZV_context *zc);
// A model without constraints: the first variable that enters only the
// objective's linear part and can improve it without bound ends the
// presolve with -300 (-301 with complementarity pairs); else 0.
int checkUnbounded(ZV_context *zc, PresolveData *pd);

// The per-technique summary lines: those with a count above 0 after a pass,
// all of them at the end.
void printPassSummary(ZV_context *zc);
void printPresolveSummary(ZV_context *zc);
// The pass loop and the final operations; 0 or the code that ends the
// presolve.
int runPresolvePasses(ZV_context *zc, PresolveData *pd, const int32_t *coneVarMarks);
