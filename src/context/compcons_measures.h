// Measures of the complementarity pairs of the presolved problem, called by
// the algorithms during a solve: the interior-point penalty update on the
// pair products, the coupling terms of the pairs in the Hessian, the KKT
// matrix and Hessian-vector products, multiplier estimates and errors.
//
// The coupling coefficient of a pair is 1 when mpecUnitCoupling is set, else
// the penalty mpecPenalty.
#pragma once

#include "context/context.h"

// Stores S = sum of x_a x_b over the pairs in mpecProductSum and updates the
// penalty: raised tenfold (never above 1e20) while the pair products do not
// fall and the iterate's optimality error does not grow; else the stall
// count rises. Nothing when the presolved objective is constant.
void compConsProductSum(ZV_context *zc, const double *x);

// Places each pair's coupling entry for the Hessian source resolvedHessopt:
// in the packed dense triangle (2, 3), in slots after the Hessian block (6),
// or on the pattern entry of the pair with slots beyond the pattern for the
// pairs that have none. Sizes and fills ccHessPos and hessEntryPair,
// counts ccExtraCount; returns 0.
int mapCompConsHessian(ZV_context *zc);

// Adds the coupling coefficient to the pattern slots of the pairs in
// kktValues and sets the slots beyond the pattern to it (Hessian sources 1,
// 2, 3, 6 and 7).
void addCompConsToKkt(ZV_context *zc);

// out_a += c v_b and out_b += c v_a for every pair (every source but 4).
void addCompConsHessProduct(ZV_context *zc, const double *v, double *out);

// Per pair (a, b): lambda from the gradient entry of the smaller variable
// over the larger one (kept when both are at most 2^-52), made
// non-negative, then g_a += x_b lambda and g_b += x_a lambda. gradNorm is
// ||g||_inf, multError the largest min(|lambda x_a x_b|, |x_a x_b|, |lambda|).
void estimateCompConsMultipliers(ZV_context *zc, const double *x, double *lambda, double *g, double *gradNorm,
                                 double *multError);
// The estimate's corrected gradient norm alone.
double compConsGradNorm(ZV_context *zc, const double *x, double *lambda, double *g);
// The estimate's multError for the given multipliers, which stay unchanged.
double compConsMultiplierError(ZV_context *zc, const double *x, const double *lambda);
// The largest pair product, 0 when none is positive.
double compConsMaxProduct(ZV_context *zc, const double *x);

// max(0, max over i < n of min(x[list1[i]], x[list2[i]])): the
// complementarity part of the feasibility error (zc is not read).
double compConsError(ZV_context *zc, int n, const int *list1, const int *list2, const double *x);
