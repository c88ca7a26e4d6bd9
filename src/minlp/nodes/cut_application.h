// Adding cuts to a context as ordinary linear constraints; only finite
// bounds are set. A failing builder throws a runtime error and leaves the
// constraints already appended.
#pragma once

#include "minlp/nodes/cut.h"
#include "zorvan.h"

namespace zorvan {

// One new constraint for cut.
void apply_cut(const Cut &cut, ZV_context *zc);

// The cuts in list order, in bulk, with the effect of one apply_cut each.
void apply_cuts(ZV_context *zc, const CutList &cuts);

}  // namespace zorvan
