// The tree clique separator: the layout frame with clique rows (at least 2
// entries, upper side of magnitude at most 1), integers within [0, 1] of
// class 1, and at most 10 cuts handed on. Always returns 0.
#include "cuts/clique_cuts.h"
#include "cuts/cut_family.h"
#include "cuts/layout_tree_separator.h"

namespace {

constexpr int32_t kMaxCliquesHandedOn = 10;

}  // namespace

int CUTSaddCliqueTree(ZV_context *ctx, ZV_context *sub, const double x[], const double * /*lambda*/,
                      void * /*extra*/, CUTSpool *pool, CUTSrowSet *rowSet, int32_t force) {
  const CUTSlayoutFamily clique{CUTS_FAMILY_CLIQUE, true, true, kMaxCliquesHandedOn, CUTSsearchCliques};
  return CUTSrunLayoutSeparator(ctx, sub, x, pool, rowSet, force, clique);
}
