// NODEbeginSubproblemSolve: the context of a node's continuous subproblem, a
// node-kind clone of the model (or the shared root subproblem, re-used as it
// is), with its options in a fixed order (later settings win), its time
// limits from the remaining mixed-integer time, the banner and the arrays.
// Returns 1, or 0 when the clone cannot be made.
#include <algorithm>
#include <cstring>
#include <string>

#include "context/alloc.h"
#include "context/clone.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/driver/mip_timers.h"
#include "options/param_copy.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kBannerWidth = 73;

// The return code is dropped here and in setDouble, so a refused value would go unnoticed; callers
// must pass values the option accepts.
void setInt(ZV_context *sub, int id, int value) { (void)ZV_set_int_param(sub, id, value); }
void setDouble(ZV_context *sub, int id, double value) { (void)ZV_set_double_param(sub, id, value); }

template <typename T>
void allocCell(ZV_context *ctx, T **&cell) {
  // The cell holds a single pointer, hence sizeof(T *), and the reference parameter sets the
  // record's field in place.
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(T *));
  cell = static_cast<T **>(raw);
}

MINLPsubproblem *newRecord(ZV_context *ctx, int32_t subN, int32_t subM, int64_t subNnzJ, int64_t subNnzH,
                           int32_t printRoot, MINLPnode *node) {
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(MINLPsubproblem));
  auto *rec = static_cast<MINLPsubproblem *>(raw);
  allocCell(ctx, rec->ppNode);
  allocCell(ctx, rec->ppLincons2);
  allocCell(ctx, rec->ppLincons);
  // The flags and sizes are a snapshot, so later changes to the node do not reach the record.
  // Model sizes (nApp...) and subproblem sizes (nSub...) are kept apart because
  // NODEsolveRelaxation needs both to pick the model's part out of a larger subproblem.
  rec->nIsNLP = node->nSubIsNLP;
  rec->nNLPF = node->nSubNLPF;
  rec->nFixedInt = node->nSubFixedInt;
  rec->nHeur = node->nSubHeur;
  rec->nMPEC = node->nSubMPEC;
  rec->nAppN = ctx->app_n;
  rec->nAppM = ctx->app_m;
  rec->nAppNnzJ = ctx->app_nnzJ;
  rec->nAppNnzH = ctx->app_nnzH;
  rec->nSubN = subN;
  rec->nSubM = subM;
  rec->nSubNnzJ = subNnzJ;
  rec->nSubNnzH = subNnzH;
  rec->nDebug = node->nDebug;
  rec->nOutSub = node->nOutSub;
  rec->fDebug = node->fDebug;
  rec->nMipOutLevel = ctx->options.mip_outlevel;
  rec->nPrintRoot = printRoot;
  *rec->ppNode = node;
  return rec;
}

// Steps 2 to 8: a fresh clone holding the model (for an NLP), the model's
// non-default options, the saved variable types and the cut requests.
bool makeSubproblemContext(ZV_context *ctx, int32_t subN, int32_t subM, int64_t subNnzJ, int64_t subNnzH,
                           int32_t printRoot, MINLPnode *node) {
  // A node solved again still holds its former subproblem, which must go before the handles are
  // overwritten.
  NODEfreeSubproblem(node);
  MINLPsubproblem *rec = newRecord(ctx, subN, subM, subNnzJ, subNnzH, printRoot, node);
  // The record has to exist before the clone, which receives it as the argument for NODEsubOutput.
  // The node's fields are set only after success, so on failure freeing the record is enough and
  // the node holds no subproblem.
  ZV_context *sub = cloneSolverInstance(ctx, NODEsubOutput, rec, rec, CLONE_NODE_SUBPROBLEM);
  if (sub == nullptr) {
    SUBrecordFree(&rec);
    return false;
  }
  node->pSubRec = rec;
  node->pSubCtx = sub;
  if (node->nSubIsNLP == 1) copyModelAndParams(ctx, sub, 0, 0, 0);
  copyParams(ctx, sub);
  copyThreadParams(ctx, sub);
  const int32_t n = std::max(ctx->app_n, 0);
  // Types are saved only for plain relaxations, not for heuristic, MPEC or NLPF solves. The array
  // covers the larger of the two variable counts but only the model's part is filled: with 10
  // model and 12 subproblem variables it has 12 entries, of which 10 are copied.
  if (node->nSubHeur == 0 && node->nSubMPEC == 0 && node->nSubNLPF == 0 && ctx->app_xType != nullptr) {
    freeInts(&sub->app_xTypeSaved);
    allocInts(sub, &sub->app_xTypeSaved, static_cast<uint64_t>(std::max(n, sub->app_n)));
    std::memcpy(sub->app_xTypeSaved, ctx->app_xType, sizeof(int32_t) * static_cast<size_t>(n));
  }
  const bool rootRelaxation = node->pParent == nullptr && node->nSubHeur == 0 && node->nSubMPEC == 0;
  // The cut requests pass on only to the relaxation of a node without parent; any other subproblem
  // gets 0.
  sub->gomoryRequest = rootRelaxation ? ctx->gomoryRequest : 0;
  sub->liftProjectRequest = rootRelaxation ? ctx->liftProjectRequest : 0;
  return true;
}

// Step 9: the option table, row by row.
void applyOptions(ZV_context *ctx, ZV_context *sub, int32_t subN, int32_t subM, int32_t printRoot,
                  const MINLPnode *node) {
  const SolverOptions &o = ctx->options;
  const bool noParent = node->pParent == nullptr;
  const bool linear = node->nIsLinear != 0;
  const bool nlp = node->nSubIsNLP == 1;
  setInt(sub, ZV_PARAM_CONVEX, ctx->convexFlag == 1 ? ZV_CONVEX_YES : ZV_CONVEX_NO);
  if (node->nSubNLPF == 0 && node->nSubFixedInt == 1) setInt(sub, ZV_PARAM_STRAT_WARM_START, ZV_STRAT_WARM_START_YES);
  // Restarts and the LP dump are forced to 0 for everything but an NLP at the root that is not a
  // fixed-integer, heuristic or NLPF solve, whatever the user asked for.
  const bool rootNlp = noParent && nlp && node->nSubFixedInt == 0 && node->nSubHeur == 0 && node->nSubNLPF == 0;
  setInt(sub, ZV_PARAM_RESTARTS, rootNlp ? o.restarts : 0);
  setInt(sub, ZV_PARAM_ACT_LPDUMPMPS, rootNlp ? o.act_lpdumpmps : 0);
  // The sum is taken in 64 bits so that two large counts cannot overflow. At the root of a
  // nonlinear model, 2000 variables with 999 constraints still qualify and 2000 with 1000 do not.
  // The limit is only ever raised: an option of 0 becomes 5, while 8 stays 8.
  if (linear || (noParent && static_cast<int64_t>(subN) + subM < kNodeSmallRootSize)) {
    setInt(sub, ZV_PARAM_BAR_MAXCROSSIT, std::max(kNodeMinCrossoverIters, o.bar_maxcrossit));
  }
  if (linear && noParent) sub->keepIntVars = 1;
  // This block must follow the convexity setting and the keepIntVars assignment above, both of
  // which it overrides.
  if (node->nSubMPEC != 0) {
    setInt(sub, ZV_PARAM_CONVEX, ZV_CONVEX_NO);
    setInt(sub, ZV_PARAM_BAR_PENCONS, ZV_BAR_PENCONS_NONE);
    setInt(sub, ZV_PARAM_MULTISTART, ZV_MULTISTART_YES);
    setInt(sub, ZV_PARAM_MSMAXSOLVES, 1);
    setInt(sub, ZV_PARAM_MSTERMINATE, ZV_MSTERMINATE_FEASIBLE);
    setInt(sub, ZV_PARAM_MAXIT, kNodeMpecMaxit);
    sub->keepIntVars = 0;
  }
  // The strong-branching limit goes to the simplex for a linear model, with a fixed small maxit,
  // and to maxit itself for a nonlinear one. An option of 0 still allows one iteration.
  const int strongMaxit = std::max(1, o.mip_strong_maxit);
  if (node->nSubSBranch != 0 && linear) {
    setInt(sub, ZV_PARAM_MAXIT, kNodeLinearStrongMaxit);
    setInt(sub, ZV_PARAM_SIMPLEX_MAXIT, strongMaxit);
  } else if (node->nSubSBranch != 0) {
    setInt(sub, ZV_PARAM_SIMPLEX_MAXIT, 0);
    setInt(sub, ZV_PARAM_MAXIT, strongMaxit);
  } else {
    // The simplex limit is written in this branch too because a shared context keeps its settings
    // between solves and could still carry the limit of a strong-branching solve.
    setInt(sub, ZV_PARAM_SIMPLEX_MAXIT, 0);
  }
  // These four hold whatever the model's options say, replacing what copyParams brought over.
  setInt(sub, ZV_PARAM_BAR_REFINEMENT, ZV_BAR_REFINEMENT_YES);
  setInt(sub, ZV_PARAM_DATACHECK, ZV_DATACHECK_NO);
  setInt(sub, ZV_PARAM_DERIVCHECK, ZV_DERIVCHECK_NONE);
  setInt(sub, ZV_PARAM_OUT_CSVINFO, ZV_OUT_CSVINFO_NO);
  // A nonlinear or heuristic solve drops keepIntVars, even where it was set earlier. Only a
  // linear, non-heuristic solve on a shared context turns presolve off.
  if (!linear || node->nSubHeur != 0) {
    setInt(sub, ZV_PARAM_PRESOLVE, o.presolve);
    sub->keepIntVars = 0;
  } else {
    setInt(sub, ZV_PARAM_PRESOLVE, node->nSubShared == 1 ? ZV_PRESOLVE_NO : o.presolve);
  }
  if (nlp) {
    setInt(sub, ZV_PARAM_NLP_ALGORITHM, noParent ? o.mip_root_nlpalg : o.mip_node_nlpalg);
  } else {
    setInt(sub, ZV_PARAM_LP_ALGORITHM, noParent ? o.mip_root_lpalg : o.mip_node_lpalg);
  }
  if (o.mip_outsub == ZV_MIP_OUTSUB_NONE) {
    // The root's text is kept only when printRoot is set and mip_outlevel is above 2, which
    // matches the level 3 test in NODEsubOutput; other subproblems are silenced.
    if (printRoot == 0 || o.mip_outlevel <= 2) setInt(sub, ZV_PARAM_OUTLEV, 0);
    setInt(sub, ZV_PARAM_DEBUG, 0);
  }
  // The time left to the mixed-integer solve; past its limit the subproblem
  // gets 0, not a negative value its option checks would refuse.
  const double spent = zorvan::mip_solve_seconds(ctx);
  // With a limit of 100 s and 30 s spent, 70 s are left, so a maxtime_real of 50 stays 50 and an
  // ms_maxtime_real of 90 becomes 70. The maxtime limit is reduced by the time spent as well and
  // needs its own clamp: 20 - 30 would be negative although time is left.
  const double left = std::max(0.0, o.mip_maxtime_real - spent);
  setDouble(sub, ZV_PARAM_MSMAXTIMEREAL, std::min(o.ms_maxtime_real, left));
  setDouble(sub, ZV_PARAM_MAXTIMEREAL, std::min(o.maxtime_real, left));
  setDouble(sub, ZV_PARAM_MAXTIME, std::max(0.0, std::min(left, o.maxtime - spent)));
  sub->isMipRootSubproblem = noParent ? 1 : 0;
  // This comes last so that a heuristic gets presolve even when the general setting above took the
  // user's choice.
  if (node->nSubHeur != 0) {
    setInt(sub, ZV_PARAM_HONORBNDS, ZV_HONORBNDS_ALWAYS);
    setInt(sub, ZV_PARAM_PRESOLVE, ZV_PRESOLVE_YES);
  }
}

void printBanner(ZV_context *sub) {
  const std::string stars(kBannerWidth, '*');
  logMessage(sub, "\n%s\n", stars.c_str());
  logMessage(sub, "**  Beginning solve of a continuous subproblem\n");
  logMessage(sub, "%s\n\n", stars.c_str());
}

void allocArray(ZV_context *sub, double **array, int64_t length) {
  // A length of 0 leaves the pointer alone, so a subproblem without constraints has no pSubC; this
  // is why users of the arrays test for null.
  if (length > 0) allocDoubles(sub, array, static_cast<uint64_t>(length));
}

void allocNodeArrays(ZV_context *ctx, ZV_context *sub, int32_t subN, int32_t subM, int64_t subNnzJ,
                     int64_t subNnzH, MINLPnode *node) {
  const int64_t n = std::max(ctx->app_n, 0), m = std::max(ctx->app_m, 0);
  allocArray(sub, &node->pSubX, subN);
  allocArray(sub, &node->pSubLambda, static_cast<int64_t>(subN) + subM);
  allocArray(sub, &node->pSubC, subM);
  allocArray(sub, &node->pSubObjGrad, subN);
  allocArray(sub, &node->pSubHessVector, subN);
  allocArray(sub, &node->pSubJac, subNnzJ);
  allocArray(sub, &node->pSubHess, subNnzH);
  allocArray(sub, &node->pAppX, n);
  allocArray(sub, &node->pAppLambda, m + n);
  // NODEreset, not the subproblem's replacement, normally releases pAppX2, so an array from an
  // earlier heuristic on this node is freed before a new one is made.
  if (node->nSubHeur != 0) {
    freeDoubles(&node->pAppX2);
    allocArray(sub, &node->pAppX2, n);
  }
}

}  // namespace

int32_t NODEbeginSubproblemSolve(ZV_context *ctx, int32_t subN, int32_t subM, int64_t subNnzJ, int64_t subNnzH,
                                 int32_t printRoot, MINLPnode *node) {
  // A shared node must already hold a context. Its arrays are re-used at the size they were built
  // with, and the nonzero counts are ignored; subN and subM then matter only for the crossover
  // choice in applyOptions.
  const bool shared = node->nSubShared == 1;
  if (shared && node->pSubCtx == nullptr) return 0;
  if (shared) {
    // For a linear model applyOptions sets keepIntVars only at the root, so a shared child sets it
    // here. It must happen first because applyOptions clears it again for heuristic and MPEC
    // solves.
    if (node->nIsLinear != 0) node->pSubCtx->keepIntVars = 1;
  } else if (!makeSubproblemContext(ctx, subN, subM, subNnzJ, subNnzH, printRoot, node)) {
    return 0;
  }
  ZV_context *sub = node->pSubCtx;
  applyOptions(ctx, sub, subN, subM, printRoot, node);
  printBanner(sub);
  if (!shared) allocNodeArrays(ctx, sub, subN, subM, subNnzJ, subNnzH, node);
  return 1;
}
