// The pieces of a node line of the classic methods' MIP log: P the node
// count and active nodes, G the gap filler of the failure lines, T the
// elapsed time (empty at mip_outlevel 1) and B the root's bound with the
// incumbent objective.
#pragma once

#include <cstddef>
#include <cstdint>

#include "minlp/classic/solver.h"

constexpr size_t kNodeLinePieceSize = 64;

struct NodeLinePieces {
  char p[kNodeLinePieceSize];
  char g[kNodeLinePieceSize];
  char t[kNodeLinePieceSize];
  char b[kNodeLinePieceSize];
};

// B alone: "%14.6e  %14.6e" (mip_outlevel 1) or "%10.2e  %10.2e " with the
// root's bound and the incumbent, the bound and blanks without incumbent.
void MINLPformatBoundsPiece(const MINLPsolver *solver, int32_t outlevel, char *out, size_t size);
NodeLinePieces MINLPnodeLinePieces(const MINLPsolver *solver, int32_t outlevel);
// The log line of a rounding that found a better point, through logMessage.
void MINLPprintRoundingLine(const MINLPsolver *solver, int32_t outlevel, double obj);
