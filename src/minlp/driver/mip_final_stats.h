// The final report of a mixed-integer solve run by the classic engine (every
// mip_method but 1): the EXIT text, the statistics of the MINLP object, the
// cut counts, the times, the vectors and the CSV line.
#pragma once

#include "minlp/classic/solver.h"
#include "zorvan.h"

// Reads the MINLP object the context holds (none: no incumbent, no counts).
void printFinalStats(ZV_context *zc, int result, const double *x, const double *lambda,
                     const double *c, double objective);
