// Entry to the host linear-solver callback (tasks 0 initialise, 1 analyse,
// 2 factor, 3 solve, 4 free; linsysID 0 AUG, 1 KKT).
#pragma once

#include <cstdint>

#include "context/context.h"

enum LinsolverTask : int32_t {
  LINSOLVER_TASK_INIT = 0,
  LINSOLVER_TASK_ANALYSE = 1,
  LINSOLVER_TASK_FACTOR = 2,
  LINSOLVER_TASK_SOLVE = 3,
  LINSOLVER_TASK_FREE = 4,
};

// Returns 0, -522 or -500 once the callback is part of the build; until
// then the solve ends with -600 and an "ERROR: " line.
int invokeLinsolverCallback(ZV_context *zc, int32_t linsysID, int32_t task, int32_t n, int32_t secondCount,
                            int32_t *colIndex, int64_t *rowStart, double *values, double *rhs, int32_t *negeig,
                            double *solution);
