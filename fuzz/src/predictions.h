// What the connection and installation exports must do on the planned
// platform: platform calls in order, lines printed, boxes shown, result.
#pragma once

#include <string>
#include <vector>

#include "model.h"

// Scans give up after this many member indexes in a row that fail with a
// code other than ERROR_NO_MORE_ITEMS (the library's documented bound).
constexpr unsigned kFailingIndexBound = 256;

struct InstallCall {
    std::string infFile;
    std::string folder;
};

struct Box {
    std::string text;
    std::string caption;
    UINT flags;
};

struct Prediction {
    int result = 0;
    // Platform calls by name, in order; the detail queries left out (when the
    // library asks for a detail record is not prescribed beyond "before the
    // open").
    std::vector<std::string> calls;
    DWORD classDevsFlags = 0;  // of every SetupDiGetClassDevsA the call makes
    std::vector<DWORD> enumeratedIndexes;
    std::vector<std::string> createFilePaths;
    std::vector<InstallCall> installs;
    std::vector<Box> boxes;
    std::string output;  // on stdout
    // The open only: the module state afterwards. The handle is learnt from
    // the simulator's record of the CreateFileA that succeeded.
    bool opened = false;
    std::string completeDeviceName;
};

Prediction predictOpen(const PlatformPlan& plan, const ModuleModel& before);
Prediction predictClose(const ModuleModel& before);
Prediction predictForceInstall(const PlatformPlan& plan, const char* baseDir);
Prediction predictInstall(const PlatformPlan& plan, const char* baseDir);
Prediction predictInstallLoader(const PlatformPlan& plan, const char* baseDir);

extern const char kNextStepsText[];
