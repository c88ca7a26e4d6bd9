// The MIP log of the classic methods: the header by method and output level,
// the node lines (mark "*" for a point without fractional integer variable)
// and the emission of a finished line to the log and, framed, to the debug file.
#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kPieceSize = 64;
constexpr int kLineSize = 256;

void printLines(ZV_context *ctx, std::initializer_list<const char *> lines) {
  for (const char *line : lines) logMessage(ctx, "%s", line);
}

}  // namespace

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
  std::fflush(f);
}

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

void MINLPformatBounds(const MINLPsolver *solver, int32_t outlevel, char *out, size_t size) {
  const double bound = MINLPgetRootBound(solver);
  if (outlevel == 1) {
    if (solver->nHaveIncumbent != 0) {
      std::snprintf(out, size, "%14.6e  %14.6e", bound, solver->dIncumbentObj);
    } else {
      std::snprintf(out, size, "%14.6e%16s", bound, "");
    }
  } else if (solver->nHaveIncumbent != 0) {
    std::snprintf(out, size, "%10.2e  %10.2e ", bound, solver->dIncumbentObj);
  } else {
    std::snprintf(out, size, "%10.2e%13s", bound, "");
  }
}

void MINLPwarnNegativeGap(MINLPsolver *solver) {
  if (MINLPgetAbsGap(solver) < -solver->pCtx->options.mip_opt_gap_abs) {
    MINLPprintMessage(solver, "  WARNING -- optimality gap is negative\n");
  }
}

void MINLPprintNodeLine(MINLPsolver *solver, int32_t outlevel, int32_t nIinf, double value) {
  if (outlevel == 0) return;
  ZV_context *ctx = solver->pCtx;
  char p[kPieceSize], w[kPieceSize], line[kLineSize];
  std::snprintf(p, sizeof p, "%6d  %6d", solver->nNumNodes, 0);
  const char *q = "  ";
  const char mark = nIinf != 0 ? ' ' : '*';
  MINLPformatBounds(solver, outlevel, w, sizeof w);
  if (outlevel == 1) {
    std::snprintf(line, sizeof line, "%c %s  %6d  %14.6e %s  %s\n", mark, p, nIinf, value, q, w);
  } else {
    std::snprintf(line, sizeof line, "%c %s  %6d  %10.2e %s  %s %10.3f\n", mark, p, nIinf, value, q, w,
                  zorvan::mip_solve_seconds(ctx));
  }
  MINLPprintMessage(solver, line);
  MINLPwarnNegativeGap(solver);
}

void MINLPprintRootLine(MINLPsolver *solver, int32_t outlevel, double value) {
  MINLPprintNodeLine(solver, outlevel, 0, value);
}
