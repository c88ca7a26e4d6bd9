// presolveAnalyze: turns the application problem into the presolved problem
// that every algorithm works on, once per solve.
#pragma once

#include "context/context.h"

// Wall-timer slot of the whole presolve.
constexpr int TIMER_SLOT_PRESOLVE = 39;

// 1 when the solve may go on; any other value is the solve's return code.
// A second call in the same solve returns 1 at once. No reduction is
// applied: the presolved problem is set up as with the option presolve 0
// (free constraints removed, range rows split).
int presolveAnalyze(ZV_context *zc);

// Removes every kept constraint without a finite side.
void removeFreeConstraints(ZV_context *zc);
