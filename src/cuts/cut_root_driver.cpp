// The root cut driver: knapsack covers, cliques and zero-half rows of the
// model's linear constraints into the linear-row store, each family's count
// in one message line. Outcome: the rows stored and whether the tree
// search has cuts to use.
#include "cuts/clique_cuts.h"
#include "cuts/cut_drivers.h"
#include "cuts/knapsack_cover.h"
#include "cuts/zerohalf_drivers.h"
#include "output/message.h"

namespace {

constexpr int32_t kRoot = 1;  // the values of a separator option that separate at the root
constexpr int32_t kTree = 2;  // ... and in the tree

bool atRoot(int32_t option) { return option == kRoot || option == kTree; }

// "Zorvan derived 1 knapsack cover after examining 2 constraints".
void reportDerived(ZV_context *ctx, int32_t derived, const char *what, int32_t examined) {
  logMessage(ctx, "Zorvan derived %d %s%s after examining %d constraint%s\n", derived, what, derived == 1 ? "" : "s",
             examined, examined == 1 ? "" : "s");
}

bool hasLinearConstraints(const ZV_context *ctx) { return ctx->probClass.nLinEq + ctx->probClass.nLinIneq > 0; }

// A root separator: the constraints it examined and the rows it stored.
using RootSeparator = void (*)(ZV_context *ctx, const double jacValues[], int32_t printFlag, FILE *debugFile,
                               MINLPlincons *store, int32_t *examined, int32_t *derived);

void addCliques(ZV_context *ctx, const double jacValues[], int32_t printFlag, FILE *debugFile, MINLPlincons *store,
                int32_t *examined, int32_t *derived) {
  CUTSaddClique(ctx, jacValues, printFlag, debugFile, store, examined, derived);
}

// Runs one separator and reports its count; the rows it derived.
int32_t runSeparator(ZV_context *ctx, RootSeparator separate, const char *what, const double jacValues[],
                     int32_t printFlag, FILE *debugFile, MINLPlincons *store) {
  int32_t examined = 0;
  int32_t derived = 0;
  separate(ctx, jacValues, printFlag, debugFile, store, &examined, &derived);
  reportDerived(ctx, derived, what, examined);
  return derived;
}

}  // namespace

int CUTSderiveAtRoot(ZV_context *ctx, const double jacValues[], MINLPlincons *store, int32_t printFlag,
                     FILE *debugFile, int32_t *active) {
  const SolverOptions &o = ctx->options;
  *active = 0;
  if (atRoot(o.mip_knapsack) &&
      runSeparator(ctx, CUTSaddKnapsack, "knapsack cover", jacValues, printFlag, debugFile, store) > 0) {
    *active = 1;
  }
  if (atRoot(o.mip_clique) && runSeparator(ctx, addCliques, "clique cut", jacValues, printFlag, debugFile, store) > 0) {
    *active = 1;
  }
  if (atRoot(o.mip_zerohalf)) {
    runSeparator(ctx, CUTSaddZeroHalfRoot, "zero-half cut", jacValues, printFlag, debugFile, store);
  }
  const bool treeSeparation =
      o.mip_zerohalf == kTree || o.mip_knapsack == kTree || o.mip_mir == kTree || o.mip_clique == kTree;
  if ((treeSeparation && hasLinearConstraints(ctx)) || atRoot(o.mip_gomory) || o.mip_liftproject == kRoot) {
    *active = 1;
  }
  return 0;
}
