// Solving a node's subproblem and copying its model-space results back; the
// subproblem's output callback; detaching and reporting the subproblem; and
// the host's MIP node callback (0, or -504 / -500 when the host stops or fails).
#include <algorithm>
#include <string>

#include "context/alloc.h"
#include "eval/eval_protocol.h"
#include "minlp/classic/node_subproblem.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kRuleWidth = 79;
constexpr int32_t kHostStop = -504;
constexpr int32_t kHostFailure = -500;
constexpr int32_t kNoSubproblem = -600;  // solve asked of a node that was never built

void printRule(ZV_context *sub) { logMessage(sub, "%s\n", std::string(kRuleWidth, '*').c_str()); }

template <typename T>
void copyValues(const T *from, int64_t count, T *to) {
  // Missing arrays and empty ranges are skipped, which covers dimensions of 0, for which no array
  // was made, and outputs the caller left out.
  if (from != nullptr && to != nullptr && count > 0) std::copy(from, from + count, to);
}

}  // namespace

int32_t NODEsolveRelaxation(MINLPnode *node, double xOut[], double lambdaOut[], double *objOut, double cOut[],
                            void *user, int32_t *itersOut, double *absFeasOut, double *relFeasOut, double *absOptOut,
                            double *relOptOut, float *evalTimeOut) {
  ZV_context *sub = node->pSubCtx;
  MINLPsubproblem *rec = node->pSubRec;
  // This return comes before any output is written, so the caller's variables keep their old
  // values and only the code tells.
  if (sub == nullptr || rec == nullptr) return kNoSubproblem;
  const bool root = node->pParent == nullptr;
  if (root) {
    logMessage(sub, "\n");
    printRule(sub);
  }
  // The context's user pointer is the record, and the caller's own pointer travels inside it. Both
  // must be in place before ZV_solve, since callbacks can run during the solve.
  rec->pUser = user;
  sub->userParams = rec;
  // The code is returned unchanged at the end, and the results below are fetched whatever it says.
  // The caller must check it before relying on the point.
  const int32_t rc = ZV_solve(sub);
  int status = 0;
  (void)ZV_get_solution(sub, &status, objOut, node->pSubX, node->pSubLambda);
  *absFeasOut = ZVL_get_abs_feas_error(sub);
  *relFeasOut = ZVL_get_rel_feas_error(sub);
  *absOptOut = ZVL_get_abs_opt_error(sub);
  *relOptOut = ZVL_get_rel_opt_error(sub);
  *itersOut = sub->nLPIters;
  *evalTimeOut = sub->timers != nullptr ? sub->timers->wallTotal[TIMER_SLOT_ALL_CALLBACKS] : 0.0f;
  // These are the model's sizes, not the subproblem's, so extra variables and rows of a larger
  // subproblem are left out of the copies.
  const int32_t n = rec->nAppN, m = rec->nAppM;
  copyValues(node->pSubX, n, xOut);
  if (node->nSubIsNLP == 1) {
    if (lambdaOut != nullptr && node->pSubLambda != nullptr) {
      copyValues(node->pSubLambda, m, lambdaOut);
      // Bound multipliers follow all subproblem rows, not just the model's. With 3 variables, 2
      // model rows and 4 subproblem rows, entries 0 and 1 are the row multipliers, 2 and 3 are
      // skipped, and 4 to 6 land in lambdaOut[2] to [4].
      copyValues(node->pSubLambda + rec->nSubM, n, lambdaOut + m);
    }
    if (node->pSubC != nullptr) {
      (void)ZVL_get_constraint_values(sub, node->pSubC);
      copyValues(node->pSubC, m, cOut);
    }
  }
  if (root) {
    logMessage(sub, "Zorvan finished solve of root node relaxation\n");
  } else {
    printRule(sub);
    logMessage(sub, "**  Ended solve of a continuous subproblem\n");
  }
  printRule(sub);
  logMessage(sub, "\n");
  return rc;
}

int NODEsubOutput(const char *text, void *record) {
  auto *rec = static_cast<MINLPsubproblem *>(record);
  if (rec == nullptr || text == nullptr) return 0;
  if (rec->nMipOutLevel == 3 && rec->nPrintRoot != 0 && rec->pParentCtx != nullptr) {
    // Passing the text through "%s" keeps percent signs in it from being read as a format.
    logMessage(rec->pParentCtx, "%s", text);
  }
  // The two destinations are independent, so one piece of text can go to both. Flushing after each
  // piece keeps the debug file complete up to the last output if the process ends abruptly.
  if (rec->nDebug != 0 && rec->fDebug != nullptr && rec->nOutSub != 0) {
    std::fputs(text, rec->fDebug);
    std::fflush(rec->fDebug);
  }
  return 0;
}

int32_t NODEclearSubproblem(ZV_context *ctx, MINLPnode *node, int32_t makeOwnPool) {
  if (makeOwnPool != 0 && node->pParent != nullptr) {
    // The pool pointer is simply overwritten, so the node must not hold an own pool when one is
    // requested.
    node->pOwnCuts = poolCreate(ctx, node, CUTS_POOL_OWN, node->pParent->nNumLocalCuts);
  }
  node->pSubCtx = nullptr;
  node->pSubRec = nullptr;
  // The arrays are set to null rather than freed, unlike in NODEfreeSubproblem. The new owner must
  // have taken the pointers before this call, or they are lost.
  for (double **array : NODEsubproblemArrays(node)) *array = nullptr;
  return 0;
}

void NODEprintSubStats(const MINLPnode *node, FILE *file) {
  ZV_context *sub = node->pSubCtx;
  if (file == nullptr) return;
  std::fprintf(file, "  Final abs feas error = %10.5e\n", ZVL_get_abs_feas_error(sub));
  std::fprintf(file, "  Final abs opt error  = %10.5e\n", ZVL_get_abs_opt_error(sub));
  std::fprintf(file, "  # of iterations      = %8d\n", ZVL_get_number_major_iters(sub));
  std::fprintf(file, "  # of function evals  = %8d\n", ZVL_get_number_FC_evals(sub));
  std::fprintf(file, "  # of gradient evals  = %8d\n", ZVL_get_number_GA_evals(sub));
  std::fprintf(file, "  # of Hessian evals   = %8d\n", ZVL_get_number_H_evals(sub));
  std::fprintf(file, "  # of Hessian-vector  = %8d\n", ZVL_get_number_HV_evals(sub));
}

int32_t NODEcallNodeCallback(ZV_context *ctx, MINLPnode *node) {
  if (ctx->mipNodeCallback == nullptr) return 0;
  ZV_context *sub = node->pSubCtx;
  // The node's arrays are refreshed from the last solve so the host sees current values. Without a
  // subproblem the callback still runs, with a null context.
  if (sub != nullptr) {
    int status = 0;
    double obj = 0.0;
    (void)ZVL_get_solution(sub, &status, &obj, node->pSubX, node->pSubLambda);
    if (node->pSubC != nullptr) (void)ZVL_get_constraint_values(sub, node->pSubC);
  }
  const int result = ctx->mipNodeCallback(sub, node->pSubX, node->pSubLambda, ctx->mipNodeUserParams);
  if (result >= 0) return 0;
  // Both kinds of negative result end the whole solve, not just this node, so the state is set
  // before they are told apart.
  ctx->solveState = SOLVE_STATE_DONE;
  if (result == kHostStop) {
    logMessage(ctx, "\nEXIT: User routine for node_callback returned %d.\n", kHostStop);
    ctx->returnCode = kHostStop;
    return kHostStop;
  }
  // The host's own code appears only in the log: a result of -7 is printed as -7 but stored and
  // returned as -500.
  logMessage(ctx, "\nERROR: User routine for node_callback returned %d.\n", result);
  logMessage(ctx, "       User's node operation apparently failed.\n");
  ctx->returnCode = kHostFailure;
  return kHostFailure;
}
