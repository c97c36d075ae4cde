#include "interrupt.h"

#include <csignal>

namespace dravo {

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void onInterrupt(int) {
    interrupted = 1;
#ifdef _WIN32
    // The C runtime of Windows resets the handler at each signal.
    std::signal(SIGINT, onInterrupt);
#endif
}

}  // namespace

void catchInterrupts() {
#ifdef _WIN32
    std::signal(SIGINT, onInterrupt);
#else
    // Without SA_RESTART, so that a read at the prompt returns and the line
    // can be dropped.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool interruptRequested() { return interrupted != 0; }
void clearInterrupt() { interrupted = 0; }

}  // namespace dravo
