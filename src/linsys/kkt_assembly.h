// Values of the KKT matrix (or, with kktHoldsAug set, of the AUG matrix in
// the KKT storage) for the current iterate, in the pattern of the set-up.
#pragma once

#include <cstdint>

#include "context/context.h"

// newRegularisation 1 chooses new δ values, 0 keeps them.
void barrierKKTform(ZV_context *zc, int32_t newRegularisation);

// The proximal term of the switched objective on the diagonals of the
// presolved variables (exact and Gauss-Newton Hessians): ρσ² (scalarprox)
// or ρ d_j (diagprox).
void addProximalHessianTerm(ZV_context *zc);
