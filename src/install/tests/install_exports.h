// The three installation exports, described for tables that run a case
// through each of them.
#pragma once

#include <ostream>
#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"

struct InstallExport {
    const char* name;
    int (*install)(const char* baseDir);
    const char* infName;  // the INF it installs from the Driver folder
    int failedResult;     // its result after a failed installation
    bool nextStepsBox;    // shows the next steps after a success
};

inline void PrintTo(const InstallExport& e, std::ostream* os) { *os << e.name; }

// Dravo_Install installs only on a system that knows no interface of the
// board's class; the tables prepare that by clearing every class.
inline const InstallExport kInstallExports[] = {
    {"ForceInstall", Dravo_ForceInstall, "BrelDravo.inf", 1, false},
    {"Install", Dravo_Install, "BrelDravo.inf", 0, false},
    {"InstallBrelDriver", Dravo_Install_brel_driver, "Tarnel.inf", 1, true},
};

// The base folder the suites install from.
constexpr const char kBaseDir[] = "C:\\Eval";

constexpr const char kErrorCaption[] = "Driver Install Error!";
constexpr const char kNextStepsCaption[] = "Driver Install";
constexpr const char kNextStepsText[] =
    "Please RESET or Disconnect and Re-Connect the USB cable to the EVAL Board!\n\n"
    "After a successfull USB Connection (green USB LED) Download the Firmware to the EVM\n"
    "go to the menu option Tool->Download Firmware To EVM";

inline std::string errorText(const char* code) {
    return std::string("Error installing Driver!\nError ") + code;
}
