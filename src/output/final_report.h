// The final report of a continuous solve: the CSV line, the multistart and
// EXIT lines, the hints, the "Final Statistics" block and, at high output
// levels, the solution, constraint and multiplier vectors.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

// x has n entries, c has m, lambda has m + n (constraint multipliers first);
// the relative errors are the absolute errors divided by their scales.
void printFinal(ZV_context *zc, int writeCsv, int returnCode, int32_t n, int32_t m, const double *x,
                double objective, double absFeasError, double feasScale, double absOptError,
                double optScale, const double *c, const double *lambda, int printStatistics);

// Writes the build line that heads the debug files, and flushes the file.
void printBuildInfo(FILE *file);
