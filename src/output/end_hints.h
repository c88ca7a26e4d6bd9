// The HINT paragraphs printed at the end of a solve.
#pragma once

#include "context/context.h"

void printEndHints(ZV_context *zc);
