// Points a loaded module's imports at other functions: how a test host puts
// the simulator behind the very BrelDravo.dll that ships.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct ImportRedirect {
    const char* dll;       // as the module names it; compared without case
    const char* function;  // imported by this name
    const void* replacement;
};

// Rewrites the entries of the module's import address table that hold the
// named imports. Returns "DLL!function" for each redirect that found no
// entry; empty when every one was made.
std::vector<std::string> redirectImports(HMODULE module,
                                         const std::vector<ImportRedirect>& redirects);
