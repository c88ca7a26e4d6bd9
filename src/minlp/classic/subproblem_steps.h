// Steps shared by the builders of node subproblems: the model's rows as the
// first rows of a structure, the start point setters, the re-start of a
// shared subproblem, the finite-difference test and the record of a build.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "minlp/classic/node.h"

struct MINLPlincons;

constexpr int32_t kSubproblemReSolveMode = 2;
constexpr int32_t kSubproblemOutOfMemory = -503;

// A subproblem start point; an empty vector is not set.
struct NodeStartPoint {
  std::vector<double> x, conDual, varDual;
};

// Copies the model's m row types and bounds and its nnzJ Jacobian positions
// into the first entries of the arrays.
void NODEcopyModelRows(const ZV_context *ctx, int32_t rowTypes[], double cLo[], double cUp[], int32_t jacCons[],
                       int32_t jacVars[]);
// Adds count rows with bounds lo, up to sub (nothing for count 0); false
// when a call refuses.
bool NODEaddRows(ZV_context *sub, int32_t count, const double lo[], const double up[]);
// Sets the non-empty vectors of s on sub; false when a setter refuses.
bool NODEsetStartPoint(ZV_context *sub, const NodeStartPoint &s);
// The re-use path of a shared subproblem: start point (the constraint part
// padded to sub's rows), bounds, re-solve mode and, with basisNode, that
// node's stored basis. Every call is checked; the first failure's code is
// returned, else 0.
int32_t NODErestartShared(ZV_context *sub, const MINLPnode *basisNode, NodeStartPoint &s, const double lo[],
                          const double up[]);
// A GUB split's zero side as upper bounds 0 on the path to the root: a
// shared subproblem has no GUB rows, so a re-solve would otherwise repeat
// its parent.
void NODEboundGubZeroSides(const MINLPnode *node, double xUp[]);
// True when one of the model's callbacks is differentiated by finite
// differences.
bool NODEhasDifferencedCallbacks(const ZV_context *ctx);
// Replaces the copied objective of a fresh subproblem by the linear terms
// vars, coefs plus constant, minimised: the callbacks stop evaluating it and
// the linear terms and constant go. False when a call refuses or the model
// has quadratic objective terms, which a subproblem cannot drop before its
// first solve.
bool NODEreplaceObjective(ZV_context *sub, const std::vector<int> &vars, const std::vector<double> &coefs,
                          double constant);
// Records a finished build in the node's subproblem record: its GUB rows,
// the model context (parentCtx, NULL for a master LP), the node's model-space
// arrays and the store cell.
void NODErecordBuild(MINLPnode *node, ZV_context *parentCtx, MINLPlincons *lincons, int32_t gubNodes,
                     int64_t gubNnz);
