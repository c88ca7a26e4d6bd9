#include "interior/barrier_termination.h"

// Placeholder until the tests are in place: never stops.
int barrierCheckTermination(ZV_context *) { return 0; }
