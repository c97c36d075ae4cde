// What dravo gui asks of the desktop, which differs by platform: the
// default browser, and the environment the simulator reads.
#pragma once

#include <string>

namespace dravo::gui {

// Opens the default browser on a page (a file) without waiting for it;
// false when there is none to open.
bool openBrowser(const std::string& page);

// Sets an environment variable of this process (the real one on Windows,
// so that a simulated DLL reading it sees it too).
void setEnvironment(const char* name, const std::string& value);

}  // namespace dravo::gui
