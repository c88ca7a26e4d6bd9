// The root cutting-plane loop: cuts generated at the root's relaxation
// point, the relaxation rebuilt with them and solved again, for at most 21
// rounds while each round finds new cuts and improves the objective by at
// least mip_cutting_plane_reltol. Outcomes: the loop ends with the last
// relaxation code, or a failed rebuild ends the run (state 11, its code).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cuts/family_stats.h"
#include "cuts/knapsack_work.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/root_hooks.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/tree.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int32_t kMaxRounds = 21;
constexpr double kImprovementFloor = 1e-8;  // smallest |objective| the improvement is relative to
constexpr int32_t kTreeKnapsack = 2;
constexpr int kDebugAll = 1;
constexpr int32_t kObjMaximize = 1;
constexpr int32_t kFamilyLines = 5;

// The loop compares this sum before and after a round to see whether any family added cuts.
int32_t familyCutSum(ZV_context *ctx) {
  int32_t sum = 0;
  for (const CUTSfamilyStats &record : ctx->cutFamilyStats) sum += CUTSstatsRead(&record).cutsAdded;
  return sum;
}

FILE *debugFile(const MINLPsolver *solver) { return solver->nDebug == kDebugAll ? solver->fDebug : nullptr; }

// Record k of cutFamilyStats is printed with text k, so the texts have to stay in the order of the
// records.
void printFamilyLines(FILE *f, ZV_context *ctx) {
  static const char *const kLines[kFamilyLines] = {
      "\t# of knapsack cuts                = %8d\n", "\t# of zerohalf cuts                = %8d\n",
      "\t# of clique cuts                  = %8d\n", "\t# of mixed integer rounding cuts  = %8d\n",
      "\t# of lift and project cuts        = %8d\n"};
  for (int32_t k = 0; k < kFamilyLines; ++k) std::fprintf(f, kLines[k], CUTSstatsRead(&ctx->cutFamilyStats[k]).cutsAdded);
}

// The member pointer picks the counter to read; a root without a pool counts as 0.
int32_t poolCount(const CUTSpool *pool, int32_t CUTSpool::*field) { return pool != nullptr ? pool->*field : 0; }

// Relative gain, positive when cuts tighten the relaxation: the objective rises when minimizing
// and falls when maximizing. Minimizing from 10 to 10.5 gives 0.5 / 10 = 0.05, as does maximizing
// from 10 to 9.5. From 0 the floor is the divisor, so a rise to 1e-9 gives 0.1.
double improvement(const ZV_context *ctx, double previous, double obj) {
  const double scale = std::max(std::fabs(previous), kImprovementFloor);
  return ctx->objGoal == kObjMaximize ? (previous - obj) / scale : (obj - previous) / scale;
}

}  // namespace

// Generates through the installed hook from the root's current subproblem context, which must
// therefore exist. The pool counts are stored on the node whatever the code, and the loop below
// ignores that code and judges by the family totals.
int MINLPgenerateRootCuts(MINLPsolver *solver, const double x[], const double lambda[]) {
  ZV_context *ctx = solver->pCtx;
  MINLPnode *root = TREEgetRoot(solver->pTree);
  CUTSpool *pool = NODEgetCutPool(root);
  const int rc = MINLPgetRootHooks().generateCuts(ctx, root->pSubCtx, 1, pool, x, lambda, nullptr, 0);
  MINLPstoreRootPoolCounts(solver);
  return rc;
}

void MINLPstoreRootPoolCounts(MINLPsolver *solver) {
  MINLPnode *root = TREEgetRoot(solver->pTree);
  const CUTSpool *pool = NODEgetCutPool(root);
  NODEsetNumGlobalCuts(root, poolCount(pool, &CUTSpool::numGlobal));
  NODEsetNumGenCuts(root, poolCount(pool, &CUTSpool::numCuts));
  NODEsetNumLocalCuts(root, poolCount(pool, &CUTSpool::numLocal));
}

// On entry last holds the report of the first root solve, and each round overwrites it. An empty
// result lets the caller go on and classify last; a value ends the run.
MINLPstateResult MINLProotCutLoop(MINLPsolver *solver, const MINLPrunArgs &a, MINLPsolveReport *last) {
  ZV_context *ctx = solver->pCtx;
  MINLPnode *root = TREEgetRoot(solver->pTree);
  const CUTSpool *pool = NODEgetCutPool(root);
  FILE *f = debugFile(solver);
  logMessage(ctx, "Zorvan performing root node cutting plane algorithm\n");
  if (ctx->options.mip_knapsack == kTreeKnapsack) CUTSallocTreeKnapsackWork(ctx);
  if (f != nullptr) {
    std::fprintf(f, "Launching root cutting plane. obj = %e\n", *a.obj);
    std::fprintf(f, "\tInitial # global cuts = %i.\n", poolCount(pool, &CUTSpool::numGlobal));
    std::fprintf(f, "\tInitial # gen cuts = %i.\n", poolCount(pool, &CUTSpool::numCuts));
    std::fprintf(f, "\tInitial # local cuts = %i.\n", poolCount(pool, &CUTSpool::numLocal));
    printFamilyLines(f, ctx);
  }
  MINLPgenerateRootCuts(solver, a.x, a.lambda);
  solver->nRootCutsGenerated = 1;
  int32_t total = familyCutSum(ctx);
  int32_t round = 1;
  // Without cuts, or after a first solve with a non-zero code, the relaxation is left as it was
  // and round stays 1, so the closing message reports 0 iterations.
  if (total < 1 || last->rc != 0) {
    if (f != nullptr) {
      std::fprintf(f, "Root cutting plane has not been launched. %i cuts deduced from root node relaxation "
                   "(return code=%i)\n", total, last->rc);
    }
  } else {
    for (;;) {
      const double previous = *a.obj;
      MINLPgenerateRootCuts(solver, a.x, a.lambda);
      // Both requests are cleared only after a round's generation, so one still set after the call
      // before the loop also holds for the first round.
      ctx->gomoryRequest = 0;
      ctx->liftProjectRequest = 0;
      // Each rebuild starts again from the solver's starting bounds, which are copied, so bounds
      // tightened by one-nonzero cuts are derived anew from the pool.
      const int32_t built = NODEinitAppRelaxation(ctx, solver->pLincons, solver->pXLoBnds, solver->pXUpBnds, root,
                                                  solver->nUseCutPools);
      if (built < 0) {
        MINLPdebugLog(solver, "ERROR: NODEinitAppRelaxation failed at root.\n");
        return MINLPendRun(solver, kMinlpStateFailed, built);
      }
      if (solver->nReuseRootSub == 1) TREEsaveRootSubproblem(root, solver->pTree);
      *last = MINLPsolveNodeSubproblem(solver, root, a, kRootRelaxSlot, false);
      MINLPcopyRootPoint(solver, a);
      const double gain = improvement(ctx, previous, *a.obj);
      const int32_t next = familyCutSum(ctx);
      if (f != nullptr) {
        std::fprintf(f, "Iteration %i obj = %e, improvement = %e, \n", round, *a.obj, gain);
        std::fprintf(f, "\t# cuts = %i.\n", poolCount(pool, &CUTSpool::numCuts));
        printFamilyLines(f, ctx);
      }
      round += 1;
      // Both totals are updated before the exits below, so the closing message includes the cuts
      // of the last round.
      const int32_t previousTotal = total;
      total = next;
      if (last->rc != 0) {
        if (f != nullptr) {
          std::fprintf(f,
                       "Root cutting plane stopped at iteration %i from non-zero return code from relaxation (%i)\n",
                       round, last->rc);
        }
        break;
      }
      // round was already advanced, so after the 20th round it is 21 and one more runs, while
      // after the 21st it is 22 and the loop ends. A NaN gain fails the comparison and ends it
      // too.
      if (!(next > previousTotal && gain >= ctx->options.mip_cutting_plane_reltol && round <= kMaxRounds)) break;
    }
  }
  logMessage(ctx, "Root node cutting plane deduced %i cuts in %i iterations\n", total, round - 1);
  return std::nullopt;
}
