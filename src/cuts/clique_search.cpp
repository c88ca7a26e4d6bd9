// The clique search over laid-out rows. Outcome: no clique. The step is
// empty, so neither clique separator stores or offers a row; the layout it
// receives (rows with flag 'L', upper sides as rhs, variable classes and
// bounds) is what a search would work on.
#include "cuts/clique_cuts.h"

void CUTSsearchCliques(ZV_context * /*zc*/, const CUTScutSet & /*rows*/, const int32_t * /*classes*/,
                       CUTScutSet * /*cliques*/) {}
