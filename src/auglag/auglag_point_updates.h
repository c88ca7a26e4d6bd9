// How a subproblem step hands its result to the state of the method: a new
// point, new multipliers, and the bounds a point of the method lies in.
#pragma once

#include "auglag/auglag_state.h"

// step := new - point, stepNorm over the variables, point := new, pre_x too.
void augLagrAcceptPoint(ZV_context *zc, const double *newPoint);
// multStep (new - old in the elastic mode, old - new otherwise) and its norm
// over the constraints; mult := new; pre_l := mult.
void augLagrAcceptMultipliers(ZV_context *zc, const double *newMult);
// Variable bounds inside +-bndrange; slacks from 0, a ranged row's slack up
// to the width of its range.
void augLagrPointBounds(ZV_context *zc, double *upper, double *lower);
// The projected-gradient minimisation of the augmented Lagrangian over the
// bounds of the point (mode 5); returns 0.
int augLagrBoundSubproblem(ZV_context *zc);
