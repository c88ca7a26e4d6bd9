// clp_event_handler.h compiles on its own; the types later code relies on.
#include "minlp/driver/clp_event_handler.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, ClpEventHandler) {
  static_assert(std::is_base_of_v<ClpEventHandler, zorvan::EventHandler> && !std::is_abstract_v<zorvan::EventHandler>);
  static_assert(std::is_same_v<decltype(zorvan::EventHandler::work), double *>);
}
