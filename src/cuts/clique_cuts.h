// Clique separation (family 5). At the root, the linear constraints over
// integer variables are laid out for a clique search whose rows would enter
// the linear-row store; at tree nodes, the short rows of small rhs in the
// node's row set are laid out for the same search, whose rows would go to
// the node's pool. The search itself finds no clique, so no clique cut is
// stored or offered: the separators keep the clique record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

// The root separator over the model of ctx, jacValues the Jacobian values at
// the start point in the order of its pattern; printFlag and debugFile are
// not used. numCandidates: the constraints laid out (the first 10000
// linear ones with an entry and all entries on integer or binary
// variables); numRows: the rows stored, also the clique record's
// cutsAtRoot. Both are 0 first. -1 for a model without constraints or when
// the solve's time limit is reached (nothing stored), else 0.
int CUTSaddClique(ZV_context *ctx, const double jacValues[], int32_t printFlag, FILE *debugFile, MINLPlincons *store,
                  int32_t *numCandidates, int32_t *numRows);

// The tree separator: ctx the mixed-integer context, sub the node
// relaxation with its point x, rowSet the node's separation rows. Rows with
// a finite upper side of magnitude at most 1 and at least 2 entries that
// are candidates at x are laid out; of the cliques found, the first 10
// violated at x go to pool. lambda and extra are not used. Without force
// the clique record's skip counter may skip the node; under automatic
// skipping a run that finds nothing sets the period to 32. Returns 0.
int CUTSaddCliqueTree(ZV_context *ctx, ZV_context *sub, const double x[], const double lambda[], void *extra,
                      CUTSpool *pool, CUTSrowSet *rowSet, int32_t force);

// The clique search over laid-out rows with their variable classes: finds
// none and leaves cliques empty.
void CUTSsearchCliques(ZV_context *zc, const CUTScutSet &rows, const int32_t classes[], CUTScutSet *cliques);
