// The limited-memory KKT correction is not part of this build yet: nothing
// to rebuild after a factorisation.
#include "linsys/lm_kkt_update_entry.h"

void lmKKTupdate(ZV_context *) {}
