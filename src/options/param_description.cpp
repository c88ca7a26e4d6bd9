/*
 * Presents the parameter table to people and tools, as a JSON document and as a listing on stdout,
 * and translates between table rows and places in an options block. Both outputs walk paramTable,
 * leave out internal rows unless the listing is asked for them, and pick the member of row.part
 * that fits row.type. The slot helpers at the end store defaults and find the row behind an
 * address.
 */
#include "options/param_description.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "context/api_call.h"
#include "context/fatal_error.h"
#include "options/param_access.h"
#include "output/message.h"
#include "output/text_file.h"

namespace {

bool isInternal(const ParamDef &row) { return (row.flags & PARAM_INTERNAL) != 0; }

// The text, or "" for an absent one, for the listing.
const char *shown(const char *text) { return text != nullptr ? text : ""; }

// An absent text leaves its key out of the object, instead of appearing as null or "".
void addTextMember(cJSON *object, const char *key, const char *text) {
  if (text != nullptr) cJSON_AddStringToObject(object, key, text);
}

// Bounds by the whole boundFlags value: 2 minimum, 4 maximum, 6 both.
template <typename Part>
void addDefaultAndBounds(cJSON *object, const Part &part) {
  // An automatic default has no number to show, so a missing key means auto.
  if ((part.boundFlags & PARAM_AUTO_DEFAULT) == 0) cJSON_AddNumberToObject(object, "defaultValue", part.defaultValue);
  // Compared as a whole, not bit by bit: a row whose flags also hold PARAM_AUTO_DEFAULT matches
  // neither test and gets no bounds.
  if (part.boundFlags == PARAM_HAS_MIN || part.boundFlags == (PARAM_HAS_MIN | PARAM_HAS_MAX)) {
    cJSON_AddNumberToObject(object, "minValue", part.minValue);
  }
  if (part.boundFlags == PARAM_HAS_MAX || part.boundFlags == (PARAM_HAS_MIN | PARAM_HAS_MAX)) {
    cJSON_AddNumberToObject(object, "maxValue", part.maxValue);
  }
}

void addItems(cJSON *object, const ParamListPart &list) {
  cJSON *items = cJSON_AddArrayToObject(object, "items");
  for (int32_t k = 0; k < list.numValues; ++k) {
    const ParamValueDef &v = list.values[k];
    if (v.hidden != 0) continue;
    cJSON *item = cJSON_CreateObject();
    // The array owns the item from here on, so deleting the document frees it; members may still
    // be added through the pointer.
    cJSON_AddItemToArray(items, item);
    addTextMember(item, "name", v.name);
    cJSON_AddNumberToObject(item, "value", v.value);
    addTextMember(item, "apiName", v.apiName);
    addTextMember(item, "description", v.description);
  }
}

cJSON *describeRow(const ParamDef &row) {
  cJSON *object = cJSON_CreateObject();
  cJSON_AddNumberToObject(object, "apiId", row.id);
  addTextMember(object, "name", row.name);
  addTextMember(object, "apiName", row.apiName);
  addTextMember(object, "description", row.description);
  cJSON *tags = cJSON_AddArrayToObject(object, "tags");
  for (const ParamFlagWord &flag : paramFlagWords) {
    if ((row.flags & flag.bit) != 0) cJSON_AddItemToArray(tags, cJSON_CreateString(flag.word));
  }
  addTextMember(object, "type", paramTypeName(row.type));
  switch (row.type) {
    case PARAM_INTEGER:
      addDefaultAndBounds(object, row.part.i);
      break;
    case PARAM_FLOAT:
      addDefaultAndBounds(object, row.part.f);
      break;
    case PARAM_STRING:
      addTextMember(object, "defaultValue", row.part.s.defaultText);
      break;
    case PARAM_ENUM:
      // For an enum this is the index of the default in list.values, not the value itself; for a
      // bitset the same field holds the default mask.
      cJSON_AddNumberToObject(object, "defaultItem", row.part.list.defaultItem);
      addItems(object, row.part.list);
      break;
    case PARAM_BITSET:
      cJSON_AddNumberToObject(object, "defaultValue", row.part.list.defaultItem);
      addItems(object, row.part.list);
      break;
    default:
      break;
  }
  return object;
}

void printPossibleValues(const ParamListPart &list, int withInternal) {
  std::printf("\t\tPossible values:\n");
  for (int32_t k = 0; k < list.numValues; ++k) {
    const ParamValueDef &v = list.values[k];
    if (withInternal != 0) {
      std::printf("\t\t\t%s\t(%d): %s (internal=%d)\n", shown(v.name), v.value, shown(v.description), v.hidden);
    } else if (v.hidden == 0) {
      std::printf("\t\t\t%s\t(%d): %s\n", shown(v.name), v.value, shown(v.description));
    }
  }
}

// The names of the values whose bits the mask has, joined by '+'.
std::string bitsetNames(const ParamListPart &list, int32_t mask) {
  std::string names;
  for (int32_t k = 0; k < list.numValues; ++k) {
    // Any shared bit counts. With values 1, 2 and 4, mask 5 gives the first and third names joined
    // by '+'; a value of 0 never matches, so mask 0 gives "none".
    if ((mask & list.values[k].value) == 0) continue;
    if (!names.empty()) names += "+";
    names += shown(list.values[k].name);
  }
  return names.empty() ? "none" : names;
}

// "auto" or the value, then the type in brackets.
template <typename Part>
void printNumericDefault(const Part &part, const std::string &value, const char *type) {
  std::printf("%s (%s)\n", (part.boundFlags & PARAM_AUTO_DEFAULT) != 0 ? "auto" : value.c_str(), type);
}

void printDefault(const ParamDef &row, int withInternal) {
  switch (row.type) {
    case PARAM_INTEGER:
      printNumericDefault(row.part.i, std::to_string(row.part.i.defaultValue), "integer");
      break;
    case PARAM_FLOAT: {
      char value[32];
      std::snprintf(value, sizeof value, "%g", row.part.f.defaultValue);
      printNumericDefault(row.part.f, value, "float");
      break;
    }
    case PARAM_STRING:
      std::printf("%s (string)\n", row.part.s.defaultText != nullptr ? row.part.s.defaultText : "(unset)");
      break;
    case PARAM_ENUM: {
      const ParamListPart &list = row.part.list;
      const ParamValueDef &entry = list.values[list.defaultItem];
      std::printf("%s (%d) (enum)\n", shown(entry.name), entry.value);
      printPossibleValues(list, withInternal);
      break;
    }
    case PARAM_BITSET:
      std::printf("%s (%d) (bitset)\n", bitsetNames(row.part.list, row.part.list.defaultItem).c_str(),
                  row.part.list.defaultItem);
      printPossibleValues(row.part.list, withInternal);
      break;
    default:
      std::printf("\n");
      break;
  }
}

}  // namespace

const char *paramTagName(uint32_t bit) {
  // Equality, not a bit test: the argument must be one flag's exact value, and anything else gives
  // "".
  for (const ParamFlagWord &flag : paramFlagWords) {
    if (flag.bit == bit) return flag.word;
  }
  return "";
}

int writeParamDescJson(ZV_context *zc, const char *path) {
  logMessage(zc, "Writing options description JSON to %s\n", path);
  cJSON *document = cJSON_CreateArray();
  for (const ParamDef &row : paramTable) {
    if (!isInternal(row)) cJSON_AddItemToArray(document, describeRow(row));
  }
  // The text is complete before the file is opened, so a failed print leaves an existing file as
  // it was. The text is independent of the tree, which can go at once.
  char *text = cJSON_Print(document);
  cJSON_Delete(document);
  if (text == nullptr) throw ZvFatalError{-503};
  const TextFile file(path, "w");
  if (file) std::fputs(text, file.get());
  // Freed whether or not the file opened; it came from cJSON's allocator, so it goes back through
  // cJSON_free.
  cJSON_free(text);
  return file ? 0 : -505;
}

void printParamRow(const ParamDef *row, int withInternal) {
  std::printf("\t%s - %d - %s", shown(row->apiName), row->id, shown(row->name));
  // The number printed as offset is the slot index, not the byte offset within SolverOptions.
  if (withInternal != 0) std::printf(" (internal=%d, offset=%d)", isInternal(*row) ? 1 : 0, row->slot);
  std::printf(":\n");
  std::printf("\t\t%s\n", shown(row->description));
  std::printf("\t\ttags:");
  for (const ParamFlagWord &flag : paramFlagWords) {
    if ((row->flags & flag.bit) != 0) std::printf(" %s", flag.word);
  }
  std::printf("\n\t\tDefault value: ");
  printDefault(*row, withInternal);
}

void printParamList(int withInternal) {
  std::printf("Zorvan options:\n");
  for (const ParamDef &row : paramTable) {
    if (withInternal != 0 || !isInternal(row)) printParamRow(&row, withInternal);
  }
}

// Turns the address into a byte offset within the block and finds it by binary search, which needs
// optionSlotOffset in ascending order.
const ParamDef *paramRowOfSlot(const SolverOptions *block, const void *slotAddress) {
  const auto offset = static_cast<size_t>(static_cast<const char *>(slotAddress) -
                                          reinterpret_cast<const char *>(block));
  const size_t *end = optionSlotOffset + OPTION_SLOT_COUNT;
  const size_t *found = std::lower_bound(optionSlotOffset, end, offset);
  // lower_bound gives the first offset not below the one sought, so an address inside a slot lands
  // on a later entry and is refused. With offsets 0, 8 and 16, offset 12 finds 16 and returns
  // nullptr.
  if (found == end || *found != offset) return nullptr;
  // The map holds row numbers counted from 1: entry 5 means paramTable[4].
  return &paramTable[paramSlotMap()[found - optionSlotOffset] - 1];
}

void *paramSlotAddress(SolverOptions *block, const ParamDef *row) {
  return reinterpret_cast<char *>(block) + optionSlotOffset[row->slot];
}

void setParamStringSlot(ZV_context *zc, SolverOptions *block, const ParamDef *row, const char *text) {
  storeStringOption(zc, optionSlotAs<char *>(block, row->slot), text);
}

// For a string row the slot must already hold NULL or a text of its own, because storing frees the
// old one. Integer, enum and bitset rows share the default case.
void resetParamSlot(ZV_context *zc, SolverOptions *block, const ParamDef *row) {
  switch (row->type) {
    case PARAM_FLOAT:
      *optionSlotAs<double>(block, row->slot) = paramDefaultDouble(row);
      break;
    case PARAM_STRING:
      setParamStringSlot(zc, block, row, row->part.s.defaultText);
      break;
    default:
      *optionSlotAs<int32_t>(block, row->slot) = paramDefaultInt(row);
      break;
  }
}


extern "C" {

ZV_API int ZV_write_param_desc_file(ZV_context *zc, const char *path) {
  const ApiCall call{zc, "ZV_write_param_desc_file", CallKind::Query};
  if (int rc = call.validContext()) return rc;
  if (int rc = call.notNull(path, "path")) return rc;
  // writeParamDescJson can throw ZvFatalError, so it runs inside guarded.
  return call.guarded([&] { return writeParamDescJson(zc, path); });
}

}  // extern "C"
