// subproblem_record.h compiles on its own.
#include "minlp/classic/subproblem_record.h"

#include <gtest/gtest.h>

#include <type_traits>

// Build-time guard that the record stays copyable as raw bytes and keeps nAppNnzJ 64 bits wide.
TEST(MinlpHeaders, ClassicSubproblemRecord) {
  static_assert(std::is_trivially_copyable_v<MINLPsubproblem>);
  static_assert(std::is_same_v<decltype(MINLPsubproblem::nAppNnzJ), int64_t>);
}
