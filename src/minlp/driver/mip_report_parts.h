// What both mixed-integer final reports print alike: the EXIT lines of the
// codes they share (the texts that depend on the method or the convexity are
// the reports' own) and the constraint and solution vectors.
#pragma once

#include "zorvan.h"

namespace zorvan {

// Prints the shared EXIT text of code; false (nothing printed) for a code
// without one.
bool print_shared_mip_exit_text(ZV_context *zc, int code);
// "EXIT: Termination code %d." with the line after it.
void print_unknown_mip_exit_text(ZV_context *zc, int code);
// With outlev 6 (and m > 0) the constraint vector c, with outlev 5 or 6 the
// solution vector x, each with its title and a closing empty line.
void print_mip_vectors(ZV_context *zc, const double *x, const double *c);

}  // namespace zorvan
