// The process-wide record of interrupt signals (SIGINT) while machines run:
// read without a lock by must_stop and the workers, so that every running
// machine stops at an interrupt.
#pragma once

namespace bnblib {

// True once an interrupt was received since the first of the machines now
// running started; false while none runs.
bool is_interrupted();

// The handler installed for SIGINT while a machine runs: it counts the
// interrupt; from the second on it hands it to the handler that was installed
// before (the default one ends the process).
void on_interrupt(int signal_number);

// Installs on_interrupt while at least one scope exists in the process and
// restores the previous handler when the last one ends; run holds one.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope &) = delete;
  InterruptScope &operator=(const InterruptScope &) = delete;
};

}  // namespace bnblib
