// The exception that carries a fatal failure (out of memory, a fatal linear-solver
// failure, a missing LP engine) from deep inside a call back to the exported
// wrapper, which stores the code, releases the context mutex and returns it.
#pragma once

#include <cstdint>

struct ZvFatalError {
  int32_t code;
};
