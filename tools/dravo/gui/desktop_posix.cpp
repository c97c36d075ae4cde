// The desktop natively: xdg-open and the C environment.
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

#include "desktop.h"

// Starts xdg-open as a child with its output discarded, and sets variables of this process; POSIX
// leaves declaring environ to the program.
extern char** environ;

namespace dravo::gui {

bool openBrowser(const std::string& page) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const char* argv[] = {"xdg-open", page.c_str(), nullptr};
    pid_t pid = 0;
    // Zero means the child was started, not that a page was shown.
    const bool started =
        posix_spawnp(&pid, "xdg-open", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started;
}

// The 1 makes setenv replace an existing value.
void setEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

}  // namespace dravo::gui
