// The desktop on Windows: the shell's default browser, and the process's
// environment as the platform keeps it.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>

#include "desktop.h"

namespace dravo::gui {

bool openBrowser(const std::string& page) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteA(nullptr, "open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;  // values up to 32 are errors
}

void setEnvironment(const char* name, const std::string& value) {
    SetEnvironmentVariableA(name, value.c_str());
    _putenv_s(name, value.c_str());  // getenv reads the C runtime's copy
}

}  // namespace dravo::gui
