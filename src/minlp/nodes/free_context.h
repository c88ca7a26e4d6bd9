// Release of task-owned sub-contexts.
#pragma once

#include "zorvan.h"

namespace zorvan {

// Frees a non-null context with ZV_free and nulls the pointer; throws a
// runtime error "Failed in ZV_free" when that fails.
void free_context(ZV_context *&context);

// A sub-context owned by one scope. The normal way out frees it with
// free_context; a scope left by an exception frees it with ZV_free.
class OwnedContext {
 public:
  OwnedContext() = default;
  OwnedContext(const OwnedContext &) = delete;
  OwnedContext &operator=(const OwnedContext &) = delete;
  ~OwnedContext() {
    if (context != nullptr) (void)ZV_free(&context);
  }
  // The new context replaces (and frees) the one held.
  void replace(ZV_context *next) {
    ZV_context *previous = context;
    context = next;
    free_context(previous);
  }
  ZV_context *context = nullptr;
};

}  // namespace zorvan
