// The local-branching constraint: the distance of the integer variables of a
// sub-problem from a known point, bounded to [1, neighbourhood size], with a
// pair of move variables and one equality row for each integer strictly
// inside its bounds. A failed builder call throws its runtime error.
#pragma once

#include <vector>

#include "minlp/driver/counter.h"
#include "zorvan.h"

namespace zorvan {

// Adds the constraint around the first n entries of point (n variables of
// main_context) to sub and appends one 0.0 to point per extra variable. A
// binary weighs 1, a general integer (with include_integers) 1 / (ub - lb);
// an integer fixed in sub stays out. The index of the row.
int add_local_branching_row(const ZV_context *main_context, ZV_context *sub, std::vector<double> &point,
                            Counter neighbourhood_size, bool include_integers);

}  // namespace zorvan
