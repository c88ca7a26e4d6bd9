// The row activity table of the presolve: per linear row the smallest and
// largest value its terms can take under the tight variable bounds, with
// the one variable whose bound is infinite when there is exactly one. The
// bound updates clear an activity's valid bit; the readers bring it up to
// date on demand.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "presolve/presolve_data.h"

struct CompressedMatrix;

// Valid bits of a RowActivity.
enum RowActivityBit : int16_t {
  ACTIVITY_MIN_VALID = 1,
  ACTIVITY_MAX_VALID = 2,
};

// The table (app_m rows) when missing; the live rows lose their valid bits
// and, with lazy 0, get both activities computed.
void initRowActivities(ZV_context *zc, PresolveData *pd, int lazy);
// Computes the activities of the row that are not current.
void ensureRowActivities(ZV_context *zc, PresolveData *pd, int32_t row);
void updateMinActivity(ZV_context *zc, PresolveData *pd, int32_t row);
void updateMaxActivity(ZV_context *zc, PresolveData *pd, int32_t row);
// Activity of the row without the term a x_j, from the cached record;
// -DBL_MAX (+DBL_MAX) when it is not finite.
double residualMinActivity(ZV_context *zc, PresolveData *pd, int32_t row, int32_t j, double a);
double residualMaxActivity(ZV_context *zc, PresolveData *pd, int32_t row, int32_t j, double a);
// The same from a record that is not in the table.
double residualMinOf(const ZV_context *zc, const RowActivity &act, int32_t j, double a);
double residualMaxOf(const ZV_context *zc, const RowActivity &act, int32_t j, double a);
// One activity of the row from the given bounds, leaving the table alone.
// marker (per variable, may be NULL): for the row's entries 0, then 1 when
// the lower bound entered the sum, 2 when the upper bound did. *infVar: the
// single variable of infinite contribution, -1 for none or several.
double computeMinActivity(const ZV_context *zc, int32_t row, const double *lo, const double *up,
                          const CompressedMatrix *rows, int32_t *marker, int32_t *infVar);
double computeMaxActivity(const ZV_context *zc, int32_t row, const double *lo, const double *up,
                          const CompressedMatrix *rows, int32_t *marker, int32_t *infVar);
// Clears the valid bit of every live row of column j whose activity uses
// the changed bound of j (lowerChanged: its lower tight bound).
void staleColumnActivities(ZV_context *zc, PresolveData *pd, int32_t j, bool lowerChanged);
