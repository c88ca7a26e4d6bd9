// Once-per-solve option set-up of a continuous solve: per-solve resets,
// copies of the options into the resolved values, AUTO resolution with its
// report, the consistency rules between options, model and algorithm, the
// quasi-Newton memory and the start point moved into the bounds.
#pragma once

#include "context/context.h"

void checkOptionConsistency(ZV_context *zc);
// Prints the problem-class lines unless the solve is quiet.
void printProblemType(ZV_context *zc);
