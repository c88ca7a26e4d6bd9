#include "interior/barrier_line_search.h"

// Placeholder until the search is in place: accepts nothing.
int barrierLineSearch(ZV_context *) { return 0; }
