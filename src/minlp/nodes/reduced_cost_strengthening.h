// Tighter bounds of a node's integer variables from the reduced costs of its
// solved relaxation and the cutoff: a variable at a bound may move only as
// many whole units as the gap to the cutoff pays for at its reduced cost.
#pragma once

#include "minlp/nodes/node_nlpbb.h"
#include "zorvan.h"

namespace zorvan {

// Appends the new bounds (application space) to node's reduced-cost lists
// and logs their count on solved. cutoff is in the host's orientation;
// nothing happens when |cutoff| > objrange. Throws a logic error when the
// cutoff lies below the relaxation's value by more than the tolerance, and
// when a reduced cost has the wrong sign for the bound its variable sits at
// (the bounds found before stay appended). Integer variables are those of
// main_context (the host's model).
void strengthen_bounds_by_reduced_costs(ZV_context *main_context, NodeNLPBB &node, ZV_context *solved,
                                        double cutoff);

}  // namespace zorvan
