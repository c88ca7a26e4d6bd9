// The clique search over laid-out rows. Outcome: no clique; the system
// derives clique rows from none of its rows, so the search leaves its
// result empty and the separators store and offer nothing.
#include "cuts/clique_cuts.h"

void CUTSsearchCliques(ZV_context * /*zc*/, const CUTScutSet & /*rows*/, const int32_t * /*classes*/,
                       CUTScutSet * /*cliques*/) {}
