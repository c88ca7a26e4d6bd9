#include "options/param_defaults.h"

#include <cstring>

#include "context/alloc.h"
#include "options/param_table.h"

void resetOptionsToDefaults(ZV_context *zc) {
  SolverOptions *options = &zc->options;
  for (const ParamDef &row : paramTable) {
    switch (row.type) {
      case PARAM_FLOAT:
        *optionSlotAs<double>(options, row.slot) = paramDefaultDouble(&row);
        break;
      case PARAM_STRING: {
        char **text = optionSlotAs<char *>(options, row.slot);
        freeChars(text);
        if (const char *defaultText = row.part.s.defaultText) {
          const size_t length = std::strlen(defaultText);
          allocChars(zc, text, length + 1);
          std::memcpy(*text, defaultText, length + 1);
        }
        break;
      }
      default:
        *optionSlotAs<int32_t>(options, row.slot) = paramDefaultInt(&row);
        break;
    }
  }
}
