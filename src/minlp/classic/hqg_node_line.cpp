// The node line of the hybrid method's MIP log: the standard pieces with the
// method's marks ("pr" pruned, " f" fathomed or integer feasible, "re"
// re-queued, "ri" fixed-integer NLP infeasible) and a form for the line
// before the first node; emitted through MINLPprintMessage.
#include <cstdio>

#include "minlp/classic/hqg_method.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/solver_services.h"

namespace {

constexpr int kLineSize = 320;
constexpr int32_t kUnbounded = -300;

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

bool acceptable(int32_t rc) { return rc == 0 || (rc >= -199 && rc <= -100); }
bool infeasible(int32_t rc) { return rc >= -299 && rc <= -200; }

// The line of a node count above 0.
void formatLine(char *line, int32_t outlevel, int32_t iinf, int32_t rc, const char *m, double value,
                const NodeLinePieces &s) {
  const bool one = outlevel == 1;
  if (acceptable(rc) && iinf == -1) {
    if (one) {
      std::snprintf(line, kLineSize, "  %s          %14.6e %s  %s\n", s.p, value, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "  %s          %10.2e %s  %s %s\n", s.p, value, m, s.b, s.t);
    }
  } else if (acceptable(rc) && iinf <= 0) {
    const char star = iinf == 0 ? '*' : ' ';
    if (one) {
      std::snprintf(line, kLineSize, "%c %s  %6d  %14.6e %s  %s\n", star, s.p, iinf, value, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "%c %s  %6d  %10.2e %s  %s %s\n", star, s.p, iinf, value, m, s.b, s.t);
    }
  } else if (acceptable(rc)) {
    if (one) {
      std::snprintf(line, kLineSize, "%c %s  %6d                 %s  %s\n", ' ', s.p, iinf, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "%c %s  %6d             %s  %s %s\n", ' ', s.p, iinf, m, s.b, s.t);
    }
  } else if (iinf <= 0 && infeasible(rc)) {
    std::snprintf(line, kLineSize, "  %s %s   INFEASIBLE  %s  %s %s\n", s.p, s.g, m, s.b, s.t);
  } else if (iinf <= 0 && rc == kUnbounded) {
    std::snprintf(line, kLineSize, "  %s %s    UNBOUNDED  %s  %s %s\n", s.p, s.g, m, s.b, s.t);
  } else if (iinf <= 0) {
    std::snprintf(line, kLineSize, "  %s %s   FAILED %3d %s  %s %s\n", s.p, s.g, rc, m, s.b, s.t);
  } else if (infeasible(rc)) {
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
  const SolverOptions &o = hqg->pCtx->options;
  const int32_t outlevel = o.mip_outlevel;
  if (outlevel == 0) return;
  const int32_t nodes = MINLPgetNumNodes(solver);
  if (o.mip_outinterval > 0 && nodes % o.mip_outinterval != 0 && iinf != 0 && mark != HQG_MARK_FINAL) return;
  const NodeLinePieces s = MINLPnodeLinePieces(solver, outlevel);
  const char *m = markText(mark);
  char line[kLineSize];
  if (nodes == 0) {
    if (outlevel == 1) {
      std::snprintf(line, kLineSize, "  %s        %14.6e %s  %s\n", s.p, value, m, s.b);
    } else {
      std::snprintf(line, kLineSize, "  %s        %14.6e %s  %s %s\n", s.p, value, m, s.b, s.t);
    }
    MINLPprintMessage(solver, line);
    return;
  }
  formatLine(line, outlevel, iinf, rc, m, value, s);
  MINLPprintMessage(solver, line);
  if (MINLPgetAbsGap(solver) < -o.mip_opt_gap_abs) MINLPprintMessage(solver, "  WARNING -- optimality gap is negative\n");
}
