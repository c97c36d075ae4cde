// The export table of BrelDravo.dll in export order (ordinal = position + 1),
// with the C++ names of this process's architecture.
#pragma once

#include <string>
#include <vector>

constexpr bool k64Bit = sizeof(void*) == 8;

// Read from the export table, this build's architecture (see CMakeLists.txt).
inline const std::vector<std::string> kExportTable = {
#include "export_table_names.inc"
};
// The C++ entries under the names the platform's own compiler gives them,
// written here rather than read: a misspelt name in the export table would
// otherwise be shipped and expected alike.
inline const std::string kConstructorExport =
    k64Bit ? "??0CBrelDravo@@QEAA@XZ" : "??0CBrelDravo@@QAE@XZ";
inline const std::string kAssignExport =
    k64Bit ? "??4CBrelDravo@@QEAAAEAV0@AEBV0@@Z" : "??4CBrelDravo@@QAEAAV0@ABV0@@Z";
inline const std::string kFunctionExport = "?fnBrelDravo@@YAHXZ";
inline const std::string kVariableExport = "?nBrelDravo@@3HA";
