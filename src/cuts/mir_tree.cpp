// The tree mixed-integer rounding separator: the layout frame with every
// candidate row, classes by type alone, and every cut handed on; its
// rounding step derives no row. Always returns 0.
#include "cuts/cut_family.h"
#include "cuts/layout_tree_separator.h"
#include "cuts/mir_cuts.h"

namespace {

constexpr int32_t kHandAllOn = 0;

// The rounding step over the laid-out rows: derives none.
void roundRows(ZV_context * /*zc*/, const CUTScutSet & /*rows*/, const int32_t * /*classes*/, CUTScutSet * /*cuts*/) {}

}  // namespace

int CUTSaddMirTree(ZV_context *ctx, ZV_context *sub, const double x[], const double * /*lambda*/, void * /*extra*/,
                   CUTSpool *pool, CUTSrowSet *rowSet, int32_t force) {
  const CUTSlayoutFamily mir{CUTS_FAMILY_MIR, false, false, kHandAllOn, roundRows};
  return CUTSrunLayoutSeparator(ctx, sub, x, pool, rowSet, force, mir);
}
