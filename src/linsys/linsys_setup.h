// Back-end set-up of the two barrier systems: the controls of the sparse
// solver and the sparsity pattern in the index layout of the back end.
//
// MA27 and MA57 get coordinate indices (colIndex, rowIndex) and rowStart,
// MKL PARDISO rows sorted by column (colIndex64) with rowPerm,
// the KKT system also kktDiagPos and kktIsDiagonal. The back end code 9 is
// not part of this build and ends the solve with -522. A host callback is initialised (task 0) after its
// pattern; a failure ends the solve with -522.
#pragma once

#include "context/context.h"

void augLinsolverSetup(ZV_context *zc);
void barrierKKTlinsolverSetup(ZV_context *zc);
