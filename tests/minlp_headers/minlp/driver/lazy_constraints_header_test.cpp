// lazy_constraints.h compiles on its own; the types later code relies on.
#include "minlp/driver/lazy_constraints.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(MinlpHeaders, LazyConstraints) {
  static_assert(std::is_same_v<decltype(&zorvan::check_lazy_constraints),
                               bool (*)(ZV_context *, ZV_context *, int, zorvan::ZorvanTask::DynamicData &)>);
}
