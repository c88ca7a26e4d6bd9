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

}  // namespace

void BBprintNodeLine(MINLPbb *bb, int32_t iinf, int32_t rc, int32_t mark, double value) {
  MINLPsolver *solver = bb->pSolver;
  const int32_t outlevel = bb->pCtx->options.mip_outlevel;
  if (outlevel == 0) return;
  if (MINLPnodeOffInterval(solver) && iinf != 0 && mark != BB_MARK_FINAL) return;
  const NodeLinePieces s = MINLPnodeLinePieces(solver, outlevel);
  const char *m = markText(mark);
  char line[kLineSize];
  if (MINLPnodeLineSolved(rc) && iinf >= 0) {
    MINLPformatPointLine(line, sizeof line, outlevel, iinf == 0 ? '*' : ' ', iinf, value, m, s);
  } else if (MINLPnodeLineSolved(rc)) {
    MINLPformatValueLine(line, sizeof line, outlevel, value, m, s);
  } else if (rc == kNoRelaxationCode) {
    std::snprintf(line, sizeof line, "  %s %s  NORELAX %3d %s  %s %s\n", s.p, s.g, rc, m, s.b, s.t);
  } else {
    MINLPformatFailureLine(line, sizeof line, rc, m, s);
  }
  MINLPemitNodeLine(solver, line);
}
