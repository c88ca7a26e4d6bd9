// Evaluations at the presolved iterate pre_x for the active-set wrappers:
// mapped to the application space, evaluated by the dispatchers and scaled
// back, as every excursion to the host is.
#pragma once

#include "context/context.h"

// First derivatives at pre_x (values first when presolve recorded an
// operation); 1 on success, 0 on failure.
int evaluateGradientsAtPresolvedPoint(ZV_context *zc);
// Hessian or Hessian-vector product (type EVALH, EVALH_NO_F, EVALHV or
// EVALHV_NO_F) at pre_x and pre_l; 1 on success, 0 on failure.
int evaluateHessianAtPresolvedPoint(ZV_context *zc, int type);
// Reports an undefined first derivative ("ERROR: ..." and the closing line
// when outlev > 0) and ends the solve with -502.
void undefinedDerivative(ZV_context *zc, const char *format, long long index);
// The "Row Index" and "Column Index" lines of an undefined-entry message:
// names when the arrays hold them, else indices.
void logRowColumnLines(ZV_context *zc, char **rowNames, int32_t row, char **colNames, int32_t col);
