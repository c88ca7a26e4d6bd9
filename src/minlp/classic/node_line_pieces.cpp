// Node line pieces of the classic MIP log (see node_line_pieces.h).
#include "minlp/classic/node_line_pieces.h"

#include <cstdio>

#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"

namespace {

constexpr int32_t kUnboundedCode = -300;

}  // namespace

// Both forms have the same width, so what follows B stays in its column: 14 + 2 + 14 = 14 + 16 =
// 30 characters at outlevel 1, and 10 + 2 + 10 + 1 = 10 + 13 = 23 otherwise.
void MINLPformatBoundsPiece(const MINLPsolver *solver, int32_t outlevel, char *out, size_t size) {
  const double bound = MINLPgetRootBound(solver);
  const bool incumbent = MINLPhasIncumbent(solver) != 0;
  if (outlevel == 1) {
    if (incumbent) {
      std::snprintf(out, size, "%14.6e  %14.6e", bound, solver->dIncumbentObj);
    } else {
      std::snprintf(out, size, "%14.6e%16s", bound, "");
    }
  } else if (incumbent) {
    std::snprintf(out, size, "%10.2e  %10.2e ", bound, solver->dIncumbentObj);
  } else {
    std::snprintf(out, size, "%10.2e%13s", bound, "");
  }
}

NodeLinePieces MINLPnodeLinePieces(const MINLPsolver *solver, int32_t outlevel) {
  // Zeroing the pieces makes T a valid empty string at outlevel 1, where it is not written below;
  // the failure line prints T at any level.
  NodeLinePieces pieces{};
  const int32_t active = solver->pTree != nullptr ? TREEgetNumActive(solver->pTree) : 0;
  std::snprintf(pieces.p, sizeof pieces.p, "%6d  %6d", solver->nNumNodes, active);
  // The filler makes up for the narrower value column, so the mark of an INFEASIBLE line sits
  // under that of a value line. After P, outlevel 1 has 1 + 9 + 3 + 10 + 2 = 25 characters against
  // 10 + 14 + 1, and other levels have 21 in both.
  std::snprintf(pieces.g, sizeof pieces.g, "%s", outlevel == 1 ? "         " : "     ");
  if (outlevel != 1) std::snprintf(pieces.t, sizeof pieces.t, "%10.3f", zorvan::mip_solve_seconds(solver->pCtx));
  MINLPformatBoundsPiece(solver, outlevel, pieces.b, sizeof pieces.b);
  return pieces;
}

bool MINLPnodeOffInterval(const MINLPsolver *solver) {
  const int32_t interval = solver->pCtx->options.mip_outinterval;
  // With an interval of 10, node 20 gives false and node 23 true. The fallback to 1 also avoids a
  // division by zero and makes the result false for every count.
  return MINLPgetNumNodes(solver) % (interval > 0 ? interval : 1) != 0;
}

bool MINLPnodeLineSolved(int32_t rc) { return rc == 0 || (rc >= -199 && rc <= -100); }

void MINLPformatPointLine(char *line, size_t size, int32_t outlevel, char star, int32_t iinf, double value,
                          const char *mark, const NodeLinePieces &s) {
  if (outlevel == 1) {
    std::snprintf(line, size, "%c %s  %6d  %14.6e %s  %s\n", star, s.p, iinf, value, mark, s.b);
  } else {
    std::snprintf(line, size, "%c %s  %6d  %10.2e %s  %s %s\n", star, s.p, iinf, value, mark, s.b, s.t);
  }
}

// The ten blanks after P stand for the count column of MINLPformatPointLine (2 + 6 + 2), so values
// line up between the two kinds of line.
void MINLPformatValueLine(char *line, size_t size, int32_t outlevel, double value, const char *mark,
                          const NodeLinePieces &s) {
  if (outlevel == 1) {
    std::snprintf(line, size, "  %s          %14.6e %s  %s\n", s.p, value, mark, s.b);
  } else {
    std::snprintf(line, size, "  %s          %10.2e %s  %s %s\n", s.p, value, mark, s.b, s.t);
  }
}

void MINLPformatFailureLine(char *line, size_t size, int32_t rc, const char *mark, const NodeLinePieces &s) {
  if (MINLPcodeInfeasible(rc)) {
    std::snprintf(line, size, "  %s %s   INFEASIBLE  %s  %s %s\n", s.p, s.g, mark, s.b, s.t);
  } else if (rc == kUnboundedCode) {
    std::snprintf(line, size, "  %s %s    UNBOUNDED  %s  %s %s\n", s.p, s.g, mark, s.b, s.t);
  } else {
    // One blank follows the code here instead of two: a four-character code such as -500 overflows
    // %3d by one, which puts the mark back in its column.
    std::snprintf(line, size, "  %s %s   FAILED %3d %s  %s %s\n", s.p, s.g, rc, mark, s.b, s.t);
  }
}

void MINLPemitNodeLine(MINLPsolver *solver, const char *line) {
  MINLPprintMessage(solver, line);
  // The tolerance absorbs rounding: with mip_opt_gap_abs at 1e-6, a gap of -1e-9 passes silently
  // and one of -1e-3 warns.
  if (MINLPgetAbsGap(solver) < -solver->pCtx->options.mip_opt_gap_abs) {
    MINLPprintMessage(solver, "  WARNING -- optimality gap is negative\n");
  }
}

void MINLPprintRoundingLine(const MINLPsolver *solver, int32_t outlevel, double obj) {
  ZV_context *ctx = solver->pCtx;
  const int32_t active = solver->pTree != nullptr ? TREEgetNumActive(solver->pTree) : 0;
  // Empty strings printed with a width leave the count, value and bound columns blank, so the new
  // objective stands alone in the incumbent's place.
  if (outlevel == 1) {
    logMessage(ctx, "* %6d  %6d  %6s  %14s  r  %14s  %14.6e\n", solver->nNumNodes, active, "", "", "", obj);
  } else {
    logMessage(ctx, "* %6d  %6d  %6s  %10s  r  %10s  %10.2e  %10.3f\n", solver->nNumNodes, active, "", "", "", obj,
               zorvan::mip_solve_seconds(ctx));
  }
}
