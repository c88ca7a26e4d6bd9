// Growth of the MA57 factor arrays while a factorisation is interrupted.
#pragma once

#include <cstdint>

// Moves the part above the stack tops of the old arrays (the stacks, the
// input entries not yet assembled and the reserved tail of FACT) to the end
// of the new arrays and shifts the saved positions in HOLD. WHICH: 0 the real
// array, 1 the integer array, 2 or more both. The new arrays must hold the
// old contents below the stack tops (they may be the old arrays themselves).
// Returns 0; INFO(1) = -7 when a new length is not larger than the old one.
int ma57ExpandFactors(const int64_t *N, const int64_t *WHICH, int64_t *KEEP, const double *FACT,
                      const int64_t *LFACT, double *NEWFACT, const int64_t *LNEWFACT,
                      const int64_t *IFACT, const int64_t *LIFACT, int64_t *NEWIFACT,
                      const int64_t *LNEWIFACT, int64_t *INFO);
