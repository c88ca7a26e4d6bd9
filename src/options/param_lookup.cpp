// Lookups over the parameter table: by id, by name and by slot, with the
// retired ids and names mapped to current options.
#include <cstring>

#include "options/param_table.h"
#include "output/message.h"

namespace {

// Resolves ids and names to rows of the constant table. Ids go through a map built once from the
// table, names through a binary search that relies on its sorting. When the current table has no
// match, the retired lists are tried, a warning is logged, and the replacement row is returned if
// the old setting still carries over. Default values are read from the row found.
struct ParamMaps {
  int32_t byId[paramMaxId + 1] = {};
  int32_t bySlot[OPTION_SLOT_COUNT] = {};
  ParamMaps() {
    for (int32_t r = 0; r < paramCount; ++r) {
      // Entries hold the row number plus one, so the zero fill means that no row has this id.
      byId[paramTable[r].id] = r + 1;
      bySlot[paramTable[r].slot] = r + 1;
    }
  }
};

// Built on first use; a function-local static is initialised exactly once even
// when several threads arrive together.
const ParamMaps &paramMaps() {
  static const ParamMaps maps;
  return maps;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const ParamDef *currentRowById(int32_t id) {
  if (id < 0 || id > paramMaxId) return nullptr;
  const int32_t entry = paramMaps().byId[id];
  return entry > 0 ? &paramTable[entry - 1] : nullptr;
}

const ParamDef *currentRowByName(const char *name) {
  int32_t low = 0;
  int32_t high = paramCount - 1;
  while (low <= high) {
    const int32_t probe = low + (high - low) / 2;
    // strcmp compares bytes as unsigned char: byte order of the names.
    const int order = std::strcmp(paramTable[probe].name, name);
    if (order == 0) return &paramTable[probe];
    if (order > 0) {
      high = probe - 1;
    } else {
      low = probe + 1;
    }
  }
  return nullptr;
}

}  // namespace

bool equalIgnoringCase(const char *a, const char *b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (asciiLower(*a) != asciiLower(*b)) return false;
  }
  return *a == *b;
}

const DeprecatedParamName *findDeprecatedParamName(const char *name) {
  for (const DeprecatedParamName &retired : deprecatedParamNames) {
    if (equalIgnoringCase(retired.name, name)) return &retired;
  }
  return nullptr;
}

const int32_t *paramIdMap() { return paramMaps().byId; }
const int32_t *paramSlotMap() { return paramMaps().bySlot; }

const ParamDef *paramRowById(ZV_context *zc, int32_t id) {
  if (const ParamDef *row = currentRowById(id)) return row;
  for (const DeprecatedParamId &retired : deprecatedParamIds) {
    if (retired.oldId != id) continue;
    // The replacement goes through the same lookup, so it may itself be retired; a cycle among
    // retired ids would not end.
    const ParamDef *row = paramRowById(zc, retired.newId);
    if (row != nullptr && retired.newId >= 0 && row->apiName != nullptr) {
      logMessage(zc, "WARNING:  Option id '%d' is deprecated, please use '%s' (value %d).\n", id,
                 row->apiName, retired.newId);
    } else {
      logMessage(zc, "WARNING:  Option id '%d' is deprecated.\n", id);
    }
    // Id 3001 yields the numthreads row, while 1018 logs its warning and still yields NULL.
    return retired.useNew == 1 ? row : nullptr;
  }
  return nullptr;
}

const ParamDef *findParamRowByName(ZV_context *zc, const char *name) {
  if (name == nullptr) return nullptr;
  // Current names must match byte for byte; only retired names ignore case, so "THREADS" is found
  // and "OUTLEV" is not.
  if (const ParamDef *row = currentRowByName(name)) return row;
  const DeprecatedParamName *retired = findDeprecatedParamName(name);
  if (retired == nullptr) return nullptr;
  const ParamDef *row = paramRowById(zc, retired->newId);
  if (row == nullptr) return nullptr;
  logMessage(zc, "WARNING:  Option '%s' is deprecated, please use '%s'.\n", name, row->name);
  return retired->useNew == 1 ? row : nullptr;
}

int32_t paramDefaultInt(const ParamDef *row) {
  switch (row->type) {
    case PARAM_INTEGER:
      return (row->part.i.boundFlags & PARAM_AUTO_DEFAULT) != 0 ? 0 : row->part.i.defaultValue;
    case PARAM_ENUM:
      // For an enum the default is a position, for a bitset the mask itself: nlp_algorithm stores
      // item 2, whose value is 0.
      return row->part.list.values[row->part.list.defaultItem].value;
    case PARAM_BITSET:
      return row->part.list.defaultItem;
    default:
      return 0;
  }
}

double paramDefaultDouble(const ParamDef *row) {
  if (row->type != PARAM_FLOAT || (row->part.f.boundFlags & PARAM_AUTO_DEFAULT) != 0) return 0.0;
  return row->part.f.defaultValue;
}
