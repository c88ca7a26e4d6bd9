// Counts of variable and constraint kinds of one model (application or
// presolved), shared by the problem characteristics and the JSON report.
#pragma once

#include <cstdint>

#include "output/problem_class.h"

// Structure kinds of a constraint, by its type code: 1 and -1 linear, 2
// quadratic, anything else general nonlinear.
enum ConStructureKind : int { CON_LINEAR = 0, CON_QUADRATIC = 1, CON_GENERAL = 2, CON_KIND_COUNT = 3 };
ConStructureKind conStructureKind(int32_t type);

struct ModelKindCounts {
  int32_t boundedBelow;
  int32_t boundedAbove;
  int32_t boundedBoth;
  int32_t fixed;
  int32_t free;
  // Per ConStructureKind; inequalities count one-sided and two-sided ones.
  int32_t equalities[CON_KIND_COUNT];
  int32_t inequalities[CON_KIND_COUNT];
  int32_t twoSided[CON_KIND_COUNT];
};

// A bound is finite strictly inside (-bndrange, bndrange); two finite bounds
// are equal when relativeEqual accepts them with tolerance 2^-51. Missing
// bound arrays count as infinite bounds, a missing type array as linear.
ModelKindCounts countModelKinds(double bndrange, int32_t n, const double *xLo, const double *xUp,
                                int32_t m, const double *cLo, const double *cUp,
                                const int32_t *cType);

// Counters 1 to 16 of ProblemClassCounts from the kind counts; the integer
// and binary counters are left alone.
void storeKindCounts(const ModelKindCounts &kinds, ProblemClassCounts *out);

// Integer (type 1) and binary (type 2) variables, skipping those whose entry
// of `removed` is non-zero when that array is given.
void countIntegerVars(int32_t n, const int32_t *xType, const int32_t *removed, int32_t *nInteger,
                      int32_t *nBinary);
