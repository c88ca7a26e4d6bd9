// What a node keeps of its solved subproblem: the relaxation solution with
// the subproblem's basis, a saved point, the relaxation bound with its
// propagation to the ancestors, extra variable bounds, and the debug dump.
// The worst bound of a node is -DBL_MAX when minimising, +DBL_MAX when
// maximising; it stands in wherever a bound is missing.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/node.h"

// ---- Relaxation solution and saved point ----
// Stores obj, the model's n values of x and the basis statuses of the
// subproblem's model variables and rows (n and m from the subproblem
// record); the arrays are made once and re-used. Nothing without a record.
void NODEstoreRelaxSol(const double x[], MINLPnode *node, double obj);
// 0 when no solution is stored; else its point into out and 1.
int32_t NODEgetRelaxSol(const MINLPnode *node, double out[]);
inline double NODEgetRelaxObj(const MINLPnode *node) { return node->dRelaxObj; }
// Keeps a copy of the model's n values of x.
void NODEsavePoint(const double x[], ZV_context *ctx, MINLPnode *node);
// 1 when a point is saved and every integer or binary variable of ctx has
// exactly its saved value in x (a NaN never matches); else 0.
int32_t NODEsameIntValues(const double x[], ZV_context *ctx, const MINLPnode *node);

// ---- Bounds ----
double NODEgetWorstBound(const MINLPnode *node);
// dBound when set, else the worst bound.
double NODEgetBound(const MINLPnode *node);
void NODEsetBound(MINLPnode *node, double value);
// The bound of an infeasible node: +DBL_MAX minimising, -DBL_MAX maximising.
void NODEsetBoundInfeasible(MINLPnode *node);
// Tightens the ancestors' bounds from their children; 1 when the walk passed
// the root, 0 when it stopped earlier.
int32_t NODEpropagateBound(MINLPnode *node);
// Appends (variable, kind, value) to the node's bound list, growing it by 8.
void NODEaddVarBound(MINLPnode *node, ZV_context *ctx, int32_t var, int32_t kind, double value);

// Debug listing of the node; nothing for a missing node or file.
void NODEdump(FILE *file, const MINLPnode *node, const char *title);
