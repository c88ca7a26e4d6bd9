// Counters of the classic methods (nodes, subproblem solves under
// mip_maxsolves: 0 or -405 / -415, iterations), integrality tests of a point,
// the gaps, and the transfer of the results into the context's MIP fields.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "linalg/tolerance.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "zorvan.h"

namespace {

// Keeps the solver's running totals and derives the gaps from them. Each subproblem is bracketed
// by MINLPbeginSubproblem, which enforces the solve limit, and MINLPendSubproblem, which adds
// iterations and time. MINLPupdateContextStats then copies totals, gaps and incumbent into the
// context, where the node callback can read them. The integrality helpers work on a point alone
// and change no counter.
constexpr int kSubproblemTimeSlot = 5;
constexpr int32_t kObjMaximize = 1;

bool integerType(int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

// Without a type array every variable counts as continuous, so the integer counts come out as 0.
int32_t typeOf(const ZV_context *ctx, int32_t j) {
  return ctx->app_xType != nullptr ? ctx->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
}

}  // namespace

int32_t MINLPcountIntVars(const ZV_context *ctx) {
  int32_t count = 0;
  for (int32_t j = 0; j < ctx->app_n; ++j) count += integerType(typeOf(ctx, j)) ? 1 : 0;
  return count;
}

// Counts integer and binary variables farther than mip_integer_tol from an integer. For two
// integer variables at 1.0 and 2.5 and a small tolerance the result is 1.
int32_t MINLPcountIntInfeasible(const ZV_context *ctx, const double x[]) {
  int32_t count = 0, value = 0;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (integerType(typeOf(ctx, j)) && isIntegral(x[j], ctx->options.mip_integer_tol, &value) == 0) ++count;
  }
  return count;
}

// Gives one entry per variable. A 0 can mean a continuous variable or an integer one at 0, so the
// variable's type is needed to tell them apart; a fractional value gets kMipNotIntegral.
void MINLProundIntegers(const ZV_context *ctx, const double x[], int32_t out[]) {
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    int32_t value = 0;
    if (!integerType(typeOf(ctx, j))) {
      out[j] = 0;
    } else {
      out[j] = isIntegral(x[j], ctx->options.mip_integer_tol, &value) != 0 ? value : kMipNotIntegral;
    }
  }
}

int32_t MINLPbeginSubproblem(MINLPsolver *solver, const char *label) {
  const int32_t limit = solver->pCtx->options.mip_maxsolves;
  const bool debug = solver->nDebug == 1 && solver->fDebug != nullptr;
  // A limit of 0 or less means none. With a limit of 3, solves are admitted at counts 0, 1 and 2,
  // and the fourth request is refused without raising the count.
  if (limit <= 0 || solver->nNumSolves < limit) {
    solver->nNumSolves += 1;
    if (debug) {
      std::fprintf(solver->fDebug, "\n[%5d] Initializing new Zorvan to solve %s\n", solver->nNumSolves, label);
      std::fflush(solver->fDebug);
    }
    return 0;
  }
  if (debug) std::fputs("Maximum number of NLP solves reached.\n", solver->fDebug);
  return solver->nHaveIncumbent != 0 ? kMipMaxSolvesWithIncumbent : kMipMaxSolvesNoIncumbent;
}

void MINLPendSubproblem(int32_t status, MINLPsolver *solver, MINLPnode *node, int32_t iterations, double obj,
                        double time) {
  ZV_context *ctx = solver->pCtx;
  solver->nNumIters += iterations;
  if (ctx->timers != nullptr) ctx->timers->wallTotal[kSubproblemTimeSlot] += static_cast<float>(time);
  // Totals and the last objective are stored before the debug check below, so they are kept when
  // debugging is off.
  ctx->mipLastNodeObj = obj;
  if (solver->nDebug == 0 || solver->fDebug == nullptr) return;
  std::fprintf(solver->fDebug, "Zorvan finished with status %d\n", status);
  std::fprintf(solver->fDebug, "  Final objective = %24.16e\n", obj);
  if (node != nullptr && node->pSubCtx != nullptr) NODEprintSubStats(node, solver->fDebug);
  std::fputs("\n", solver->fDebug);
  std::fflush(solver->fDebug);
}

void MINLPcountNode(MINLPsolver *solver) {
  if (solver != nullptr) solver->nNumNodes += 1;
}

double MINLPgetRootBound(const MINLPsolver *solver) {
  if (solver->pTree != nullptr && TREEgetRoot(solver->pTree) != nullptr) {
    return NODEgetBound(TREEgetRoot(solver->pTree));
  }
  // With no root there is no bound yet, so the weakest one for the objective's sense is returned.
  return solver->pCtx->objGoal == kObjMaximize ? DBL_MAX : -DBL_MAX;
}

// Measures the incumbent against the root's bound, which reflects the nodes below only after
// NODEpropagateBound has carried their bounds up. Without an incumbent the gap is DBL_MAX.
double MINLPgetAbsGap(const MINLPsolver *solver) {
  if (solver == nullptr || solver->nHaveIncumbent == 0) return DBL_MAX;
  return std::fabs(solver->dIncumbentObj - MINLPgetRootBound(solver));
}

double MINLPgetRelGap(const MINLPsolver *solver) {
  if (solver == nullptr || solver->nHaveIncumbent == 0) return DBL_MAX;
  // The divisor is at least 1, which avoids dividing by an objective near 0. Incumbent 50 with
  // bound 45 gives 5 / 50 = 0.1; incumbent 0.5 with bound 0.3 gives 0.2 / 1 = 0.2.
  return MINLPgetAbsGap(solver) / std::max(1.0, std::fabs(solver->dIncumbentObj));
}

int32_t MINLPgetNumNodes(const MINLPsolver *solver) { return solver != nullptr ? solver->nNumNodes : 0; }
int32_t MINLPgetNumSubproblems(const MINLPsolver *solver) { return solver != nullptr ? solver->nNumSolves : 0; }
int32_t MINLPgetNumIters(const MINLPsolver *solver) { return solver != nullptr ? solver->nNumIters : 0; }

int32_t MINLPupdateContextStats(MINLPsolver *solver, MINLPnode *node) {
  if (solver == nullptr || solver->pTree == nullptr) return 0;
  ZV_context *ctx = solver->pCtx;
  ctx->mipNumNodes = solver->nNumNodes;
  ctx->mipNumSolves = solver->nNumSolves;
  ctx->mipAbsGap = MINLPgetAbsGap(solver);
  ctx->mipIncumbentFound = solver->nHaveIncumbent;
  ctx->mipRelGap = MINLPgetRelGap(solver);
  const int32_t n = ctx->app_n;
  if (solver->nHaveIncumbent != 0 && solver->pIncumbentX != nullptr && n > 0) {
    // The array is allocated at the first incumbent and reused later; it has room for n + 1
    // values, of which n are copied.
    if (ctx->app_xMipIncumbent == nullptr) allocDoubles(ctx, &ctx->app_xMipIncumbent, static_cast<uint64_t>(n) + 1);
    std::copy(solver->pIncumbentX, solver->pIncumbentX + n, ctx->app_xMipIncumbent);
  }
  // Written even without an incumbent, so readers must check mipIncumbentFound first.
  ctx->mipIncumbentObj = solver->dIncumbentObj;
  ctx->mipRelaxBound = MINLPgetRootBound(solver);
  // The callback comes last so that it sees the updated fields. Only a negative code is passed on;
  // a positive one becomes 0.
  if (node == nullptr || ctx->mipNodeCallback == nullptr) return 0;
  const int32_t rc = NODEcallNodeCallback(ctx, node);
  return rc < 0 ? rc : 0;
}
