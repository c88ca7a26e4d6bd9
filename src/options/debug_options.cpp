/*
 * Loads a JSON document into the context and answers lookups by path. The typed accessors reach
 * the document through debugOptionItem, which walks it member by member from the root. Items and
 * strings handed out point into the parsed tree, so they are invalid once releaseDebugOptions has
 * run or a new load has begun.
 */
#include "options/debug_options.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cstdio>
#include <string>

#include "output/text_file.h"

namespace {

// The whole file, or false when it cannot be opened or read.
bool readWholeFile(const char *path, std::string *text) {
  const TextFile file(path, "rb");
  if (!file) return false;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text->append(buffer, got);
  // fread returns 0 at the end of the file as well as on an error; ferror tells a complete text
  // from a truncated one.
  if (std::ferror(file.get()) != 0) {
    std::fprintf(stderr, "Error reading file\n");
    return false;
  }
  return true;
}

}  // namespace

void loadDebugOptions(ZV_context *zc) {
  // Freeing first keeps a repeated load from leaking the old document and leaves a null pointer on
  // the early return below.
  releaseDebugOptions(zc);
  const char *path = zc->options.debugoptionsname;
  std::string text;
  if (path == nullptr || !readWholeFile(path, &text)) return;
  zc->debugOptions = cJSON_ParseWithLength(text.data(), text.size());
}

void releaseDebugOptions(ZV_context *zc) {
  cJSON_Delete(static_cast<cJSON *>(zc->debugOptions));
  zc->debugOptions = nullptr;
}

const cJSON *debugOptionItem(const ZV_context *zc, std::initializer_list<const char *> path) {
  const cJSON *item = static_cast<const cJSON *>(zc->debugOptions);
  for (const char *name : path) {
    // The test is false for null as well, so a missing document or an absent member ends the walk
    // here.
    if (!cJSON_IsObject(item)) return nullptr;
    item = cJSON_GetObjectItem(item, name);
  }
  return path.size() > 0 ? item : nullptr;
}

int getDebugOptionInt(const ZV_context *zc, std::initializer_list<const char *> path, int fallback) {
  const cJSON *item = debugOptionItem(zc, path);
  if (item == nullptr) return fallback;
  // An item of another kind hides the fallback: a JSON true gives 0.
  if (!cJSON_IsNumber(item)) return 0;
  const double v = item->valuedouble;
  // The comparisons come before the cast because converting a double outside the int range is
  // undefined; 3e9 gives INT_MAX and 2.7 gives 2.
  return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : static_cast<int>(v);
}

double getDebugOptionDouble(const ZV_context *zc, std::initializer_list<const char *> path, double fallback) {
  const cJSON *item = debugOptionItem(zc, path);
  if (item == nullptr) return fallback;
  return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

const char *getDebugOptionString(const ZV_context *zc, std::initializer_list<const char *> path,
                                 const char *fallback) {
  const cJSON *item = debugOptionItem(zc, path);
  return cJSON_IsString(item) ? item->valuestring : fallback;
}
