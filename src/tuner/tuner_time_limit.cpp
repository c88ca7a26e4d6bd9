#include "tuner/tuner_time_limit.h"

// The tuner keeps no run timer yet, so no limit is ever reached.
int tunerCheckTimeLimit(ZV_context *) { return 0; }
