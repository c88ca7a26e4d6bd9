// Exported documentation calls of the options and the release text.
#include "options/param_docs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/api_call.h"
#include "context/both_families.h"
#include "output/release.h"

namespace {

// Answers the exported questions about options: name, text, type, named values, and id by name or
// by table position. Calls first check the context, then find the row through the shared lookup,
// which may log a deprecation notice, and last write to the caller's pointer. Bad arguments,
// unknown ids and texts that do not fit yield -521. Value listings leave out hidden entries and
// refuse internal rows, so count, index and text calls agree with each other. The release text
// needs no usable context.
bool hasListedValues(const ParamDef *row) {
  return (row->type == PARAM_ENUM || row->type == PARAM_BITSET) && (row->flags & PARAM_INTERNAL) == 0;
}

// Copies text into out when it fits with its terminating zero; -521 otherwise.
int copyIfFits(const std::string &text, char *out, size_t size) {
  if (out == nullptr || text.size() >= size) return -521;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

int writeValueDoc(const ParamValueDef *value, char *doc, size_t size) {
  if (value == nullptr || value->hidden != 0 || doc == nullptr) return -521;
  // The 7 covers five punctuation characters and a two-character number; equality is refused to
  // leave room for the terminating zero. For -1, "auto" and "Let the solver choose." this is 4 +
  // 22 + 7 = 33, so 34 bytes are the smallest accepted size.
  if (std::strlen(value->name) + std::strlen(value->description) + 7 >= size) return -521;
  std::snprintf(doc, size, "%s", paramValueDocText(*value).c_str());
  return 0;
}

// The context check of a documentation call and the row of `id`; -516 or -521.
int docRow(ZV_context *zc, const char *fn, int id, const ParamDef **row) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  *row = paramRowById(zc, id);
  return *row != nullptr ? 0 : -521;
}

int getParamName(ZV_context *zc, const char *fn, int id, char *name, size_t size) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, fn, id, &row)) return rc;
  return copyIfFits(row->name, name, size);
}

int getParamDoc(ZV_context *zc, const char *fn, int id, char *doc, size_t size) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, fn, id, &row)) return rc;
  const bool internal = (row->flags & PARAM_INTERNAL) != 0;
  // Internal rows are found but their real description is withheld. The added newline counts
  // towards the size the caller must provide.
  return copyIfFits(std::string(internal ? "Internal parameter" : row->description) + "\n", doc, size);
}

int getParamType(ZV_context *zc, const char *fn, int id, int *type) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, fn, id, &row)) return rc;
  if (type == nullptr) return -521;
  *type = row->type == PARAM_FLOAT ? 1 : row->type == PARAM_STRING ? 2 : 0;
  return 0;
}

int getNumParamValues(ZV_context *zc, const char *fn, int id, int *count) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, fn, id, &row)) return rc;
  if (count == nullptr) return -521;
  *count = listedParamValueCount(row);
  return 0;
}

int getParamValueDoc(ZV_context *zc, const char *fn, int id, int value, char *doc, size_t size) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, fn, id, &row)) return rc;
  if (!hasListedValues(row)) return -521;
  const ParamListPart &list = row->part.list;
  for (int32_t k = 0; k < list.numValues; ++k) {
    // The match is by number, not position, and a hidden value ends the search with -521 inside
    // writeValueDoc.
    if (list.values[k].value == value) return writeValueDoc(&list.values[k], doc, size);
  }
  return -521;
}

int getParamId(ZV_context *zc, const char *fn, const char *name, int *id) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  const ParamDef *row = findParamRowByName(zc, name);
  if (row == nullptr || id == nullptr) return -521;
  *id = row->id;
  return 0;
}

int getParamIdFromIndex(ZV_context *zc, const char *fn, int *id, int index) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  if (id == nullptr) return -521;
  // Positions follow the name order of the table and include internal rows. The -1 keeps a caller
  // who ignores the return code from using a stale id.
  if (index < 0 || index >= paramCount) {
    *id = -1;
    return -521;
  }
  *id = paramTable[index].id;
  return 0;
}

}  // namespace

const ParamValueDef *listedParamValue(const ParamDef *row, int index) {
  if (!hasListedValues(row) || index < 0) return nullptr;
  const ParamListPart &list = row->part.list;
  for (int32_t k = 0; k < list.numValues; ++k) {
    if (list.values[k].hidden != 0) continue;
    // The index counts down on listed entries alone. For mip_method, index 2 skips the hidden HQG
    // and gives MISQP.
    if (index-- == 0) return &list.values[k];
  }
  return nullptr;
}

int listedParamValueCount(const ParamDef *row) {
  if (!hasListedValues(row)) return 0;
  int count = 0;
  for (int32_t k = 0; k < row->part.list.numValues; ++k) count += row->part.list.values[k].hidden == 0;
  return count;
}

std::string paramValueDocText(const ParamValueDef &value) {
  return std::to_string(value.value) + " (" + value.name + "): " + value.description;
}

extern "C" {

ZV_EXPORT_BOTH_FAMILIES(get_param_name, getParamName,
                        (ZV_context *zc, int id, char *name, size_t size), id, name, size)
ZV_EXPORT_BOTH_FAMILIES(get_param_doc, getParamDoc,
                        (ZV_context *zc, int id, char *doc, size_t size), id, doc, size)
ZV_EXPORT_BOTH_FAMILIES(get_param_type, getParamType, (ZV_context *zc, int id, int *type), id, type)
ZV_EXPORT_BOTH_FAMILIES(get_num_param_values, getNumParamValues,
                        (ZV_context *zc, int id, int *count), id, count)
ZV_EXPORT_BOTH_FAMILIES(get_param_value_doc, getParamValueDoc,
                        (ZV_context *zc, int id, int value, char *doc, size_t size), id, value, doc, size)
ZV_API int ZV_get_param_value_doc_from_index(ZV_context *zc, int id, int index, char *doc, size_t size) {
  const ParamDef *row = nullptr;
  if (int rc = docRow(zc, "ZV_get_param_value_doc_from_index", id, &row)) return rc;
  return writeValueDoc(listedParamValue(row, index), doc, size);
}
ZV_EXPORT_BOTH_FAMILIES(get_param_id, getParamId, (ZV_context *zc, const char *name, int *id), name, id)
ZV_EXPORT_BOTH_FAMILIES(get_param_id_from_index, getParamIdFromIndex,
                        (ZV_context *zc, int *id, int index), id, index)

// The buffer holds length + 1 characters: the text is cut at `length`.
ZV_API int ZVL_get_release(int length, char *release) {
  if (release == nullptr) return 0;
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  const size_t count = std::min(n, sizeof ZV_RELEASE_TEXT - 1);
  std::memcpy(release, ZV_RELEASE_TEXT, count);
  // If the requested length exceeds the text, this ends the string right after it, and the next
  // write fills the last byte of the buffer. Bytes between the two keep their old content.
  release[count] = '\0';
  release[n] = '\0';
  return 0;
}

}  // extern "C"
