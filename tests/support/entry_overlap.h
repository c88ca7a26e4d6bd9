// Counts the entries into a routine that several threads may call, and the
// most threads found inside it at once.
#pragma once

#include <atomic>
#include <chrono>

namespace zvtest {

struct EntryOverlap {
  // One entry that stays inside for `stay`, so that an overlapping call
  // would be seen.
  void pass(std::chrono::microseconds stay);

  std::atomic<int> calls{0}, inside{0}, most{0};
};

}  // namespace zvtest
