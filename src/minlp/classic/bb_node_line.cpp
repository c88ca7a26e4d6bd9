// The node line of the standard branch and bound's MIP log: node count and
// active nodes, the integer infeasibilities or the failure of the node
// solve, the mark, the best bound and incumbent and, above output level 1,
// the elapsed time. Lines of fractional nodes are thinned by mip_outinterval.
#include <cstdio>

#include "minlp/classic/bb_record.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/solver_services.h"

namespace {

constexpr int kLineSize = 320;
constexpr int32_t kUnboundedCode = -300;
constexpr int32_t kNoRelaxationCode = -999;

const char *markText(int32_t mark) {
  switch (mark) {
    case BB_MARK_NONE:
    case BB_MARK_FINAL:
      return "  ";
    case BB_MARK_PRUNED:
      return "pr";
    case BB_MARK_FEASIBLE:
      return " f";
    default:
      return "??";
  }
}

bool solvedCode(int32_t rc) { return rc == 0 || (rc >= -199 && rc <= -100); }

}  // namespace

void BBprintNodeLine(MINLPbb *bb, int32_t iinf, int32_t rc, int32_t mark, double value) {
  MINLPsolver *solver = bb->pSolver;
  const SolverOptions &o = bb->pCtx->options;
  const int32_t outlevel = o.mip_outlevel;
  if (outlevel == 0) return;
  const int32_t interval = o.mip_outinterval > 0 ? o.mip_outinterval : 1;
  if (MINLPgetNumNodes(solver) % interval != 0 && iinf != 0 && mark != BB_MARK_FINAL) return;
  const bool brief = outlevel == 1;
  const NodeLinePieces s = MINLPnodeLinePieces(solver, outlevel);
  const char *m = markText(mark);
  char line[kLineSize];
  if (solvedCode(rc) && iinf >= 0) {
    const char star = iinf == 0 ? '*' : ' ';
    if (brief) {
      std::snprintf(line, sizeof line, "%c %s  %6d  %14.6e %s  %s\n", star, s.p, iinf, value, m, s.b);
    } else {
      std::snprintf(line, sizeof line, "%c %s  %6d  %10.2e %s  %s %s\n", star, s.p, iinf, value, m, s.b, s.t);
    }
  } else if (solvedCode(rc)) {
    if (brief) {
      std::snprintf(line, sizeof line, "%c %s          %14.6e %s  %s\n", ' ', s.p, value, m, s.b);
    } else {
      std::snprintf(line, sizeof line, "%c %s          %10.2e %s  %s %s\n", ' ', s.p, value, m, s.b, s.t);
    }
  } else if (rc >= -299 && rc <= -200) {
    std::snprintf(line, sizeof line, "  %s %s   INFEASIBLE  %s  %s %s\n", s.p, s.g, m, s.b, s.t);
  } else if (rc == kUnboundedCode) {
    std::snprintf(line, sizeof line, "  %s %s    UNBOUNDED  %s  %s %s\n", s.p, s.g, m, s.b, s.t);
  } else if (rc == kNoRelaxationCode) {
    std::snprintf(line, sizeof line, "  %s %s  NORELAX %3d %s  %s %s\n", s.p, s.g, rc, m, s.b, s.t);
  } else {
    std::snprintf(line, sizeof line, "  %s %s   FAILED %3d %s  %s %s\n", s.p, s.g, rc, m, s.b, s.t);
  }
  MINLPprintMessage(solver, line);
  if (MINLPgetAbsGap(solver) < -o.mip_opt_gap_abs)
    MINLPprintMessage(solver, "  WARNING -- optimality gap is negative\n");
}
