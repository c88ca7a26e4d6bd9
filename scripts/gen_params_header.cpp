// Prints include/zorvan_params.h from the parameter table (see gen-params-header.sh).
#include <cstdio>

#include "options/param_table.h"

namespace {

void printDefine(const char *name, int32_t value) {
  if (value < 0) {
    std::printf("#define %-48s (%d)\n", name, value);
  } else {
    std::printf("#define %-48s %d\n", name, value);
  }
}

}  // namespace

int main() {
  std::printf(
      "/* Zorvan option ids (ZV_PARAM_*) and the constants of option values.\n"
      " * Generated from the parameter table by scripts/gen-params-header.sh; do not edit. */\n"
      "#ifndef ZORVAN_PARAMS_H\n"
      "#define ZORVAN_PARAMS_H\n"
      "\n"
      "/* Option ids, in option-name order. */\n");
  for (const ParamDef &row : paramTable) printDefine(row.apiName, row.id);
  std::printf("\n/* Values of the enum and bitset options. */\n");
  for (const ParamDef &row : paramTable) {
    if (row.type != PARAM_ENUM && row.type != PARAM_BITSET) continue;
    std::printf("\n/* %s */\n", row.name);
    for (int32_t v = 0; v < row.part.list.numValues; ++v) {
      printDefine(row.part.list.values[v].apiName, row.part.list.values[v].value);
    }
  }
  std::printf("\n#endif /* ZORVAN_PARAMS_H */\n");
  return 0;
}
