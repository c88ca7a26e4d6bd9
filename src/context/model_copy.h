// Deep copies of the model built through the ZV_ interface, for clones. The
// destination belongs to its own context and starts empty (from initModel);
// afterwards it shares no memory with the source.
#pragma once

#include "context/context.h"

struct L2NormStructure;
struct LinearStore;
struct ModelInstance;
struct QuadraticStore;

// The counts, flags and constants, the merged lists (only their store-owned
// part once finalised), the term stores, the L2-norm terms and the callback
// records with the exponential-cone data of a loaded file, which their
// routines read. Pending constant changes and deletions are not copied. zc
// is the destination's context: the allocations are made there, and it
// already holds the problem's sizes (copyProblem runs first). Returns 0.
int copyModelInstance(ZV_context *zc, const ModelInstance *src, ModelInstance *dst);

// One store into the destination model's store; its views are pointed at the
// destination's lists, which copyModelInstance copies first.
void copyLinearStore(ZV_context *zc, ModelInstance *dstModel, const LinearStore *src, LinearStore *dst);
void copyQuadraticStore(ZV_context *zc, ModelInstance *dstModel, const QuadraticStore *src, QuadraticStore *dst);
void copyL2NormStructure(ZV_context *zc, const L2NormStructure *src, L2NormStructure *dst);
