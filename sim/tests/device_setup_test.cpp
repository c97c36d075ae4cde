// The simulated device-setup services: what a scan sees, the faults a test
// plans, and the platform's checks of the records it is handed.
#include <cstddef>
#include <string>
#include <vector>

#include "sim_fixture.h"

namespace {

using DeviceSetup = SimulatorTest;

// Calls the simulated SetupDi functions in the order a host uses them: make a set for a class,
// enumerate its members by index, ask for a member's detail record, destroy the set. startScan
// makes the set and prepares the record that enumeration fills, and members walks it to the end.
// Interface lists and planned faults go in through sim:: calls before the set they concern is
// made, and counts, recorded indexes and misuses are read back afterwards. Each set is destroyed
// in the test that made it, because the live-set count and misuse list are shared by the whole
// simulator.
struct Scan {
    HDEVINFO set;
    SP_DEVICE_INTERFACE_DATA data;
};

Scan startScan(const GUID& guid, DWORD flags) {
    Scan scan{simSetupDiGetClassDevsA(&guid, nullptr, nullptr, flags), {}};
    // The caller must state the record's size before enumeration; the zero left by the braces
    // above is not a valid size.
    scan.data.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    return scan;
}

// The member indexes that enumerate, up to the end of the list.
std::vector<DWORD> members(Scan& scan, const GUID& guid) {
    std::vector<DWORD> found;
    // The bound stops the walk on a list with an endless error, which never reports
    // ERROR_NO_MORE_ITEMS. Any other error only skips its index, so a failing member does not hide
    // those behind it.
    for (DWORD i = 0; i < 100; ++i) {
        if (simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &guid, i, &scan.data)) {
            found.push_back(i);
        } else if (GetLastError() == ERROR_NO_MORE_ITEMS) {
            break;
        }
    }
    return found;
}

TEST_F(DeviceSetup, DefaultStateHasOneBoardPerBuildClass) {
    for (const GUID* guid : {&sim::kDebugBoardClass, &sim::kReleaseBoardClass}) {
        Scan scan = startScan(*guid, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        EXPECT_EQ(members(scan, *guid), std::vector<DWORD>{0});
        simSetupDiDestroyDeviceInfoList(scan.set);
    }
    // The target number joins two addresses: hardware address 0xA0 in the high byte and device
    // address 0x03 in the low byte.
    EXPECT_TRUE(sim::hasI2cTarget(0xA003));
    EXPECT_EQ(sim::guidText(sim::kDebugBoardClass), "{00873FE0-61A9-11D2-AB5F-01C150B2738C}");
    EXPECT_EQ(sim::guidText(sim::kReleaseBoardClass), "{00873FE0-61A9-11D2-AB5F-01C250B27370}");
}

// Presence is filtered by the flags given when the set is made: the same two interfaces give one
// member with DIGCF_PRESENT and two without it.
TEST_F(DeviceSetup, PresentFlagLeavesOutAbsentInterfaces) {
    sim::InterfaceSpec absent, present;
    absent.devicePath = "absent";
    absent.present = false;
    present.devicePath = "present";
    sim::setInterfaces(sim::kDebugBoardClass, {absent, present});

    Scan presentOnly = startScan(sim::kDebugBoardClass, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(members(presentOnly, sim::kDebugBoardClass).size(), 1u);
    Scan all = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(members(all, sim::kDebugBoardClass).size(), 2u);
    // Both sets are still alive here, so the count shows that making a second set does not replace
    // the first.
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 2u);
    simSetupDiDestroyDeviceInfoList(presentOnly.set);
    simSetupDiDestroyDeviceInfoList(all.set);
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u);
    EXPECT_TRUE(sim::misuses().empty());
}

// An enumeration error belongs to one member. Index 0 fails with 31, index 1 still enumerates, and
// index 2 is past the two members, so it gives the normal end of the list.
TEST_F(DeviceSetup, PlannedEnumerationFaults) {
    sim::InterfaceSpec failing, fine;
    failing.enumError = 31;
    sim::setInterfaces(sim::kDebugBoardClass, {failing, fine});
    Scan scan = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    EXPECT_FALSE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 0, &scan.data));
    EXPECT_EQ(GetLastError(), 31u);
    EXPECT_TRUE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 1, &scan.data));
    EXPECT_FALSE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 2, &scan.data));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_ITEMS});

    // With an endless error the list has no end: even index 5000 fails with 13 instead of
    // ERROR_NO_MORE_ITEMS. A loop that waits only for the end code would not stop.
    sim::setEndlessEnumError(sim::kDebugBoardClass, 13);
    Scan endless = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    EXPECT_FALSE(simSetupDiEnumDeviceInterfaces(endless.set, nullptr, &sim::kDebugBoardClass, 5000,
                                                &endless.data));
    EXPECT_EQ(GetLastError(), 13u);
    // Failed calls are recorded too, in call order and across both sets.
    EXPECT_EQ(sim::enumeratedIndexes(), (std::vector<DWORD>{0, 1, 2, 5000}));
    simSetupDiDestroyDeviceInfoList(scan.set);
    simSetupDiDestroyDeviceInfoList(endless.set);

    // A failed call returns INVALID_HANDLE_VALUE, not null, and makes no set, so there is nothing
    // to destroy and the live count stays 0.
    sim::failGetClassDevs(13);
    EXPECT_EQ(
        simSetupDiGetClassDevsA(&sim::kDebugBoardClass, nullptr, nullptr, DIGCF_DEVICEINTERFACE),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), 13u);
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u);
}

TEST_F(DeviceSetup, DetailSizeIsTheRecordsOrThePlannedOne) {
    sim::InterfaceSpec real, misreported;
    real.devicePath = "abc";
    misreported.devicePath = "abc";
    misreported.reportedDetailSize = 3;
    sim::setInterfaces(sim::kDebugBoardClass, {real, misreported});
    Scan scan = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    // The detail record is a fixed part followed by the path and its NUL, so "abc" needs the
    // path's offset plus 4 bytes.
    const DWORD pathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);

    DWORD size = 0;
    ASSERT_TRUE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 0, &scan.data));
    // This is the size query: with no buffer the call returns FALSE, yet it fills in the size.
    EXPECT_FALSE(
        simSetupDiGetDeviceInterfaceDetailA(scan.set, &scan.data, nullptr, 0, &size, nullptr));
    EXPECT_EQ(size, pathOffset + 3 + 1);
    ASSERT_TRUE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 1, &scan.data));
    simSetupDiGetDeviceInterfaceDetailA(scan.set, &scan.data, nullptr, 0, &size, nullptr);
    // The planned size is handed out unchanged, although 3 bytes could not even hold the record's
    // DWORD cbSize.
    EXPECT_EQ(size, 3u);
    simSetupDiDestroyDeviceInfoList(scan.set);
    EXPECT_TRUE(sim::misuses().empty());
}

TEST_F(DeviceSetup, WrongCbSizeIsRefusedAndRecordedAsMisuse) {
    Scan scan = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    // The record is 28 bytes in a 32-bit build and 32 in a 64-bit one. Their sum, 60, is wrong in
    // both, so the case holds whichever is built.
    scan.data.cbSize = 28 + 32;  // neither record size
    EXPECT_FALSE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 0, &scan.data));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_USER_BUFFER});
    ASSERT_EQ(sim::misuses().size(), 1u);

    scan.data.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    // The refused call gave no interface, so the detail calls below need this successful
    // enumeration first.
    ASSERT_TRUE(
        simSetupDiEnumDeviceInterfaces(scan.set, nullptr, &sim::kDebugBoardClass, 0, &scan.data));
    // The raw bytes are used as a detail record, so they must be aligned for it and leave room for
    // the path after the fixed part.
    alignas(8) unsigned char storage[512];
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(storage);
    // cbSize states the size of the fixed structure, not of the buffer; the buffer's size is
    // passed as its own argument. One byte more is refused.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) + 1;
    EXPECT_FALSE(simSetupDiGetDeviceInterfaceDetailA(scan.set, &scan.data, detail, sizeof storage,
                                                     nullptr, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_USER_BUFFER});
    EXPECT_EQ(sim::misuses().size(), 2u);

    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    EXPECT_TRUE(simSetupDiGetDeviceInterfaceDetailA(scan.set, &scan.data, detail, sizeof storage,
                                                    nullptr, nullptr));
    EXPECT_EQ(std::string(detail->DevicePath), sim::boardDevicePath(sim::kDebugBoardClass));
    simSetupDiDestroyDeviceInfoList(scan.set);
    // Still the two refused calls: correcting cbSize makes the same buffer acceptable and adds no
    // misuse.
    EXPECT_EQ(sim::misuses().size(), 2u);
}

TEST_F(DeviceSetup, SetsAreCountedUntilDestroyed) {
    Scan scan = startScan(sim::kDebugBoardClass, DIGCF_DEVICEINTERFACE);
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 1u);
    simSetupDiDestroyDeviceInfoList(scan.set);
    EXPECT_EQ(sim::liveDeviceInfoSetCount(), 0u);
    simSetupDiDestroyDeviceInfoList(scan.set);
    EXPECT_EQ(sim::misuses().size(), 1u) << "a second destroy is a misuse";
}

}  // namespace
