/*
 * Refills a context's options by resetting each row of the table.
 */
#include "options/param_defaults.h"

#include "options/param_description.h"
#include "options/param_table.h"

void resetOptionsToDefaults(ZV_context *zc) {
  for (const ParamDef &row : paramTable) resetParamSlot(zc, &zc->options, &row);
}
