// The node line of the standard branch and bound's MIP log: node count and
// active nodes, the integer infeasibilities or the failure of the node
// solve, the mark, the best bound and incumbent and, above output level 1,
// the elapsed time. Lines of fractional nodes are thinned by mip_outinterval.
#include <cstdio>

#include "minlp/classic/bb_record.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"

namespace {

constexpr int kPieceSize = 64;
constexpr int kLineSize = 256;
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
  const int32_t outlevel = bb->pCtx->options.mip_outlevel;
  if (outlevel == 0) return;
  const int32_t interval = bb->pCtx->options.mip_outinterval > 0 ? bb->pCtx->options.mip_outinterval : 1;
  if (MINLPgetNumNodes(solver) % interval != 0 && iinf != 0 && mark != BB_MARK_FINAL) return;
  const bool brief = outlevel == 1;
  char p[kPieceSize], b[kPieceSize], t[kPieceSize], line[kLineSize];
  std::snprintf(p, sizeof p, "%6d  %6d", MINLPgetNumNodes(solver), TREEgetNumActive(bb->pTree));
  const char *g = brief ? "         " : "     ";
  t[0] = '\0';
  if (!brief) std::snprintf(t, sizeof t, "%10.3f", zorvan::mip_solve_seconds(bb->pCtx));
  MINLPformatBounds(solver, outlevel, b, sizeof b);
  const char *m = markText(mark);
  if (solvedCode(rc) && iinf >= 0) {
    const char star = iinf == 0 ? '*' : ' ';
    if (brief) {
      std::snprintf(line, sizeof line, "%c %s  %6d  %14.6e %s  %s\n", star, p, iinf, value, m, b);
    } else {
      std::snprintf(line, sizeof line, "%c %s  %6d  %10.2e %s  %s %s\n", star, p, iinf, value, m, b, t);
    }
  } else if (solvedCode(rc)) {
    if (brief) {
      std::snprintf(line, sizeof line, "%c %s          %14.6e %s  %s\n", ' ', p, value, m, b);
    } else {
      std::snprintf(line, sizeof line, "%c %s          %10.2e %s  %s %s\n", ' ', p, value, m, b, t);
    }
  } else if (rc >= -299 && rc <= -200) {
    std::snprintf(line, sizeof line, "  %s %s   INFEASIBLE  %s  %s %s\n", p, g, m, b, t);
  } else if (rc == kUnboundedCode) {
    std::snprintf(line, sizeof line, "  %s %s    UNBOUNDED  %s  %s %s\n", p, g, m, b, t);
  } else if (rc == kNoRelaxationCode) {
    std::snprintf(line, sizeof line, "  %s %s  NORELAX %3d %s  %s %s\n", p, g, rc, m, b, t);
  } else {
    std::snprintf(line, sizeof line, "  %s %s   FAILED %3d %s  %s %s\n", p, g, rc, m, b, t);
  }
  MINLPprintMessage(solver, line);
  MINLPwarnNegativeGap(solver);
}
