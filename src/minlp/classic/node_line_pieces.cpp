// Node line pieces of the classic MIP log (see node_line_pieces.h).
#include "minlp/classic/node_line_pieces.h"

#include <cstdio>

#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"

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
  NodeLinePieces pieces{};
  const int32_t active = solver->pTree != nullptr ? TREEgetNumActive(solver->pTree) : 0;
  std::snprintf(pieces.p, sizeof pieces.p, "%6d  %6d", solver->nNumNodes, active);
  std::snprintf(pieces.g, sizeof pieces.g, "%s", outlevel == 1 ? "         " : "     ");
  if (outlevel != 1) std::snprintf(pieces.t, sizeof pieces.t, "%10.3f", zorvan::mip_solve_seconds(solver->pCtx));
  MINLPformatBoundsPiece(solver, outlevel, pieces.b, sizeof pieces.b);
  return pieces;
}

void MINLPprintRoundingLine(const MINLPsolver *solver, int32_t outlevel, double obj) {
  ZV_context *ctx = solver->pCtx;
  const int32_t active = solver->pTree != nullptr ? TREEgetNumActive(solver->pTree) : 0;
  if (outlevel == 1) {
    logMessage(ctx, "* %6d  %6d  %6s  %14s  r  %14s  %14.6e\n", solver->nNumNodes, active, "", "", "", obj);
  } else {
    logMessage(ctx, "* %6d  %6d  %6s  %10s  r  %10s  %10.2e  %10.3f\n", solver->nNumNodes, active, "", "", "", obj,
               zorvan::mip_solve_seconds(ctx));
  }
}
