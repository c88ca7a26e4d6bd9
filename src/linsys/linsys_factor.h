// Factorisation of the two barrier systems with regularisation passes, the
// MA57 switch to threshold pivoting and storage growth. Both return whether
// the factors can be used (LinsysFactorStatus); fatal back-end failures end
// the solve (ZvFatalError).
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_factor_status.h"

// The AUG system in its own storage ("AA"). A failure leaves augFactored
// clear and sets the return code -522 after an "ERROR: " line.
LinsysFactorStatus factoraug(ZV_context *zc);

// The KKT storage ("WA"), holding the KKT matrix or, with kktHoldsAug set,
// the AUG matrix. negEig receives the negative eigenvalues; MA57 stops once
// more than maxNegEigRequest were met (LINSYS_FACTOR_STOPPED_AT_LIMIT). A
// failure sets negEig to dim + 1; in AUG mode it also leaves augFactored
// clear and sets the return code -522 after an "ERROR: " line.
LinsysFactorStatus barrierKKTfactor(ZV_context *zc, int32_t maxNegEigRequest);
