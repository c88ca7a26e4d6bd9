/*
 * Vets scale factors and honour-bounds values for attribute setters: a bad value is logged and
 * replaced by a usable default, so the caller can carry on with whatever is returned.
 */
#include "context/builders/item_attributes.h"

#include <cmath>

#include "output/message.h"
#include "zorvan.h"

double checkedScaleFactor(ZV_context *zc, double factor, const char *param, int position, const char *noun,
                          int index) {
  // An infinite factor would pass the sign test, so isfinite is what rejects it.
  if (std::isfinite(factor) && factor > 0.0) return factor;
  logMessage(zc, "WARNING: %s[%d] corresponding to %s %d\n", param, position, noun, index);
  logMessage(zc, "         is non-positive.  The default scaling will be used.\n");
  return 1.0;
}

int checkedHonorBnd(ZV_context *zc, int value, int largest, int position, const char *noun, int index) {
  if (value >= 0 && value <= largest) return value;
  logMessage(zc, "ERROR: A bad honorbnds value was specified for honorBnds[%d] corresponding to %s %d.\n",
             position, noun, index);
  logMessage(zc, "       This %s will be marked as ZV_HONORBNDS_NO.\n", noun);
  return ZV_HONORBNDS_NO;
}
