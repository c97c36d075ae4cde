#include "base/interrupt.h"

#include <csignal>

namespace dravo {

namespace {

volatile std::sig_atomic_t caught = 0;  // the signal's number, 0 for none

extern "C" void onInterrupt(int signal) {
    caught = signal;
#ifdef _WIN32
    // The C runtime of Windows resets the handler at each signal.
    std::signal(signal, onInterrupt);
#endif
}

void catchSignal(int signal) {
#ifdef _WIN32
    std::signal(signal, onInterrupt);
#else
    // Without SA_RESTART, so that a read at the prompt returns and the line
    // can be dropped.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signal, &action, nullptr);
#endif
}

}  // namespace

void catchInterrupts() {
    catchSignal(SIGINT);
    catchSignal(SIGTERM);
#ifdef SIGHUP
    catchSignal(SIGHUP);
#endif
}

bool interruptRequested() { return caught != 0; }
bool endRequested() { return caught != 0 && caught != SIGINT; }
void noteHangUp() {
#ifdef SIGHUP
    caught = SIGHUP;
#endif
}
void clearInterrupt() {
    if (!endRequested()) caught = 0;
}

void forgetSignals() { caught = 0; }

ExitCode interruptedExit() {
    return static_cast<ExitCode>(128 + (caught != 0 ? static_cast<int>(caught) : SIGINT));
}

bool isInterruptedExit(ExitCode code) { return code > 128; }

}  // namespace dravo
