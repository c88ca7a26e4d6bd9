// Blocks that the debug files of several algorithms share: the timing
// summary of the solve and the processor description.
#pragma once

#include <cstdio>

#include "context/context.h"
#include "linalg/cpu_info.h"

void printTimingSummary(ZV_context *zc, FILE *file);
void printCpuInfo(ZV_context *zc, const CpuInfo *info, FILE *file);
