// Release of task-owned sub-contexts.
#pragma once

#include "zorvan.h"

namespace zorvan {

// Frees a non-null context with ZV_free and nulls the pointer; throws a
// runtime error "Failed in ZV_free" when that fails.
void free_context(ZV_context *&context);

}  // namespace zorvan
