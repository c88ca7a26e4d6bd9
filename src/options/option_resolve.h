// Resolution of options left at "auto" and the consistency checks of option
// combinations, run inside a solve on the solving context. The results go to
// the context's resolved members, which the algorithms read; the option slots
// keep the host's settings, so every solve resolves afresh. A check that has
// to correct a setting announces it with its warning lines.
#pragma once

#include "context/context.h"

// resolvedFeastol, resolvedOpttol, resolvedFeastolAbs and resolvedOpttolAbs:
// the option when it is not negative, else the automatic tolerance.
void resolveAutoTolerances(ZV_context *zc);
// The feasibility tolerances in force, computed from the options as the
// resolution does, for readers that may run before or outside a solve.
double effectiveFeastol(const ZV_context *zc);
double effectiveFeastolAbs(const ZV_context *zc);

// The resolved presolve level, initial-point handling, bound tightening,
// substitution and dual fixing; `linear` says whether the model is linear.
void resolvePresolveOptions(ZV_context *zc, int linear);

// Corrects the resolved algorithm, Hessian source, linear solver and barrier
// penalty choice (and the linsolver_ooc, derivcheck and debug settings) that
// cannot work together or with the model, and warns about settings that have
// no effect. The model facts come from the context's model; a context without
// one counts as a model without L2-norm terms whose gradients are unknown.
void checkAlgorithmOptions(ZV_context *zc);

// For a nonlinear model whose root is solved by CG, the active-set method or
// SQP, Gomory cuts are switched off.
void checkMipGomoryOption(ZV_context *zc, int linear);
