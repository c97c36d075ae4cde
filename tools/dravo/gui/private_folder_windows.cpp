// The private folder on Windows: a new folder of a random name in the
// user's temporary folder (which only the user may enter), files created
// with CREATE_NEW.
#include <windows.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "private_folder.h"

namespace dravo::gui {

namespace {

// Must be called before another Windows call replaces the thread's last error.
std::string lastError() { return "error " + std::to_string(GetLastError()); }

}  // namespace

std::string makePrivateFolder() {
    char base[MAX_PATH + 1];
    // On success the length excludes the terminator; a result larger than the buffer is the size
    // needed, with base not filled. The path ends in a backslash, so the name is appended
    // directly.
    const DWORD length = GetTempPathA(sizeof base, base);
    if (length == 0 || length > sizeof base) throw std::runtime_error("no temporary folder");
    std::random_device device;
    // Only a name already taken is worth another try; a different error would repeat and ends the
    // loop at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[32];
        // 10 characters of prefix and 16 hex digits make 26, which fits name with its terminator.
        std::snprintf(name, sizeof name, "dravo-gui-%08x%08x", static_cast<unsigned>(device()),
                      static_cast<unsigned>(device()));
        const std::string path = std::string(base) + name;
        if (CreateDirectoryA(path.c_str(), nullptr)) return path;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot make a folder in " + std::string(base) + ": " + lastError());
}

void createPrivateFile(const std::string& path, const std::string& text) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path + ": " + lastError());
    DWORD wrote = 0;
    // A short count is a failure too, even when WriteFile reports success.
    const bool written =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr) &&
        wrote == text.size();
    const std::string error = lastError();
    CloseHandle(file);
    if (!written) {
        // Deleted only after CloseHandle, because the file was opened without delete sharing.
        DeleteFileA(path.c_str());
        throw std::runtime_error("cannot write " + path + ": " + error);
    }
}

}  // namespace dravo::gui
