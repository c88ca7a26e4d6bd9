// Set-up of one run of the active-set method on the presolved problem.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when the method can start; 0 with returnCode set and solveState 5.
int activeSetInit(ZV_context *zc);
// Grows every work array of the block to the dimensions stored in it.
void activeSetAllocWork(ZV_context *zc, int32_t n, int32_t m);
