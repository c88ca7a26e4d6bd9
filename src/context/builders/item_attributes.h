// Pieces shared by the setters of optional per-item attributes (tolerances,
// scalings, names, honour-bounds flags): the arrays exist only once their
// first setter ran, and the advisory values fall back to a default.
#pragma once

#include "context/builders/item_shapes.h"
#include "context/item_arrays.h"

// Creates a family's per-item array over the current items, every entry
// `fill` (names: none), unless it exists already.
template <typename T, typename... Fill>
void ensureItemArray(ZV_context *zc, T **array, Items items, Fill... fill) {
  if (*array == nullptr) growArray(zc, array, 0, itemCount(zc, items), fill...);
}

// A scale factor that is not a positive finite number prints the two
// warning lines (param[position] of item `index`) and gives the default 1.0.
double checkedScaleFactor(ZV_context *zc, double factor, const char *param, int position, const char *noun,
                          int index);

// An honour-bounds value above `largest` or below 0 prints the two lines
// and gives ZV_HONORBNDS_NO; no error is recorded.
int checkedHonorBnd(ZV_context *zc, int value, int largest, int position, const char *noun, int index);
