// The iteration log shared by all algorithms: a column header with the line
// of iteration 0, then one line per logged iteration. Levels 4 and above add
// the function-evaluation column.
#pragma once

#include <cstdint>

#include "context/context.h"

struct IterLogCounters {
  uint32_t iteration;
  uint32_t fEvals;
};

// Step kinds of a normal, accepted iteration.
constexpr int ITER_LOG_ACCEPTED = 1;
constexpr int ITER_LOG_ACCEPTED_ALT = 4;

void printIterLogHeader(ZV_context *zc, int level, int iteration, double objective, double feasError);

// Prints the line of an accepted iteration; for any other line kind only the
// short form at level 2 once the solve has finished. The last column is
// `count`, or the augmented Lagrangian penalty outside its LP mode.
void printIterLogLine(ZV_context *zc, int level, const IterLogCounters &counters, uint32_t count,
                      int lineKind, double objective, double feasError, double optError,
                      double stepNorm);
