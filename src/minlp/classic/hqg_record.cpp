// Creation and release of the hybrid method's record: the solver's tree,
// rows and bounds borrowed, the rounding record and the master owned.
#include <new>

#include "context/fatal_error.h"
#include "cuts/linear_row_store.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/hqg.h"
#include "minlp/classic/hqg_method.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_lifecycle.h"

// Fills a zeroed record with the caller's pointers and sets it to the start state. The master
// stays null until hqgStart makes it, so HQGfree may meet a record without one. Failing to get
// memory for the record throws -503 instead of returning null.
MINLPhqg *HQGcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, MINLPtree *tree,
                    MINLPpseudo *pseudo, MINLPlincons *lincons, double *xLoBnds, double *xUpBnds) {
  auto *hqg = new (std::nothrow) MINLPhqg{};
  if (hqg == nullptr) throw ZvFatalError{-503};
  hqg->pCtx = ctx;
  hqg->pSolver = solver;
  hqg->nState = HQG_STATE_START;
  hqg->nDebug = nDebug;
  hqg->fDebug = fDebug;
  hqg->pTree = tree;
  hqg->pLincons = lincons;
  hqg->pPseudo = pseudo;
  hqg->pXLoBnds = xLoBnds;
  hqg->pXUpBnds = xUpBnds;
  hqg->nIinf = -1;
  hqg->nUseCutPools = MINLPgetUseCutPools(solver);
  hqg->pNodeSolve = NODEsolveRelaxation;
  try {
    hqg->pRound = HEURroundCreate(ctx, nDebug, fDebug);
  } catch (...) {
    // The caller has no pointer to the record yet, so it must be released here before the
    // exception goes on.
    delete hqg;
    throw;
  }
  return hqg;
}

void HQGfree(MINLPhqg *hqg, ZV_context *ctx) {
  if (hqg == nullptr) return;
  // Only the two owned parts go; tree, rows and bounds remain with the solver.
  HEURroundFree(hqg->pRound, ctx);
  LINCONSfree(hqg->pMaster);
  delete hqg;
}
