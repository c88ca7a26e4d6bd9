/*
 * Releases a context through the caller's own pointer, with failure reported as an exception.
 */
#include "minlp/nodes/free_context.h"

#include <stdexcept>

namespace zorvan {

void free_context(ZV_context *&context) {
  if (context == nullptr) return;
  if (ZV_free(&context) != 0) throw std::runtime_error("Failed in ZV_free");
}

}  // namespace zorvan
