// The LP subproblem as a fixed-column MPS file (option act_lpdumpmps).
#pragma once

#include <cstdint>
#include <string>

#include "context/context.h"

// "LP_<iteration + 1>_<LP solve of the iteration + 1>_<parametric solves>.mps"
// for the LP about to be solved.
std::string lpDumpFileName(const ZV_context *zc);

// A row ('C') or column ('X') name in its field: the name, then
// 9 - (digits) spaces, never fewer than 3.
std::string mpsDumpNameField(char prefix, int32_t index);

// Writes the block's LP to lpDumpFileName() under outdir (appending when
// outappend is set); a file that cannot be opened is reported and skipped.
void dumpLpMps(ZV_context *zc);
