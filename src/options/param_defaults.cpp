#include "options/param_defaults.h"

#include "options/param_access.h"
#include "options/param_table.h"

void resetOptionsToDefaults(ZV_context *zc) {
  SolverOptions *options = &zc->options;
  for (const ParamDef &row : paramTable) {
    switch (row.type) {
      case PARAM_FLOAT:
        *optionSlotAs<double>(options, row.slot) = paramDefaultDouble(&row);
        break;
      case PARAM_STRING:
        storeStringOption(zc, optionSlotAs<char *>(options, row.slot), row.part.s.defaultText);
        break;
      default:
        *optionSlotAs<int32_t>(options, row.slot) = paramDefaultInt(&row);
        break;
    }
  }
}
