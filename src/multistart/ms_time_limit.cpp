#include "multistart/ms_time_limit.h"

// The multistart keeps no run timer yet, so no limit is ever reached.
int msCheckTimeLimit(ZV_context *) { return 0; }
