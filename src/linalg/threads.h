// Thread set-up at the start of a solve: the OpenMP thread count, the math
// library's threading and code branch, and the processor description.
#pragma once

#include <cstdint>

#include "context/context.h"

// Runs once per model (while *setupDone is 0, which it then sets); the
// processor description is made once per context. Process-wide settings.
void initThreading(ZV_context *zc, int32_t *setupDone);
// The same with the processor count given in place of omp_get_num_procs().
void initThreadingWithProcessors(ZV_context *zc, int32_t *setupDone, int32_t processors);

// Threads of a default OpenMP parallel region, at least 1.
int32_t countOmpThreads();
