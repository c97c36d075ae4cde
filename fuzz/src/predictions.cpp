/*
 * Works out from the fault plan and the module state what an open, close or install call must do,
 * without calling the library or the simulator. Each function walks the steps of its call in order
 * and appends to one Prediction, so the order of the push_back calls is the expected order of
 * platform calls. The open and the install scan share the enumeration helpers and the bound on
 * failing indexes. The three install predictions share predictInf, which adds the copy call and
 * any error box. Nothing is kept between predictions.
 */
#include "predictions.h"

#include <cstdio>

#include "BrelDravo.h"

// External linkage comes from the extern declaration in predictions.h; a const array is otherwise
// local to its file. The text is the expected box content, spelling included.
const char kNextStepsText[] =
    "Please RESET or Disconnect and Re-Connect the USB cable to the EVAL Board!\n\n"
    "After a successfull USB Connection (green USB LED) Download the Firmware to the EVM\n"
    "go to the menu option Tool->Download Firmware To EVM";

namespace {

constexpr size_t kNameCapacity = 279;                 // completeDeviceName: 280 bytes with the NUL
constexpr size_t kPathCapacity = BRELDRAVO_MAX_PATH;  // the installation buffers, less the NUL

// Codes print as signed numbers: 0xE000020B becomes -536870389. The longest result, 11 characters,
// fits the buffer.
std::string printedInt(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
    return text;
}

// The answer of SetupDiEnumDeviceInterfaces at one index of a set.
struct EnumAnswer {
    bool ok;
    DWORD error;
    const sim::InterfaceSpec* member;
};

EnumAnswer enumerate(const std::vector<const sim::InterfaceSpec*>& members, DWORD endless,
                     size_t index) {
    // Past the last member an endless error replaces ERROR_NO_MORE_ITEMS at every index, so such a
    // scan ends through the bound on failing indexes unless a board opens first.
    if (index >= members.size()) return {false, endless ? endless : ERROR_NO_MORE_ITEMS, nullptr};
    const sim::InterfaceSpec* member = members[index];
    if (member->enumError) return {false, member->enumError, nullptr};
    return {true, 0, member};
}

// Absent members leave no gap: if the first of two is absent, the second has index 0 in the
// present-only set. The pointers lead into plan.interfaces, which must not change while they are
// used.
std::vector<const sim::InterfaceSpec*> setMembers(const PlatformPlan& plan, bool presentOnly) {
    std::vector<const sim::InterfaceSpec*> members;
    for (const sim::InterfaceSpec& member : plan.interfaces)
        if (member.present || !presentOnly) members.push_back(&member);
    return members;
}

// Installing one INF: steps 1 to 6, with the refusal of a null or over-long
// baseDir (error box 87 or 206, no platform call). True when installed.
bool predictInf(const PlatformPlan& plan, const char* baseDir, const char* infName, Prediction& p) {
    // Adds the call and its box together so the two lists stay in step.
    auto errorBox = [&](DWORD code) {
        p.calls.push_back("MessageBoxA");
        p.boxes.push_back(
            {"Error installing Driver!\nError " + printedInt(code), "Driver Install Error!", 0});
    };
    if (baseDir == nullptr) {
        errorBox(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string folder = std::string(baseDir) + "\\Driver";
    const std::string infFile = folder + "\\" + infName;
    // The INF path adds 21 characters to baseDir for BrelDravo.inf and 18 for Tarnel.inf, so the
    // longest baseDir accepted depends on the file.
    if (folder.size() > kPathCapacity || infFile.size() > kPathCapacity) {
        errorBox(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    p.calls.push_back("SetupCopyOEMInfA");
    p.installs.push_back({infFile, folder});
    // A planned error wins even when the file is in place. Without one, a file that was not placed
    // gives ERROR_FILE_NOT_FOUND.
    DWORD code = plan.copyOemInfError;
    if (code == 0 && plan.placedInfs.count(infFile)) return true;
    if (code == 0) code = ERROR_FILE_NOT_FOUND;
    errorBox(code);
    return false;
}

}  // namespace

Prediction predictOpen(const PlatformPlan& plan, const ModuleModel& before) {
    Prediction p;
    // An open while connected closes the earlier handle first.
    if (before.connected) p.calls.push_back("CloseHandle");
    // Stays in force if the scan reaches no readable record.
    p.completeDeviceName = before.completeDeviceName;

    DWORD lastError = 0;
    p.classDevsFlags = DIGCF_PRESENT | DIGCF_DEVICEINTERFACE;
    p.calls.push_back("SetupDiGetClassDevsA");
    if (plan.getClassDevsError) {
        lastError = plan.getClassDevsError;  // no set: no scan
    } else {
        const auto members = setMembers(plan, true);
        unsigned failing = 0;
        for (size_t index = 0;; ++index) {
            p.calls.push_back("SetupDiEnumDeviceInterfaces");
            p.enumeratedIndexes.push_back(static_cast<DWORD>(index));
            const EnumAnswer answer = enumerate(members, plan.endlessEnumError, index);
            if (!answer.ok) {
                // Only enumeration failures are remembered here, not a refused CreateFileA. One
                // board that will not open therefore ends with 259 from the index after it.
                lastError = answer.error;
                // The count rises for other errors only. With an endless error after one board
                // that will not open, indexes 1 to 256 fail and the scan stops after 257
                // enumerations.
                if (answer.error == ERROR_NO_MORE_ITEMS || ++failing == kFailingIndexBound) break;
                continue;
            }
            // Any member found restarts the count, even if its record is then skipped.
            failing = 0;
            const sim::InterfaceSpec& member = *answer.member;
            // A path of 20 characters needs 4 + 20 + 1 = 25 bytes; a reported size of 24 makes the
            // record unreadable.
            const DWORD trueSize =
                kDetailPathOffset + static_cast<DWORD>(member.devicePath.size()) + 1;
            const DWORD reported = member.reportedDetailSize ? member.reportedDetailSize : trueSize;
            // A record that cannot be read (unreadable, or sized too small to
            // hold the path) is skipped without a line.
            if (!member.detailReadable || reported < trueSize) continue;
            // The stored and printed name is cut, the path to open is not: of 300 characters 279
            // are printed and all 300 go to CreateFileA.
            p.completeDeviceName = member.devicePath.substr(0, kNameCapacity);
            p.output += "Attempting to open " + p.completeDeviceName + "\n";
            p.calls.push_back("CreateFileA");
            p.createFilePaths.push_back(member.devicePath);
            if (member.opens) {
                p.opened = true;
                break;
            }
            p.output += "FAILED to open " + p.completeDeviceName + "\n";
        }
        p.calls.push_back("SetupDiDestroyDeviceInfoList");
    }

    if (p.opened) {
        p.output += "DeviceName = (" + p.completeDeviceName + ")\n";
        p.result = 0;
    } else {
        p.output += "Failed to open (" + p.completeDeviceName + ") = " + printedInt(lastError);
        p.result = 1;
    }
    return p;
}

Prediction predictClose(const ModuleModel& before) {
    Prediction p;
    p.result = before.connected ? 0 : 1;
    if (before.connected) p.calls.push_back("CloseHandle");
    return p;
}

Prediction predictForceInstall(const PlatformPlan& plan, const char* baseDir) {
    Prediction p;
    p.result = predictInf(plan, baseDir, "BrelDravo.inf", p) ? 0 : 1;
    return p;
}

Prediction predictInstallLoader(const PlatformPlan& plan, const char* baseDir) {
    Prediction p;
    // On failure the error box is the only one; the next-steps box follows a successful copy.
    if (!predictInf(plan, baseDir, "Tarnel.inf", p)) {
        p.result = 1;
        return p;
    }
    p.calls.push_back("MessageBoxA");
    p.boxes.push_back({kNextStepsText, "Driver Install", 0x40});
    p.result = 0;
    return p;
}

Prediction predictInstall(const PlatformPlan& plan, const char* baseDir) {
    Prediction p;
    p.classDevsFlags = DIGCF_DEVICEINTERFACE;
    p.calls.push_back("SetupDiGetClassDevsA");
    if (plan.getClassDevsError) {
        p.result = 1;  // no class list: nothing to scan, nothing installed
        return p;
    }
    const auto members = setMembers(plan, false);  // registered ones, present or not
    unsigned failing = 0;
    bool givenUp = false;
    size_t endIndex = 0;
    for (size_t index = 0;; ++index) {
        p.calls.push_back("SetupDiEnumDeviceInterfaces");
        p.enumeratedIndexes.push_back(static_cast<DWORD>(index));
        const EnumAnswer answer = enumerate(members, plan.endlessEnumError, index);
        if (answer.ok) {
            failing = 0;
        } else if (answer.error == ERROR_NO_MORE_ITEMS) {
            // An index that failed with another code still counts as a registered entry: failure
            // at 0 and the end at 1 give endIndex 1, and nothing is installed.
            endIndex = index;
            break;
        } else if (++failing == kFailingIndexBound) {
            givenUp = true;
            break;
        }
    }
    // The outcome of the install is not passed on: a failed one shows its error box, but the
    // result stays 0. The set is destroyed after it.
    if (!givenUp && endIndex == 0) predictInf(plan, baseDir, "BrelDravo.inf", p);
    p.calls.push_back("SetupDiDestroyDeviceInfoList");
    p.result = givenUp ? 1 : 0;
    return p;
}
