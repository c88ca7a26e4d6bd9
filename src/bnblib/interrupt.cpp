// The interrupt signal while machines run: the handler only counts, so every
// running machine stops; a second interrupt goes to the handler that was
// there before (the default one ends the process). The count starts afresh
// when the first of the running machines starts and ends with the last.
#include "bnblib/interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace bnblib {

namespace {

using Handler = void (*)(int);

std::atomic<std::int64_t> interrupt_count{0};  // interrupts since the first running machine started
std::atomic<Handler> previous_handler{SIG_DFL};
static_assert(std::atomic<std::int64_t>::is_always_lock_free && std::atomic<Handler>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

std::mutex installation_mutex;
std::int64_t running_machines = 0;  // guarded by installation_mutex

}  // namespace

bool is_interrupted() { return interrupt_count.load() != 0; }

void on_interrupt(int signal_number) {
  if (interrupt_count.fetch_add(1) == 0) return;
  const Handler previous = previous_handler.load();
  if (previous == SIG_IGN) return;
  if (previous == SIG_DFL) {
    // The default action, once this handler has returned.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  previous(signal_number);
}

InterruptScope::InterruptScope() {
  std::lock_guard<std::mutex> lock(installation_mutex);
  if (running_machines++ > 0) return;
  interrupt_count.store(0);
  const Handler previous = std::signal(SIGINT, on_interrupt);
  previous_handler.store(previous == SIG_ERR ? SIG_DFL : previous);
}

InterruptScope::~InterruptScope() {
  std::lock_guard<std::mutex> lock(installation_mutex);
  if (--running_machines > 0) return;
  std::signal(SIGINT, previous_handler.load());
  interrupt_count.store(0);
}

}  // namespace bnblib
