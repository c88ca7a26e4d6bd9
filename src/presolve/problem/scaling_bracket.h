// The bracket around every algorithm run and every excursion to the host:
// setupScaling brings the algorithm-space arrays into scaled form (and, for
// a maximisation, into the minimising sign); unscaleSolution brings the
// algorithm's iterate back into app_x and app_l.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/eval_protocol.h"
#include "presolve/presolve_data.h"

// Call only on unscaled, unnegated x and lambda (after unscaleSolution or
// after the evaluation maps wrote them).
void setupScaling(ZV_context *zc, const EvalArrays &alg);
// Call only while pre_x and pre_l hold scaled, sign-adjusted values. A
// split constraint's multiplier is the sum of its two rows'; removed
// variables take their fixed values and removed rows multiplier 0.
void unscaleSolution(ZV_context *zc, PresolveData *pd);

// Objective values between the two spaces; variable j of the presolved
// problem back from the scaled space (v itself before the bounds were scaled).
double unscaleObjective(ZV_context *zc, double v);
double scaleObjective(ZV_context *zc, double v);
double unscaleVariable(ZV_context *zc, int32_t j, double v);

// Multipliers of the rows removed with eliminated singleton variables, for
// an application multiplier vector (m then n entries); nothing without
// presolve data.
void setSingletonVarMultipliers(ZV_context *zc, PresolveData *pd, int evalType, double *lambda);
// Start values of the complementarity singleton variables; returns the
// number of values changed (0 without presolve data).
int initSingletonVarValues(ZV_context *zc, PresolveData *pd, int mode, int clamp, double margin, double *x);
// Sign bounds on the tight bounds of the variables in the linear terms of
// conic constraints.
void fixConeVarBoundSigns(ZV_context *zc);
