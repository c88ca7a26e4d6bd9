/*
 * Tracks concurrent entries with atomics alone, so the measurement does not serialise its callers.
 */
#include "support/entry_overlap.h"

#include <thread>

namespace zvtest {

void EntryOverlap::pass(std::chrono::microseconds stay) {
  ++calls;
  const int now = ++inside;
  int seen = most.load();
  // A failed exchange reloads seen, so the loop ends once most has reached now.
  while (now > seen && !most.compare_exchange_weak(seen, now)) {
  }
  std::this_thread::sleep_for(stay);
  --inside;
}

}  // namespace zvtest
