// MA27 analyse: pivot order, assembly tree in postorder with amalgamation,
// and the storage and work forecasts of the factorisation.
#pragma once

#include <cstdint>

#include "ldlt/ma27_controls.h"

// Analyse entry (all arguments by address, 1-based indices). IKEEP holds 3N
// values: the pivot position of each variable, then per step the number of
// eliminations and the number of contribution blocks assembled.
void MA27AD(const int64_t *N, const int64_t *NZ, const int32_t *IRN, const int32_t *ICN,
            int64_t *IW, const int64_t *LIW, int64_t *IKEEP, int64_t *IW1, int64_t *NSTEPS,
            const int64_t *IFLAG, const int64_t *ICNTL, const double *CNTL, int64_t *INFO,
            double *OPS);

namespace ma27 {

// Numbers the variables in a postorder of the tree given by link and size and
// forms the steps (front size, eliminations, assemblies), merging a step into
// the one closed before it by the amalgamation rules. sonHead and brother are
// work vectors of n. Returns the number of steps.
int64_t ma27BuildTree(int64_t n, Vec1<int64_t> link, Vec1<int64_t> size, int64_t amalgamation,
                      Vec1<int64_t> position, Vec1<int64_t> eliminations,
                      Vec1<int64_t> assemblies, Vec1<int64_t> front, Vec1<int64_t> sonHead,
                      Vec1<int64_t> brother);

// Storage forecasts INFO(3..8) and the operation count of a factorisation
// without delayed pivots. rowCount and stack are work vectors of n.
void ma27SymbolicCounts(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                        Vec1<int64_t> position, int64_t nsteps, Vec1<int64_t> eliminations,
                        Vec1<int64_t> assemblies, Vec1<int64_t> front, Vec1<int64_t> rowCount,
                        Vec1<int64_t> stack, int64_t *info, double *ops);

}  // namespace ma27
