/*
 * Builds the path of an INF file in the Driver folder under a base directory and has
 * SetupCopyOEMInfA install it. Each failure, whether found here or reported by the platform, ends
 * in one error box and a false result.
 */
#include "install/install_inf.h"

#include <cstdio>
#include <cstring>

#include "BrelDravo.h"
#include "platform.h"

namespace {

constexpr size_t kPathBufferSize = BRELDRAVO_MAX_PATH + 1;  // the path and its NUL

void showInstallError(DWORD lastError) {
    char string[kPathBufferSize];
    std::snprintf(string, sizeof string, "Error installing Driver!\nError %d",
                  static_cast<int>(lastError));
    MessageBoxA(nullptr, string, "Driver Install Error!", MB_OK);
}

}  // namespace

bool installInf(const char* baseDir, const char* infName) {
    if (baseDir == nullptr) {
        showInstallError(ERROR_INVALID_PARAMETER);
        return false;
    }

    char string[kPathBufferSize];
    char infFile[kPathBufferSize];
    // snprintf returns the length the whole text needs, so a result equal to the buffer size
    // already means a cut: the NUL needs the last byte. Both results are checked before either
    // path is used.
    const int folderLength = std::snprintf(string, sizeof string, "%s\\Driver", baseDir);
    const int infLength = std::snprintf(infFile, sizeof infFile, "%s\\%s", string, infName);
    // A path that does not fit is refused rather than handed on shortened.
    if (folderLength < 0 || static_cast<size_t>(folderLength) >= sizeof string || infLength < 0 ||
        static_cast<size_t>(infLength) >= sizeof infFile) {
        showInstallError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }

    if (SetupCopyOEMInfA(infFile, string, SPOST_PATH, 0, nullptr, 0, nullptr, nullptr)) return true;
    showInstallError(GetLastError());
    return false;
}
