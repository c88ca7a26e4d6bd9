// The record of the stub LP engine library as the tests read it: the
// instance the context opens (same file, same instance), cleared before a
// case, and the calls and settings it holds.
#pragma once

#include <dlfcn.h>

#include <cstring>

#include "lp/stub_lp_engine.h"

namespace stublp {

inline StubLpEngine &stub() {
  static void *handle = dlopen(ZV_STUB_LP_FULL, RTLD_NOW);
  using Get = StubLpEngine *(*)();
  static StubLpEngine *record = reinterpret_cast<Get>(dlsym(handle, "zv_stub_lp_engine"))();
  return *record;
}

inline void resetStub() { std::memset(&stub(), 0, sizeof(StubLpEngine)); }

// The last value set for integer parameter / control `id` (-999: none).
inline int64_t lastInt(int id) {
  const StubLpEngine &s = stub();
  for (int k = s.nIntSets - 1; k >= 0; --k) {
    if (s.intIds[k] == id) return s.intValues[k];
  }
  return -999;
}
inline double lastDouble(int id) {
  const StubLpEngine &s = stub();
  for (int k = s.nDblSets - 1; k >= 0; --k) {
    if (s.dblIds[k] == id) return s.dblValues[k];
  }
  return -999.0;
}
inline int countCalls(const char *name) {
  const StubLpEngine &s = stub();
  int count = 0;
  for (int k = 0; k < s.nCalls; ++k) count += std::strcmp(s.calls[k], name) == 0;
  return count;
}

}  // namespace stublp
