// The pseudo-cost record: creation and release, the per-direction getters,
// the branching score and the debug listing.
#include <algorithm>

#include "context/alloc.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/node.h"

MINLPpseudo *PSEUDOcreate(ZV_context *ctx) {
  void *raw = nullptr;
  allocBytes(ctx, &raw, sizeof(MINLPpseudo));
  auto *pseudo = static_cast<MINLPpseudo *>(raw);
  pseudo->pCtx = ctx;
  // A negative app_n counts as zero variables, so the loops over nNumVars do nothing and the
  // conversion to an unsigned length cannot wrap.
  pseudo->nNumVars = std::max(ctx->app_n, 0);
  const auto n = static_cast<uint64_t>(pseudo->nNumVars);
  allocDoubles(ctx, &pseudo->pDownValue, n);
  allocDoubles(ctx, &pseudo->pUpValue, n);
  allocDoubles(ctx, &pseudo->pDownSum, n);
  allocDoubles(ctx, &pseudo->pUpSum, n);
  allocInts(ctx, &pseudo->pDownCount, n);
  allocInts(ctx, &pseudo->pUpCount, n);
  // Same marker that refill in the update code writes while no direction has a positive count.
  pseudo->dAverage = -1.0;
  return pseudo;
}

// The pointer comes in by value, so the caller's copy still holds the old address afterwards and
// must not be used again. The context in pCtx is left alone.
void PSEUDOfree(MINLPpseudo *pseudo, ZV_context *) {
  if (pseudo == nullptr) return;
  freeDoubles(&pseudo->pDownValue);
  freeDoubles(&pseudo->pUpValue);
  freeDoubles(&pseudo->pDownSum);
  freeDoubles(&pseudo->pUpSum);
  freeInts(&pseudo->pDownCount);
  freeInts(&pseudo->pUpCount);
  void *raw = pseudo;
  freeBytes(&raw);
}

int32_t PSEUDOgetCount(const MINLPpseudo *pseudo, int32_t var, int32_t dir) {
  return dir == NODE_BRANCH_DOWN ? pseudo->pDownCount[var] : pseudo->pUpCount[var];
}

// The value may be only an initial estimate or the mean filled in by a refill; PSEUDOgetCount
// above zero tells that it was really observed.
double PSEUDOgetValue(const MINLPpseudo *pseudo, int32_t var, int32_t dir) {
  return dir == NODE_BRANCH_DOWN ? pseudo->pDownValue[var] : pseudo->pUpValue[var];
}

// The smaller gain counts double, which favours variables that move the objective on both sides.
// With x = 2.25, down value 4 and up value 2, qd = 0.25 * 4 = 1 and qu = 0.75 * 2 = 1.5, so the
// score is 2 * 1 + 1.5 = 3.5.
double PSEUDOscore(const MINLPpseudo *pseudo, int32_t var, double upDist, double downDist) {
  const double qd = downDist * pseudo->pDownValue[var];
  const double qu = upDist * pseudo->pUpValue[var];
  return 2.0 * std::min(qd, qu) + std::max(qd, qu);
}

void PSEUDOdump(FILE *file, const MINLPpseudo *pseudo, const char *title) {
  if (file == nullptr || pseudo == nullptr) return;
  std::fprintf(file, "--- BEGIN DUMP of MINLP pseudo-costs -----------------\n");
  if (title != nullptr && title[0] != '\0') std::fprintf(file, "%s\n", title);
  for (int32_t j = 0; j < pseudo->nNumVars; ++j) {
    std::fprintf(file, "var=%6d  Down value = %24.16e (%4d), Up value = %24.16e (%4d).\n", j, pseudo->pDownValue[j],
                 pseudo->pDownCount[j], pseudo->pUpValue[j], pseudo->pUpCount[j]);
  }
}
