// The MIP log of the classic methods: the header by method and output level,
// the node lines (mark "*" for a point without fractional integer variable)
// and the emission of a finished line to the log and, framed, to the debug file.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Room for one whole node line; the formatter is given this size as its limit.
constexpr int kLineSize = 256;

// The fixed "%s" format keeps a percent sign in a line from being read as a conversion.
void printLines(ZV_context *ctx, std::initializer_list<const char *> lines) {
  for (const char *line : lines) logMessage(ctx, "%s", line);
}

}  // namespace

// The log gets the text in every case, the framed copy only with a positive debug level and an
// open debug file. The text must bring its own newline, since fputs adds none and the closing rule
// follows directly.
void MINLPprintMessage(MINLPsolver *solver, const char *text) {
  logMessage(solver->pCtx, "%s", text);
  if (solver->nDebug <= 0 || solver->fDebug == nullptr) return;
  FILE *f = solver->fDebug;
  std::fputs("----------------------------------------------------------------------------\n", f);
  std::fputs("   Node    Left    Iinf     Objective         Best relaxatn  Best incumbent\n", f);
  std::fputs("  ------  ------  ------  --------------     --------------  --------------\n", f);
  std::fputs(text, f);
  std::fputs("----------------------------------------------------------------------------\n", f);
  std::fputs("\n", f);
  // Flushing after each frame leaves it in the file even when the run ends abruptly later.
  std::fflush(f);
}

// The level decides whether the time column appears, and the limit differs by method: MISQP omits
// it at levels 1 and 2, the other methods only at level 1. At level 2, for example, MISQP prints
// no Real Time column while branch and bound does. Keep the columns in step with the pieces that
// MINLPprintNodeLine fills.
void MINLPprintHeader(ZV_context *ctx, int32_t outlevel) {
  if (outlevel == 0) return;
  logMessage(ctx, "\n");
  const bool misqp = ctx->options.mip_method == ZV_MIP_METHOD_MISQP;
  if (misqp && (outlevel == 1 || outlevel == 2)) {
    printLines(ctx, {"                                              Best\n",
                     "   Iter    fCount    Objective  FeasError   Incumbent  ||Step||  ||StepI||\n",
                     "  ------  --------  ----------  ---------  ----------  --------  ---------\n"});
  } else if (misqp) {
    printLines(ctx, {"                                              Best                          Cumulative\n",
                     "   Iter    fCount    Objective  FeasError   Incumbent  ||Step||  ||StepI||   Real Time\n",
                     "  ------  --------  ----------  ---------  ----------  --------  ---------  ----------\n"});
  } else if (outlevel == 1) {
    printLines(ctx, {"   Node    Left    Iinf     Objective         Best Relaxatn  Best Incumbent\n",
                     "  ------  ------  ------  --------------     --------------  --------------\n"});
  } else {
    printLines(ctx, {"                                            Best        Best     Cumulative\n",
                     "   Node    Left    Iinf    Objective     Relaxation   Incumbent   Real Time\n",
                     "  ------  ------  ------  ----------     ----------  ----------  ----------\n"});
  }
}

void MINLPprintNodeLine(MINLPsolver *solver, int32_t outlevel, int32_t nIinf, double value) {
  if (outlevel == 0) return;
  // Zeroing makes each piece an empty string, which the time piece stays at level 1.
  NodeLinePieces s{};
  // The second number stands under Left and is a constant 0 on these lines.
  std::snprintf(s.p, sizeof s.p, "%6d  %6d", solver->nNumNodes, 0);
  MINLPformatBoundsPiece(solver, outlevel, s.b, sizeof s.b);
  if (outlevel != 1) std::snprintf(s.t, sizeof s.t, "%10.3f", zorvan::mip_solve_seconds(solver->pCtx));
  char line[kLineSize];
  // A count of 0 fractional variables gives the mark '*'; a count of 3 gives a blank.
  MINLPformatPointLine(line, sizeof line, outlevel, nIinf != 0 ? ' ' : '*', nIinf, value, "  ", s);
  MINLPemitNodeLine(solver, line);
}

// Passing 0 as the count means that the root line carries the '*' mark.
void MINLPprintRootLine(MINLPsolver *solver, int32_t outlevel, double value) {
  MINLPprintNodeLine(solver, outlevel, 0, value);
}
