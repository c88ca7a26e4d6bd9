// Exported calls that exist in both families with the same behaviour: the
// ZVL_ and ZV_ forms call one core with the context, their own name (for the
// context check) and the remaining arguments.
#pragma once

#include "zorvan.h"

#define ZV_EXPORT_BOTH_FAMILIES(name, core, signature, ...)                         \
  ZV_API int ZVL_##name signature { return core(zc, "ZVL_" #name, ##__VA_ARGS__); } \
  ZV_API int ZV_##name signature { return core(zc, "ZV_" #name, ##__VA_ARGS__); }
