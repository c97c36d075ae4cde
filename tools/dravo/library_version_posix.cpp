#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "BrelDravo.h"
#include "library_version.h"

namespace dravo {

std::string loadedLibraryVersion() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Dravo_OpenUsbDevice), &info) == 0 ||
        info.dli_fname == nullptr)
        return "BrelDravo, version unknown";
    // The loader names the file as it was asked for (the soname's link); the
    // file behind it carries the whole version: libBrelDravo.so.1.0.0.
    char resolved[PATH_MAX];
    const std::string path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
    const std::string::size_type so = path.rfind(".so.");
    const std::string name =
        so == std::string::npos ? "BrelDravo, version unknown" : "BrelDravo " + path.substr(so + 4);
    return name + "\nloaded from " + path;
}

}  // namespace dravo
