// Which BrelDravo library this process loaded, as the file itself says:
// natively the version in the shared object's file name, on Windows the
// DLL's version resource. For `dravo --version`.
#pragma once

#include <string>

namespace dravo {

// "BrelDravo 1.0.0" (on Windows followed by ": " and the DLL's
// FileDescription), a line end, and "loaded from PATH". "BrelDravo, version
// unknown" and what is known when the file does not say.
std::string loadedLibraryVersion();

}  // namespace dravo
