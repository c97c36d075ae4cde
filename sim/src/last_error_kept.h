// Keeps the platform's last-error code across the simulator's own use of
// the platform (its trace file, the environment, an image file): a caller
// sees only the codes the simulated calls set, as the platform's successful
// calls leave the code as it was.
#pragma once

#include "platform.h"

namespace sim {

class LastErrorKept {
public:
    LastErrorKept() : saved_(GetLastError()) {}
    ~LastErrorKept() { SetLastError(saved_); }
    LastErrorKept(const LastErrorKept&) = delete;
    LastErrorKept& operator=(const LastErrorKept&) = delete;

private:
    DWORD saved_;
};

}  // namespace sim
