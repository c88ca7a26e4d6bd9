// Rounding procedures: a point of the model (as a rule a node's relaxation
// point) becomes a new vector of n values whose integer variables hold
// integers. They read the context's types, bounds and options and leave it
// unchanged; the constraint-directed ones evaluate the model once at x.
#pragma once

#include <vector>

#include "zorvan.h"

namespace zorvan {

// Whole-vector rules.
std::vector<double> round_point_toward_zero(ZV_context *zc, const double *x);  // TRV0
std::vector<double> round_point_toward_one(ZV_context *zc, const double *x);   // TRV1
std::vector<double> lower_bound_point(ZV_context *zc, const double *x);        // TRVL
std::vector<double> upper_bound_point(ZV_context *zc, const double *x);        // TRVU
std::vector<double> round_point_down(ZV_context *zc, const double *x);         // DRDG
std::vector<double> round_point_up(ZV_context *zc, const double *x);           // URDG

// Pre-assignment followed by steps and the presolve expansion.
std::vector<double> round_point(ZV_context *zc, const double *x);                                  // FRDG
std::vector<double> round_point_by_constraints(ZV_context *zc, const double *x);                   // CRDG
std::vector<double> round_point_toward_root(ZV_context *zc, const double *x, const double *root);  // LRDG
std::vector<double> round_point_by_parity(ZV_context *zc, const double *x);                        // RRDG
std::vector<double> round_point_near_then_constraints(ZV_context *zc, const double *x);            // FCRD
std::vector<double> round_point_near_then_parity(ZV_context *zc, const double *x);                 // FRRD
std::vector<double> round_point_root_near_constraints(ZV_context *zc, const double *x,
                                                      const double *root);  // LFCR
// Variables within threshold of an integer go to it, the others up (down).
std::vector<double> round_point_up_beyond_threshold(ZV_context *zc, const double *x, double threshold);
std::vector<double> round_point_down_beyond_threshold(ZV_context *zc, const double *x, double threshold);

}  // namespace zorvan
