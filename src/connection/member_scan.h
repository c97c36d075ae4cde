// The enumeration loop that both scans of the board's class share: the open
// looking for a board to open, and the install looking for the end of the
// class's list.
#pragma once

#include <cstring>

#include "connection/board_interface.h"
#include "platform.h"

enum class MemberScanEnd {
    EndOfList,  // the set answered ERROR_NO_MORE_ITEMS
    GivenUp,    // kMaxFailingMemberIndexes indexes in a row failed otherwise
    Stopped,    // the visitor asked to stop
};

// Asks deviceInfoSet for the interface of classGuid at member index 0, 1, ...
// and hands each one found to visit(PSP_DEVICE_INTERFACE_DATA), which returns
// true to stop there. An index that fails is skipped; the count of failing
// indexes in a row starts again at every interface found. *endIndex is the
// index at which the scan ended.
template <typename Visit>
MemberScanEnd scanMemberInterfaces(HDEVINFO deviceInfoSet, const GUID* classGuid, Visit visit,
                                   DWORD* endIndex) {
    SP_DEVICE_INTERFACE_DATA deviceInfoData;
    std::memset(&deviceInfoData, 0, sizeof deviceInfoData);
    deviceInfoData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);

    DWORD failingIndexes = 0;
    for (DWORD memberIndex = 0;; ++memberIndex) {
        *endIndex = memberIndex;
        if (SetupDiEnumDeviceInterfaces(deviceInfoSet, nullptr, classGuid, memberIndex,
                                        &deviceInfoData)) {
            failingIndexes = 0;
            if (visit(&deviceInfoData)) return MemberScanEnd::Stopped;
        } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
            return MemberScanEnd::EndOfList;
        } else if (++failingIndexes == kMaxFailingMemberIndexes) {
            return MemberScanEnd::GivenUp;
        }
    }
}
