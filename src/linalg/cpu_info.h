// The processor description from the cpuid instruction.
#pragma once

#include <cstdint>

#include "context/context.h"

struct CpuInfo {
  char vendor[13];        // leaf 0: EBX, EDX, ECX
  char model[49];         // leaves 0x80000002 .. 0x80000004
  int32_t branch;         // code branch the math library picks, capped at 10
  int32_t numProcessors;  // omp_get_num_procs
  int32_t isIntel;        // ECX of leaf 0 is "ntel"
  int32_t isAMD;          // ECX of leaf 0 is "cAMD"
  int32_t hyperThreaded;  // leaf 1 EDX bit 28
  int32_t sse;            // leaf 1 EDX bit 25
  int32_t sse2;           // leaf 1 EDX bit 26
  int32_t sse3;           // leaf 1 ECX bit 0
  int32_t sse41;          // leaf 1 ECX bit 19
  int32_t sse42;          // leaf 1 ECX bit 20
  int32_t avx;            // leaf 1 ECX bit 28
  int32_t avx2;           // leaf 7 sub-leaf 0 EBX bit 5
};

// Executes cpuid (all four registers 0 off x86 or for a leaf beyond the
// processor's range); returns 0. The context is not read.
int cpuidQuery(ZV_context *zc, int32_t leaf, int32_t subleaf, int32_t *eax, int32_t *ebx, int32_t *ecx,
               int32_t *edx);

// Fills every field but `branch`; returns the number of processors.
int32_t detectCpu(ZV_context *zc, CpuInfo *info);

// Prints the processor block, read afresh.
void logCpuInfo(ZV_context *zc);

int isIntelCpu();
int isAmdCpu();
