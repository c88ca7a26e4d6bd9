// The common build of a node subproblem that keeps the model: model rows,
// the builder's rows and entries, GUB rows, stored rows, added variables,
// bounds, objective changes, start point and the record. A builder fills a
// SkeletonBuild and hands it to NODEbuildSkeleton.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "context/context.h"
#include "minlp/classic/node.h"
#include "minlp/classic/subproblem_steps.h"

struct MINLPlincons;

// The six kind flags of a build, all set anew.
struct SubproblemKind {
  int32_t nlpf = 0, fixedInt = 0, heur = 0, mpec = 0, sbranch = 0;
};

struct SkeletonBuild {
  const char *name = nullptr;  // builder named in the debug ERROR line
  SubproblemKind kind;
  int32_t addedVars = 0;  // k
  // Bounds of the n + k variables.
  std::vector<double> lo, up;
  // The builder's e rows (type 1), numbered from the model's m.
  std::vector<double> rowLo, rowUp;
  // The builder's f entries: absolute row (a model row or m + added row), column, coefficient.
  std::vector<int32_t> entryRow, entryCol;
  std::vector<double> entryCoef;
  // Model-space start point; the skeleton pads x and varDual to n + k and
  // conDual to m'. Empty vectors are not set.
  NodeStartPoint start;
  bool reuse = false;                  // a shared node only re-starts
  bool boundGubZeroSides = false;      // ... with the GUB zero sides as upper bounds
  const MINLPnode *basisNode = nullptr;  // ... and this node's stored basis
  std::vector<int32_t> relaxedTypes;     // relaxedVarTypes of the subproblem when not empty
  // Objective changes on the built subproblem; false when a call refuses.
  std::function<bool(ZV_context *sub)> objective;
  // Last step before the record; its non-zero status fails the build like a
  // failed re-use.
  std::function<int32_t(ZV_context *sub)> finish;
};

// Sets the kind flags (NLP plus those of build.kind).
void NODEsetSubproblemKind(MINLPnode *node, int32_t isNlp, const SubproblemKind &kind);
// The subproblem's relaxedVarTypes (app_xTypeSaved) become types; nothing
// for an empty list.
void NODEsetRelaxedTypes(ZV_context *sub, const std::vector<int32_t> &types);
// Builds (or re-starts) the node's subproblem. 1 on success; -600 when the
// context cannot be made or a build call refuses; a failing re-use or finish
// status gives the ERROR line under the node's debugging and -503 for -503,
// else -600.
int32_t NODEbuildSkeleton(ZV_context *ctx, MINLPlincons *lincons, MINLPnode *node, SkeletonBuild &build);
