// The scalable problem families. Where no closed form is published the
// problem is manufactured: its data are chosen so that the first-order
// conditions hold at a chosen point, which is then the known optimum
// (every such family is convex or has a zero-residual optimum).
#pragma once

#include "problem.h"

namespace nlpbench {

// Names a scalable problem whose constructor has set its known optimum.
ProblemPtr scalableProblem(ProblemPtr p, const std::string &name, const std::string &family,
                           const std::string &optimumSource);

ProblemPtr makeRosenbrock(int n);                    // unconstrained, f* = 0
ProblemPtr makeObstacle(int k);                      // k x k grid, bound-constrained convex QP
ProblemPtr makeMinimalSurface(int k);                // k x k grid, convex with upper bounds
ProblemPtr makePendulumControl(int stages);          // equality dynamics, f* = 0
ProblemPtr makeSparseQp(int n);                      // equalities and bounds, convex
ProblemPtr makeTransportLp(int sources, int sinks);  // supply and demand equalities
ProblemPtr makeHangingChain(int points);             // one convex quadratic inequality per link
ProblemPtr makeElasticRod(int segments);             // nonlinear equalities, not convex
ProblemPtr makePlasticTorsion(int k);                // k x k grid, one convex quadratic inequality per cell

}  // namespace nlpbench
