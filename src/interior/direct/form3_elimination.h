// Set-up of the linear-system form that eliminates sparse inequality rows
// and every bound row.
#pragma once

#include "context/context.h"

// Marks the eliminated rows (rowEliminated, rowShift, numElimRows,
// elimJacNnz), builds their Jacobian A_E in compressed rows with the
// position of each barrier Jacobian entry in it, and the pattern of the
// upper triangle of A_E^T A_E (ataRows, ataCols, ataNnz, ataDiagCount).
// Returns 0, or the failing result of the sparse product (1 out of memory).
int buildForm3Elimination(ZV_context *zc);
