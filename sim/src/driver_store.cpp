// The driver store: INF pre-installation succeeds for INFs a test placed.
#include <algorithm>
#include <cctype>

#include "sim/entry_points.h"
#include "state.h"
#include "trace.h"

namespace sim {

// Compares character by character in lower case, so "A.INF" and "a.inf" count as the same key in a
// container ordered by this. The casts are needed because std::tolower is undefined for negative
// char values.
bool PathLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace sim

extern "C" BOOL WINAPI simSetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation,
                                           DWORD OEMSourceMediaType, DWORD CopyStyle,
                                           PSTR DestinationInfFileName,
                                           DWORD DestinationInfFileNameSize, PDWORD RequiredSize,
                                           PSTR* DestinationInfFileNameComponent) {
    sim::refreshSettings();  // an install begins here
    sim::State& s = sim::state();
    sim::logCall(s, "SetupCopyOEMInfA");
    // Recorded before the outcome is decided, so failed installs are included. Separate flags keep
    // a null string apart from an empty one, as both are stored as "".
    if (s.recording)
        s.copyOemInfCalls.push_back(
            {SourceInfFileName ? SourceInfFileName : "", SourceInfFileName != nullptr,
             OEMSourceMediaLocation ? OEMSourceMediaLocation : "",
             OEMSourceMediaLocation != nullptr, OEMSourceMediaType, CopyStyle,
             DestinationInfFileName != nullptr, DestinationInfFileNameSize, RequiredSize != nullptr,
             DestinationInfFileNameComponent != nullptr});
    // A configured error wins over the lookup, so even a placed INF fails with it.
    if (s.copyOemInfError) {
        sim::traceInstallInf(SourceInfFileName, false, s.copyOemInfError);
        SetLastError(s.copyOemInfError);
        return FALSE;
    }
    // The null test must stay first, because the lookup would otherwise build a std::string from a
    // null pointer.
    if (SourceInfFileName == nullptr || s.placedInfs.count(SourceInfFileName) == 0) {
        sim::traceInstallInf(SourceInfFileName, false, ERROR_FILE_NOT_FOUND);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    sim::traceInstallInf(SourceInfFileName, true, 0);
    return TRUE;
}
