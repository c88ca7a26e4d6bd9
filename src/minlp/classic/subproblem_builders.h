// The node subproblems that keep the model's functions and add the stored
// rows of a MINLPlincons: integers fixed, the slack-relaxed feasibility
// problem, a strong-branching trial, the complementarity form of the
// binaries and the heuristic's target problem; and the LP master of the
// hybrid method over two row stores. Each returns 1 on success and -600 on
// a failed build; those marked so pass -503 on.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "minlp/classic/node.h"

struct MINLPlincons;

constexpr int32_t kSubBuildFailed = -600;

// Every integer and binary variable fixed at intValues[j] (n values), the
// others at copies of xLo, xUp. A shared node only re-starts, restoring its
// stored basis. 1, -503 or -600.
int32_t NODEinitAppFixedInt(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                            const int32_t intValues[], MINLPnode *node);
// The fixing of NODEinitAppFixedInt with every model row relaxed by
// non-negative slacks (two for a ranged or equality row) and the sum of the
// slacks minimised; clone kind 9. 1 or -600.
int32_t NODEinitFeasFixedInt(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                             const int32_t intValues[], MINLPnode *node);
// A strong-branching trial over the node's bounds: xLo, xUp are tightened
// in place by the decisions on the path to the root. 1, -503 or -600.
int32_t NODEinitSBranch(ZV_context *ctx, MINLPlincons *lincons, double xLo[], double xUp[], MINLPnode *node);
// Each binary x_j gets a complement y in [0, 1] with x_j + y = 1 and the
// pair (j, y) declared complementary. 1, -503 or -600.
int32_t NODEinitMPEC(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                     MINLPnode *node);
// Each general integer x_i is tied to target[i] by x_i - p + q = target[i]
// (p, q >= 0); the objective is the L1 distance to the target over all
// integer and binary variables. x0 is the start without a stored solution;
// target is also copied to the node's pAppX2. 1 or -600.
int32_t NODEinitHeurSubproblem(ZV_context *ctx, MINLPlincons *lincons, const double xLo[], const double xUp[],
                               const double x0[], const double target[], MINLPnode *node);
// The hybrid method's LP master: the rows of storeA, the GUB rows and the
// rows of storeB over the model variables and an epigraph variable eta,
// objective eta with the model's goal. -600 before any build for a master
// without rows or nonzeros. 1 or -600.
int32_t NODEinitHQGRelaxation(ZV_context *ctx, MINLPlincons *storeA, MINLPlincons *storeB, const double xLo[],
                              const double xUp[], MINLPnode *node);
