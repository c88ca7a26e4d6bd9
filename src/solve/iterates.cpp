// Placeholder bodies; the iterate records are filled in with the measures.
#include "solve/iterates.h"

void allocIterateRecords(ZV_context *) {}
void freeIterateRecords(ZV_context *) {}
void saveIterate(ZV_context *, const double *, const double *, const double *, const double *, const double *,
                 double, double, double) {}
void restoreIterate(ZV_context *, double *, double *, double *, double *, double *, double *, double *, double *) {}
void recordBestIterate(ZV_context *, int, const double *, const double *, const double *, double, double, double) {}
void restoreBestIterate(ZV_context *) {}
