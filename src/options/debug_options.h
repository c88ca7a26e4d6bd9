// The debug-options document of a solve: a JSON file named by the internal
// option debugoptionsname whose sections hold settings for the debugging and
// evaluation aids. Member names match without regard to case (the first of
// several equal names counts); a path names one to three members from the
// root. Outside a solve there is no document and every accessor gives its
// default.
#pragma once

#include <initializer_list>

#include "context/context.h"

struct cJSON;

// Reads and parses the file named by debugoptionsname into the context; no
// document when the option is unset or the file cannot be opened or parsed
// ("Error reading file" on stderr when reading fails).
void loadDebugOptions(ZV_context *zc);
void releaseDebugOptions(ZV_context *zc);

// The item at the path, or NULL.
const cJSON *debugOptionItem(const ZV_context *zc, std::initializer_list<const char *> path);
// A number item's value (saturated to the int range), 0 for an item of
// another kind, `fallback` when there is no item.
int getDebugOptionInt(const ZV_context *zc, std::initializer_list<const char *> path, int fallback);
double getDebugOptionDouble(const ZV_context *zc, std::initializer_list<const char *> path, double fallback);
// A string item's text, else `fallback`.
const char *getDebugOptionString(const ZV_context *zc, std::initializer_list<const char *> path,
                                 const char *fallback);
