// The process-wide record of an interrupt signal (SIGINT), which makes every
// machine stop: read without a lock by must_stop and the workers.
#pragma once

namespace bnblib {

// True once an interrupt was received.
bool is_interrupted();

// The handler a machine installs for SIGINT.
void on_interrupt(int signal_number);

}  // namespace bnblib
