// The export and import directories of a PE file, read from its bytes as
// they lie on disk (not as a loader maps them).
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct PeExport {
    std::string name;
    DWORD ordinal;        // the biased ordinal a host imports by
    bool inCode;          // the address lies in an executable section
    bool inWritableData;  // ... in a writable section that is not executable
    bool forwarded;       // the address names another DLL's export instead
};

struct PeFile {
    WORD machine = 0;
    WORD characteristics = 0;
    std::string exportedDllName;
    DWORD ordinalBase = 0;
    DWORD addressCount = 0;         // entries of the export address table
    std::vector<PeExport> exports;  // in the order of the export name table
    std::vector<std::string> importedDlls;
    // The functions imported from each DLL (by the DLL's name as the file
    // writes it), in the file's order; "#N" for one imported by ordinal.
    std::map<std::string, std::vector<std::string>> importedFunctions;
    bool hasDelayImports = false;
};

// Throws std::runtime_error when the file cannot be read or is not a PE
// image of this process's kind (32- or 64-bit).
PeFile readPeFile(const std::string& path);

// The file `name` in the folder of the running test program, where the
// build puts the DLLs these tests read.
std::string besideThisTest(const std::string& name);

// The DLLs the file imports, named in upper case (the loader takes their
// names without case), sorted.
std::vector<std::string> importedDllNames(const PeFile& pe);

// The functions the file imports from `dll` (named without case); none when
// it imports nothing from it.
std::vector<std::string> importsFrom(const PeFile& pe, const std::string& dll);
