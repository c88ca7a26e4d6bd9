// Counts of variable and constraint kinds, refreshed before every solve.
#pragma once

#include <cstdint>

struct ProblemClassCounts {
  int32_t nBoundedBelow;
  int32_t nBoundedAbove;
  int32_t nBoundedBoth;
  int32_t nFixed;
  int32_t nFree;
  int32_t nLinEq;
  int32_t nLinIneq;
  int32_t nQuadEq;
  int32_t nQuadIneq;
  int32_t nGenEq;
  int32_t nGenIneq;
  int32_t nNonlinEq;
  int32_t nNonlinIneq;
  int32_t nEq;
  int32_t nRanged;
  int32_t nNonlinRanged;
  int32_t nInteger;
  int32_t nBinary;
};
