// What both mixed-integer final reports print alike: the EXIT lines of the
// codes they share (the texts that depend on the method or the convexity are
// the reports' own) and the constraint and solution vectors.
#pragma once

#include "zorvan.h"

namespace zorvan {

// The EXIT texts of -403 and -413 of the branch-and-bound methods: the tree
// was explored, but not every node was solved.
constexpr const char *kExploredFeasibleText = "EXIT: All nodes have been explored. Integer feasible point found.\n";
constexpr const char *kExploredInfeasibleText =
    "EXIT: All nodes have been explored. No integer feasible point found.\n";

// Prints the shared EXIT text of code; false (nothing printed) for a code
// without one.
bool print_shared_mip_exit_text(ZV_context *zc, int code);
// "EXIT: Termination code %d." with the line after it.
void print_unknown_mip_exit_text(ZV_context *zc, int code);
// With outlev 6 (and m > 0) the constraint vector c, with outlev 5 or 6 the
// solution vector x, each with its title and a closing empty line.
void print_mip_vectors(ZV_context *zc, const double *x, const double *c);

}  // namespace zorvan
