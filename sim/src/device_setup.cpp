// Device setup: device-information sets, interface enumeration and details.
#include <cstddef>
#include <cstring>

#include "sim/entry_points.h"
#include "state.h"
#include "trace.h"

using namespace sim;

namespace {

// A set handle is only a map key in pointer form and must not be dereferenced. Destroyed sets and
// INVALID_HANDLE_VALUE simply aren't found.
InfoSet* findSet(HDEVINFO set) {
    auto& sets = state().sets;
    auto it = sets.find(reinterpret_cast<uintptr_t>(set));
    return it == sets.end() ? nullptr : it->second.get();
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The path starts here, not at sizeof, which also counts the one-character array and any padding
// after it.
constexpr DWORD kDetailPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);

}  // namespace

extern "C" {

// The call is logged and recorded before anything can fail, so refused calls show up too. On
// success the caller owns the returned set until it passes it to simSetupDiDestroyDeviceInfoList.
HDEVINFO WINAPI simSetupDiGetClassDevsA(const GUID* ClassGuid, PCSTR Enumerator, HWND hwndParent,
                                        DWORD Flags) {
    refreshSettings();  // a scan begins here
    State& s = state();
    logCall(s, "SetupDiGetClassDevsA");
    if (s.recording) {
        ClassDevsRecord record{};
        if (ClassGuid) record.classGuid = *ClassGuid;
        record.enumeratorPassed = Enumerator != nullptr;
        record.parentPassed = hwndParent != nullptr;
        record.flags = Flags;
        s.classDevsCalls.push_back(record);
    }

    // A configured error comes before the argument check, so it is returned even for a null class
    // and no misuse is noted then.
    if (s.getClassDevsError) {
        SetLastError(s.getClassDevsError);
        return INVALID_HANDLE_VALUE;
    }
    if (ClassGuid == nullptr) {
        s.misuses.push_back("SetupDiGetClassDevsA without a class");
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    auto set = std::make_unique<InfoSet>();
    set->guid = *ClassGuid;
    // Without DIGCF_DEVICEINTERFACE the set is valid but empty, and enumeration ends at index 0.
    if (Flags & DIGCF_DEVICEINTERFACE) {
        const ClassEntry& entry = classEntry(*ClassGuid);
        for (const InterfaceSpec& member : entry.interfaces)
            if (member.present || !(Flags & DIGCF_PRESENT)) set->members.push_back(member);
        set->endlessEnumError = entry.endlessEnumError;
    }
    // The key only moves forward here, so a destroyed set's handle isn't given to the next set and
    // a stale one is noticed.
    const uintptr_t key = s.nextSet;
    s.nextSet += 0x10;
    s.sets[key] = std::move(set);
    return reinterpret_cast<HDEVINFO>(key);
}

BOOL WINAPI simSetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                           const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                           PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData) {
    State& s = state();
    logCall(s, "SetupDiEnumDeviceInterfaces");
    if (s.recording) s.enumeratedIndexes.push_back(MemberIndex);
    InfoSet* set = findSet(DeviceInfoSet);
    // Passing on the INVALID_HANDLE_VALUE of a failed scan fails without counting as a misuse; any
    // other unknown handle is recorded as one.
    if (set == nullptr) {
        if (DeviceInfoSet != INVALID_HANDLE_VALUE)
            s.misuses.push_back("SetupDiEnumDeviceInterfaces on an unknown set");
        return fail(ERROR_INVALID_HANDLE);
    }
    // A device record is noted as a misuse, but the call still goes on.
    if (DeviceInfoData != nullptr)
        s.misuses.push_back("SetupDiEnumDeviceInterfaces with a device record");
    if (InterfaceClassGuid == nullptr || DeviceInterfaceData == nullptr) {
        s.misuses.push_back("SetupDiEnumDeviceInterfaces without class or record");
        return fail(ERROR_INVALID_PARAMETER);
    }
    // The caller has to fill in cbSize before the call; a zeroed record is refused.
    if (DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        s.misuses.push_back("SetupDiEnumDeviceInterfaces: wrong cbSize");
        return fail(ERROR_INVALID_USER_BUFFER);
    }
    // A class other than the set's own ends the enumeration just as an index past the end does.
    // With two members, indexes 0 and 1 reach a member and 2 gives ERROR_NO_MORE_ITEMS, unless the
    // class has its own error for the end.
    if (!sameGuid(*InterfaceClassGuid, set->guid) || MemberIndex >= set->members.size()) {
        const DWORD error = set->endlessEnumError ? set->endlessEnumError : ERROR_NO_MORE_ITEMS;
        // Tracing only index 0 of an empty set keeps the normal end of a successful scan out of
        // the trace.
        if (MemberIndex == 0 && set->members.empty()) traceEmptyScan(set->guid, error);
        return fail(error);
    }

    const InterfaceSpec& member = set->members[MemberIndex];
    // This error belongs to one member, so a caller that carries on can still reach the indexes
    // after it.
    if (member.enumError) return fail(member.enumError);
    DeviceInterfaceData->InterfaceClassGuid = set->guid;
    DeviceInterfaceData->Flags = member.present ? 1 : 0;  // SPINT_ACTIVE
    DeviceInterfaceData->Reserved = MemberIndex + 1;      // names the member for the detail call
    return TRUE;
}

// Callers use this twice: first with no buffer to learn the size, then with a buffer to get the
// path. The interface record must come from simSetupDiEnumDeviceInterfaces on the same set,
// because its Reserved field is looked up among this set's members.
BOOL WINAPI simSetupDiGetDeviceInterfaceDetailA(
    HDEVINFO DeviceInfoSet, PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData,
    PSP_DEVICE_INTERFACE_DETAIL_DATA_A DeviceInterfaceDetailData,
    DWORD DeviceInterfaceDetailDataSize, PDWORD RequiredSize, PSP_DEVINFO_DATA DeviceInfoData) {
    State& s = state();
    logCall(s, DeviceInterfaceDetailData ? "SetupDiGetDeviceInterfaceDetailA(fill)"
                                         : "SetupDiGetDeviceInterfaceDetailA(size)");
    InfoSet* set = findSet(DeviceInfoSet);
    if (set == nullptr) {
        s.misuses.push_back("SetupDiGetDeviceInterfaceDetailA on an unknown set");
        return fail(ERROR_INVALID_HANDLE);
    }
    if (DeviceInfoData != nullptr)
        s.misuses.push_back("SetupDiGetDeviceInterfaceDetailA with a device record");
    // Reserved is the member index plus one, so the first member has 1 and a record that was never
    // filled in, with 0, is refused.
    if (DeviceInterfaceData == nullptr ||
        DeviceInterfaceData->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA) ||
        DeviceInterfaceData->Reserved == 0 || DeviceInterfaceData->Reserved > set->members.size()) {
        s.misuses.push_back("SetupDiGetDeviceInterfaceDetailA: bad interface record");
        return fail(ERROR_INVALID_PARAMETER);
    }
    const InterfaceSpec& member = set->members[DeviceInterfaceData->Reserved - 1];
    // The last 1 is for the terminating NUL: with the path at offset 4, a path of 20 characters
    // needs 25 bytes.
    const DWORD trueSize = kDetailPathOffset + static_cast<DWORD>(member.devicePath.size()) + 1;
    // A configured size is reported to the size query only. The fill below checks against the true
    // size, so a reported size that is too small leads to ERROR_INSUFFICIENT_BUFFER there.
    const DWORD reportedSize = member.reportedDetailSize ? member.reportedDetailSize : trueSize;

    if (DeviceInterfaceDetailData == nullptr) {
        if (DeviceInterfaceDetailDataSize != 0) {
            s.misuses.push_back("SetupDiGetDeviceInterfaceDetailA: size without a record");
            return fail(ERROR_INVALID_USER_BUFFER);
        }
        if (RequiredSize) *RequiredSize = reportedSize;
        // A size query that works still returns FALSE; this error code is how the caller
        // recognises it.
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // cbSize is the size of the fixed structure, not of the buffer, whose length comes in
    // DeviceInterfaceDetailDataSize.
    if (DeviceInterfaceDetailData->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
        s.misuses.push_back("SetupDiGetDeviceInterfaceDetailA: wrong cbSize");
        return fail(ERROR_INVALID_USER_BUFFER);
    }
    if (!member.detailReadable) return fail(member.detailError);
    if (DeviceInterfaceDetailDataSize < trueSize) {
        if (RequiredSize) *RequiredSize = trueSize;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(DeviceInterfaceDetailData->DevicePath, member.devicePath.c_str(),
                member.devicePath.size() + 1);
    if (RequiredSize) *RequiredSize = trueSize;
    return TRUE;
}

BOOL WINAPI simSetupDiDestroyDeviceInfoList(HDEVINFO DeviceInfoSet) {
    State& s = state();
    logCall(s, "SetupDiDestroyDeviceInfoList");
    // Erasing the entry also frees the set, so destroying the same handle twice is reported as a
    // misuse.
    if (s.sets.erase(reinterpret_cast<uintptr_t>(DeviceInfoSet)) == 0) {
        s.misuses.push_back("SetupDiDestroyDeviceInfoList of an unknown set");
        return fail(ERROR_INVALID_HANDLE);
    }
    return TRUE;
}

}  // extern "C"
