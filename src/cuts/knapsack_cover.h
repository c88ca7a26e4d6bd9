// Knapsack cover separation. At the root, every suitable linear constraint
// of the model gives fixings of its too heavy binaries, an extended cover
// and a chain of dependent set covers, stored in the linear-row store. At
// tree nodes, every suitable row of the node relaxation gives its most
// violated minimal cover, lifted up and down, offered to the node's pool.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

// The root separator over the model of ctx, with jacValues the Jacobian
// values at the start point in the order of its pattern. With printFlag 1
// its diagnostic lines go to debugFile. Sets numCandidates to the number of
// candidate constraints, adds the rows it stored to numRows and stores their
// count as the knapsack record's cutsAtRoot. Stops early, keeping what it
// stored, at the time limit or at a constraint that cannot be satisfied.
void CUTSaddKnapsack(ZV_context *ctx, const double jacValues[], int32_t printFlag, FILE *debugFile,
                     MINLPlincons *store, int32_t *numCandidates, int32_t *numRows);

// The root's cover rows of one knapsack (k items of ascending weights, with
// their variables and complemented flags, every weight at most the
// capacity): the extended cover and the dependent set covers, each one
// block of the knapsack family. The work arrays have k entries.
void CUTSaddCoverRows(ZV_context *ctx, int32_t k, const double weights[], const int32_t vars[], const int32_t flags[],
                      int32_t printFlag, double capacity, FILE *debugFile, int32_t colWork[], double coefWork[],
                      MINLPlincons *store);

// The tree separator: ctx the mixed-integer context (types, options, the
// knapsack record and work area), sub the node relaxation with its point x.
// Offers each row's lifted cover to pool when x violates it by more than
// 0.001. lambda, extra and rowSet are not used. Without force it runs only
// once the knapsack record's skip counter has reached its period. Returns 0.
int CUTSaddKnapsackTree(ZV_context *ctx, ZV_context *sub, const double x[], const double lambda[], void *extra,
                        CUTSpool *pool, CUTSrowSet *rowSet, int32_t force);

// The tree separator's steps on row row of sub alone, without the test of
// its type and bounds and without the skip counter: 0, or -1 when the row is
// no knapsack (or out of range) or the down-lifting finds no member.
int CUTSaddKnapsackTreeRow(ZV_context *ctx, ZV_context *sub, int32_t row, const double x[], CUTSpool *pool);

// Debugging output on standard output: a knapsack row (nnz entries with
// their bounds; each entry with its complemented flag when flags is given),
// and a point at the row's variables.
void CUTSprintKnapsackRow(int32_t nnz, const int32_t vars[], const double coefs[], double lo, double up,
                          const int32_t flags[]);
void CUTSprintKnapsackPoint(int32_t nnz, const int32_t vars[], const double x[]);

// A diagnostic line of the separators: written to file when printFlag is 1.
void knapsackDebugLine(int32_t printFlag, FILE *file, const char *format, ...) __attribute__((format(printf, 3, 4)));
