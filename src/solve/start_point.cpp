// Placeholder bodies; the start-point code replaces them.
#include "solve/start_point.h"

void initialPointInBounds(ZV_context *, int32_t *, int, int, int, const double *lo, const double *up, double *x) {
  (void)lo;
  (void)up;
  (void)x;
}
int presolvedStartPoint(ZV_context *, double *) { return 0; }
int readInitialPointFile(ZV_context *) { return 0; }
void projectIntoBounds(ZV_context *, int, double *) {}
int shiftStartPointFromBounds(ZV_context *, int32_t, double *, const double *, const double *) { return 0; }
int consensusFeasibilityMove(ZV_context *, const double *, double *) { return -1; }
int perturbPoint(ZV_context *, int, double *, double *) { return -1; }
int perturbAndKeepBetter(ZV_context *, double *) { return 0; }
