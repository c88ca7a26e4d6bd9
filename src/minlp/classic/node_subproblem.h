// The frame around every continuous subproblem of a classic node: making its
// context (or taking over the shared one) with its options, output routing,
// time limits and arrays; solving it and copying the results back into model
// space; its output callback; detaching and reporting it; and the host's MIP
// node callback with the node's subproblem solution.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/node.h"

// Sum of variables and constraints below which a root subproblem gets the
// raised crossover limit.
constexpr int64_t kNodeSmallRootSize = 3000;
constexpr int32_t kNodeMinCrossoverIters = 5;
constexpr int32_t kNodeMpecMaxit = 1000;
constexpr int32_t kNodeLinearStrongMaxit = 10;  // maxit of a strong-branching LP

// Makes (or, for a node sharing its subproblem, re-uses) the node's
// subproblem context for n' variables, m' constraints and the given nonzeros.
// The node's six kind flags must be set. printRoot is 1 only for the
// relaxation of a node without parent. 1 on success, 0 when the context
// could not be created (the node then holds no subproblem) or a shared node
// has none.
int32_t NODEbeginSubproblemSolve(ZV_context *ctx, int32_t subN, int32_t subM, int64_t subNnzJ, int64_t subNnzH,
                                 int32_t printRoot, MINLPnode *node);
// Solves the node's subproblem and copies the model's part of the result:
// xOut n values, lambdaOut (may be NULL) m + n with the bound multipliers
// taken from position m', cOut m; an LP master leaves lambdaOut and cOut
// alone. Returns the subproblem solve's code, -600 for a node without one.
int32_t NODEsolveRelaxation(MINLPnode *node, double xOut[], double lambdaOut[], double *objOut, double cOut[],
                            void *user, int32_t *itersOut, double *absFeasOut, double *relFeasOut, double *absOptOut,
                            double *relOptOut, float *evalTimeOut);
// Output callback of every subproblem context (record = its MINLPsubproblem):
// the root's text at mip_outlevel 3 to the model's log, and with debugging
// and mip_outsub to the debug file, both unchanged. Returns 0.
int NODEsubOutput(const char *text, void *record);
// Drops the node's subproblem handles without releasing them (they now belong
// to another node); with makeOwnPool and a parent the node first gets a new
// own cut pool sized by the parent's local cuts. Returns 0.
int32_t NODEclearSubproblem(ZV_context *ctx, MINLPnode *node, int32_t makeOwnPool);
// Seven lines on the last solve of the node's subproblem.
void NODEprintSubStats(const MINLPnode *node, FILE *file);
// Runs the host's MIP node callback with the node's subproblem point and
// multipliers: 0 without a callback or for a result >= 0; -504 for the host's
// stop request and -500 for any other negative result, both reported and
// ending the solve (solveState finish).
int32_t NODEcallNodeCallback(ZV_context *ctx, MINLPnode *node);
