// Branching of the classic branch and bound: the bounds a variable has in a
// node (the working bounds tightened by the decisions on the path to the
// root), the decisions a child records (a variable range with the fixings it
// implies along GUB rows, or a split of a GUB row), and the rules that pick
// what a solved, fractional node branches on and create its children.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "minlp/classic/gub_rows.h"
#include "minlp/classic/node.h"
#include "minlp/classic/solver.h"

// Margin by which rule 4 rounds a node's bounds and reference values inward.
constexpr double kBranchBoundMargin = 1e-5;
// Rule 4 lists every integer of a node range up to this width, else only the
// rounded reference values and the two ends.
constexpr double kBranchMaxListedRange = 8.0;
// A GUB row is split only when it has more counted members than this.
constexpr int32_t kBranchGubMinLength = 3;

// ---- Bounds of a variable in a node ----
// This node's own decision on j (variable range, fixed list, bound list):
// the tightest lower / upper bound it gives, or -DBL_MAX / +DBL_MAX.
double NODEgetDecLoBnd(const MINLPnode *node, int32_t j);
double NODEgetDecUpBnd(const MINLPnode *node, int32_t j);
// The working bound of j tightened by the decisions of the node and all its
// ancestors.
double NODEgetVarLoBnd(const MINLPnode *node, const double workLo[], int32_t j);
double NODEgetVarUpBnd(const MINLPnode *node, const double workUp[], int32_t j);
// 1 when one node of the chain, by its own decision alone, gives j equal
// bounds; bounds that only meet through different nodes do not count.
int32_t NODEisVarFixed(const MINLPnode *node, int32_t j);
// The side the nearest GUB decision on g of the node or an ancestor puts j
// on: 0 its zero side, 1 its one side, -1 none.
int32_t NODEgubSide(const MINLPnode *node, int32_t g, int32_t j);

// ---- The variable decision ----
inline int32_t NODEhasVarDecision(const MINLPnode *node) { return node->nBranchDecType == NODE_DECISION_VARIABLE; }
inline int32_t NODEgetBranchVar(const MINLPnode *node) { return NODEhasVarDecision(node) ? node->nBranchVar : -1; }
inline int32_t NODEgetBranchDir(const MINLPnode *node) { return NODEhasVarDecision(node) ? node->nBranchDir : -1; }
double NODEgetBranchLo(const MINLPnode *node);
double NODEgetBranchUp(const MINLPnode *node);
// Marks a node without decision as changed by strong branching.
inline void NODEmarkDecision(MINLPnode *node) {
  if (node->nBranchDecType == NODE_DECISION_NONE) node->nBranchDecType = NODE_DECISION_STRONG_MARK;
}
inline void NODEsetGuide(MINLPnode *node, double guide) { node->dGuide = guide; }
inline double NODEgetGuide(const MINLPnode *node) { return node->dGuide; }
// Appends (var, value) to the node's fixed list, growing it by 8.
void NODEaddFixedVar(MINLPnode *node, ZV_context *ctx, int32_t var, double value);

// ---- Recording decisions ----
// Stores j in [lo, up] reached in direction dir (1 down, 2 up). With
// mip_implications and j fixed to 0 or 1, the GUB rows of gub (none: no
// rows) that contain j add the fixings they imply to the child's fixed list.
void NODEsetBranchVar(MINLPnode *child, ZV_context *ctx, int32_t j, int32_t dir, double lo, double up,
                      const double workLo[], const double workUp[], const zorvan::MINLPgub *gub);
// Stores a split of GUB g (row con): copies of the zero and one sides.
void NODEsetGubBranch(MINLPnode *child, ZV_context *ctx, int32_t g, int32_t con, int32_t numZero,
                      const int32_t zeroVars[], int32_t numOne, const int32_t oneVars[]);

// ---- Children ----
// A new child of node from the solver's tree, linked into the node's slot
// (1 to 3); the caller gives it its decision and pushes it.
MINLPnode *NODEnewChild(MINLPsolver *solver, MINLPnode *node, int32_t slot);
// With debugging: the line, then the node's three child slots.
void NODEdumpChildren(const MINLPsolver *solver, const MINLPnode *node, const char *line);

// ---- Branching rules ----
// Creates the children of a solved node with relaxation point x, by the
// first rule that applies: a GUB row, a user priority, rule 4's guided
// three-way split, most fractional. Returns 0; no children when no
// candidate exists.
int32_t NODEbranch(MINLPsolver *solver, const double x[], MINLPnode *node);
// Two children (three under mip_branchrule 4) splitting j at a, each given
// its decision, linked into the node's slots and pushed; a is clipped into
// j's range first. Nothing when j is fixed in the node.
void NODEbranchOnVariable(MINLPsolver *solver, int32_t j, MINLPnode *node, double a);
// 1 when it split a GUB row of the node into two children, else 0.
int32_t NODEbranchOnGub(MINLPsolver *solver, const double x[], MINLPnode *node);
// The sum over the reference solutions of |ref_k[j] - v|, or |root x_j - v|
// without reference solutions.
double MINLPrefDistance(const MINLPsolver *solver, int32_t j, double v);
