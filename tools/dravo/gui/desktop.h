// What dravo gui asks of the desktop, which differs by platform: the
// default browser, and the environment the simulator reads.
#pragma once

#include <string>

namespace dravo::gui {

// Opens the default browser at the address without waiting for it; false
// when there is none to open.
bool openBrowser(const std::string& address);

// Sets an environment variable of this process (the real one on Windows,
// so that a simulated DLL reading it sees it too).
void setEnvironment(const char* name, const std::string& value);

unsigned long processId();

}  // namespace dravo::gui
