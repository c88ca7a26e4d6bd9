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
// True when the node count is not a multiple of mip_outinterval (an interval
// below 1 counts as 1), so that a thinned-out line is left out.
bool MINLPnodeOffInterval(const MINLPsolver *solver);
// Node solve codes the lines show as solved: 0 and -100..-199.
bool MINLPnodeLineSolved(int32_t rc);
// The line of a solved point with its count of integer infeasibilities:
// "%c P  %6d  VALUE M  B" and, above mip_outlevel 1, " T"; VALUE is %14.6e
// at mip_outlevel 1, else %10.2e.
void MINLPformatPointLine(char *line, size_t size, int32_t outlevel, char star, int32_t iinf, double value,
                          const char *mark, const NodeLinePieces &s);
// The same line without the count: "  P          VALUE M  B" and " T".
void MINLPformatValueLine(char *line, size_t size, int32_t outlevel, double value, const char *mark,
                          const NodeLinePieces &s);
// The line of a failed node solve, "  P G" then INFEASIBLE (infeasible
// codes), UNBOUNDED (-300) or "FAILED %3d" with the code, then "M  B T".
void MINLPformatFailureLine(char *line, size_t size, int32_t rc, const char *mark, const NodeLinePieces &s);
// A finished node line through MINLPprintMessage, followed by a warning
// when the gap is below -mip_opt_gap_abs.
void MINLPemitNodeLine(MINLPsolver *solver, const char *line);
// The log line of a rounding that found a better point, through logMessage.
void MINLPprintRoundingLine(const MINLPsolver *solver, int32_t outlevel, double obj);
