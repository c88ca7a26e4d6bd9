// Copies of iterates kept during a solve: the saved iterate (the point an
// algorithm or the start-point code falls back to) and the best feasible
// iterate. Any array argument may be NULL; that part is then not copied.
#pragma once

#include "context/context.h"

// Allocates the saved-iterate and best-iterate arrays for the current
// application sizes (app_n, app_m, app_nnzJ); frees them first when present.
void allocIterateRecords(ZV_context *zc);
void freeIterateRecords(ZV_context *zc);

void saveIterate(ZV_context *zc, const double *x, const double *lambda, const double *c, const double *objGrad,
                 const double *jac, double feasErr, double optErr, double obj);
void restoreIterate(ZV_context *zc, double *feasErr, double *optErr, double *obj, double *x, double *lambda,
                    double *c, double *objGrad, double *jac);
// Records unconditionally (the caller decides the point is better); the
// record counts as valid when feasible is nonzero.
void recordBestIterate(ZV_context *zc, int feasible, const double *x, const double *lambda, const double *c,
                       double feasErr, double optErr, double obj);
// Moves the solve to the best feasible iterate and evaluates it there; falls
// back to the saved iterate when that evaluation fails.
void restoreBestIterate(ZV_context *zc);
// True when the objective and the m constraint values of the application
// point (app_f, app_c) are all finite.
bool appValuesDefined(const ZV_context *zc);
// The saved iterate's objective, constraint values, derivatives and errors
// back into the application arrays (not its point or multipliers).
void restoreSavedValues(ZV_context *zc);
