#include "activeset/active_set_termination.h"

// Placeholder until the test is in place: leaves the code and the state.
void activeSetCheckTermination(ZV_context *, int) {}
