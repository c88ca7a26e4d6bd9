// How many nodes a tree separator skips between separations, from how far
// the node's point lies from the pool's cuts and how many integer variables
// it leaves fractional.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "cuts/cut_family.h"
#include "cuts/pool.h"

// Period in [0, 32]: 32 for an empty pool, a mean distance at or below 0, no
// integer variable, or a quotient (or mean) that is not finite; else
// ceil(fractional / (mean x 15 x log10(integers))) capped at 32.
int CUTScomputeSkipPeriod(ZV_context *ctx, const CUTSpool *pool, const double x[]);
// The mean over the pool's cuts of |up - a.x| / ||a||_2; -1 for an empty pool.
double CUTSpoolMeanDistance(const CUTSpool *pool, const double x[]);

// The period a tree separator leaves in its record after a run, under
// automatic skipping (mip_skipfactor -1) only: computed from the pool when
// the run added cuts, else 32 (an idle run). Nothing under a fixed factor.
void CUTSsetSkipPeriodAfterRun(ZV_context *ctx, CUTSfamilyStats *record, const CUTSpool *pool, const double x[],
                               bool added);
