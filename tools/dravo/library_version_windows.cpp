/*
 * Finds the DLL this process already has loaded, reads the version resource of the file at its
 * path and builds the text from its numbers and description. The resource is copied into one
 * buffer, and VerQueryValueA gives pointers into that buffer, so it must outlive them. When a step
 * before the numbers fails, the text says the version is unknown, with the path if that was found.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "library_version.h"

namespace dravo {
namespace {

// A text of the resource's first language, or "".
std::string versionText(const std::vector<char>& info, const char* name) {
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT size = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &size) ||
        size < sizeof(Translation))
        return "";
    char query[64];
    // Language 0x0409 with code page 0x04b0 asks for \StringFileInfo\040904b0\NAME.
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\%s", translation->language,
                  translation->codePage, name);
    char* text = nullptr;
    if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &size) || size == 0)
        return "";
    return std::string(text);
}

}  // namespace

std::string loadedLibraryVersion() {
    HMODULE dll = GetModuleHandleA("BrelDravo.dll");
    char path[MAX_PATH] = "";
    if (dll == nullptr || GetModuleFileNameA(dll, path, sizeof path) == 0)
        return "BrelDravo, version unknown";
    const std::string from = std::string("\nloaded from ") + path;

    DWORD ignored = 0;
    // A size of 0 means no version resource could be found; the test below then stops before it
    // uses the empty buffer.
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    std::vector<char> info(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (size == 0 || !GetFileVersionInfoA(path, 0, size, info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize) ||
        fixedSize < sizeof(VS_FIXEDFILEINFO))
        return "BrelDravo, version unknown" + from;

    char version[64];
    // 0x00010002 and 0x00030004 give "1.2.3"; the low half of the second, the fourth number, is
    // left out.
    std::snprintf(version, sizeof version, "%u.%u.%u", unsigned{HIWORD(fixed->dwFileVersionMS)},
                  unsigned{LOWORD(fixed->dwFileVersionMS)},
                  unsigned{HIWORD(fixed->dwFileVersionLS)});
    const std::string description = versionText(info, "FileDescription");
    return std::string("BrelDravo ") + version + (description.empty() ? "" : ": " + description) +
           from;
}

}  // namespace dravo
