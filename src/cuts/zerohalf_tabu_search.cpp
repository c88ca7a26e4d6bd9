// The tabu search: not available yet, it lists no cut.
#include "cuts/zerohalf_tabu_search.h"

void ZEROHALFtabuSearch(ZV_context * /*ctx*/, const ZEROHALFparitySystem & /*system*/, const ZEROHALFilp & /*ilp*/,
                        ZEROHALFcutList * /*list*/) {}
