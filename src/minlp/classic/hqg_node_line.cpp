// The node line of the hybrid method's MIP log: the standard pieces with the
// method's marks ("pr" pruned, " f" fathomed or integer feasible, "re"
// re-queued, "ri" fixed-integer NLP infeasible) and a form for the line
// before the first node; emitted through MINLPprintMessage.
#include <cstdio>

#include "minlp/classic/hqg_method.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_services.h"

namespace {

// Turns one node's outcome into one line of log text. HQGprintNodeLine first decides from the
// output level and the node interval whether to print, then fetches the shared text pieces and the
// two-character mark. Before the first node is counted it writes a short form itself; afterwards
// formatLine picks a layout from the return code and the count of fractional integers. The text is
// built in a stack buffer of this size, and snprintf cuts off what doesn't fit.
constexpr int kLineSize = 320;
constexpr int32_t kUnbounded = -300;

// Each text is two characters wide, so the columns after the mark stay aligned. NONE and FINAL
// print alike; FINAL differs only in getting past the interval filter of HQGprintNodeLine.
const char *markText(int32_t mark) {
  switch (mark) {
    case HQG_MARK_NONE:
    case HQG_MARK_FINAL:
      return "  ";
    case HQG_MARK_PRUNED:
      return "pr";
    case HQG_MARK_FEASIBLE:
      return " f";
    case HQG_MARK_REQUEUED:
      return "re";
    case HQG_MARK_INFEASIBLE:
      return "ri";
    default:
      return "??";
  }
}

// The line of a node count above 0.
void formatLine(char *line, int32_t outlevel, int32_t iinf, int32_t rc, const char *m, double value,
                const NodeLinePieces &s) {
  if (MINLPnodeLineSolved(rc) && iinf == -1) {
    MINLPformatValueLine(line, kLineSize, outlevel, value, m, s);
  } else if (MINLPnodeLineSolved(rc) && iinf <= 0) {
    // A count of -1 was taken by the branch above, so the star goes only to a point with no
    // fractional integer.
    MINLPformatPointLine(line, kLineSize, outlevel, iinf == 0 ? '*' : ' ', iinf, value, m, s);
  } else if (MINLPnodeLineSolved(rc)) {
    // Level 1 leaves out the last piece, s.t, and its wider gap keeps the layout apart from the
    // fuller form.
    if (outlevel == 1) {
      std::snprintf(line, kLineSize, "%c %s  %6d                 %s  %s\n", ' ', s.p, iinf, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "%c %s  %6d             %s  %s %s\n", ' ', s.p, iinf, m, s.b, s.t);
    }
  } else if (iinf <= 0) {
    // A pruned master arrives with iinf = -1 and lands here, so the INFEASIBLE layout below serves
    // only nodes whose count is positive.
    MINLPformatFailureLine(line, kLineSize, rc, m, s);
  } else if (MINLPcodeInfeasible(rc)) {
    std::snprintf(line, kLineSize, "  %s  %6d     INFEASIBLE  %s  %s %s\n", s.p, iinf, m, s.b, s.t);
  } else if (rc == kUnbounded) {
    std::snprintf(line, kLineSize, "  %s  %6d      UNBOUNDED  %s  %s %s\n", s.p, iinf, m, s.b, s.t);
  } else {
    std::snprintf(line, kLineSize, "  %s  %6d      FAILED %3d %s  %s %s\n", s.p, iinf, rc, m, s.b, s.t);
  }
}

}  // namespace

void HQGprintNodeLine(MINLPhqg *hqg, int32_t iinf, int32_t rc, int32_t mark, double value) {
  MINLPsolver *solver = hqg->pSolver;
  const int32_t outlevel = hqg->pCtx->options.mip_outlevel;
  if (outlevel == 0) return;
  // Off the interval a line still appears for an integer feasible point (iinf 0) or the final
  // mark. A count of -1 isn't 0, so master lines obey the interval.
  if (MINLPnodeOffInterval(solver) && iinf != 0 && mark != HQG_MARK_FINAL) return;
  const NodeLinePieces s = MINLPnodeLinePieces(solver, outlevel);
  const char *m = markText(mark);
  char line[kLineSize];
  // With no node counted, iinf and rc are ignored and just the value is shown.
  if (MINLPgetNumNodes(solver) == 0) {
    if (outlevel == 1) {
      std::snprintf(line, kLineSize, "  %s        %14.6e %s  %s\n", s.p, value, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "  %s        %14.6e %s  %s %s\n", s.p, value, m, s.b, s.t);
    }
    MINLPprintMessage(solver, line);
    return;
  }
  formatLine(line, outlevel, iinf, rc, m, value, s);
  MINLPemitNodeLine(solver, line);
}
