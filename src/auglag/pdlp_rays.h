// Infeasible and unbounded LPs recognised from the displacement between two
// restart points of the primal-dual LP method: the iterates of such an LP
// diverge, and their normalised difference tends to a certificate. A
// multiplier displacement that is a dual ray (a Farkas certificate) proves
// the LP infeasible; a primal displacement that is a primal ray (a descent
// direction the bounds and rows allow) proves it unbounded.
#pragma once

#include "auglag/pdlp_state.h"

enum class PdlpRay { None, Dual, Primal };

// dx: n displacements of the variables, dy: m displacements of the row
// multipliers (both new minus old, in the LP's own units). A bound or row
// side of magnitude at least `range` is infinite. The dual ray is scaled to
// a dual objective of 1, the primal ray to an objective change of -1, and
// each is a certificate when no entry leans on an infinite side by more
// than tol.
PdlpRay pdlpRayCertificate(const PdlpLp &lp, double range, const double *dx, const double *dy, double tol);
