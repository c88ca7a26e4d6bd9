// The variable block of the form-3 KKT system: H + δ_H I + A_E^T D A_E over
// the eliminated rows E, with D = λ/s of each eliminated row.
#pragma once

#include "context/context.h"
#include "linsys/linsys_data.h"

// Set-up, counting pass: kktForm3SumStart, kktForm3NoDiag and the entries
// of the variable rows added to rowFill.
void countKktForm3Block(ZV_context *zc, LinsysData *kkt);
// Set-up, placement pass of the variable rows (0-based rowStart, fill
// counters at 0): the diagonal when the sum lacks it, then the sum entries;
// kktDiagPos.
void placeKktForm3Block(ZV_context *zc, LinsysData *kkt);
// kktForm3RowTail (the Jacobian entries of each variable row) from the
// fill counters of the finished placement.
void finishKktForm3Counts(ZV_context *zc, const LinsysData *kkt);

// elimScale of the KKT record := D, and the values of A_E^T D A_E.
void formElimProduct(ZV_context *zc);
// Assembly: the sum H + A_E^T D A_E at the front of the values, then each
// variable row moved into its place from the last row to the first; the
// fill counters of the variable rows stop after the block.
void assembleKktForm3Block(ZV_context *zc, LinsysData *kkt);
