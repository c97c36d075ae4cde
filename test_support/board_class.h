// The device-interface class of the library build under test. CMake tells
// the tests which configuration they are built in (BRELDRAVO_TEST_DEBUG_BUILD
// is 1 in the debug build, 0 otherwise), and each configuration of the
// library scans for its own class.
#pragma once

#include "sim/simulator.h"

#ifndef BRELDRAVO_TEST_DEBUG_BUILD
#error "BRELDRAVO_TEST_DEBUG_BUILD must be set by the build (1 for Debug, 0 otherwise)"
#endif

#if BRELDRAVO_TEST_DEBUG_BUILD
inline const GUID& buildBoardClass() { return sim::kDebugBoardClass; }
inline const GUID& otherBuildBoardClass() { return sim::kReleaseBoardClass; }
constexpr const char kBuildBoardClassText[] = BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_TEXT);
#else
inline const GUID& buildBoardClass() { return sim::kReleaseBoardClass; }
inline const GUID& otherBuildBoardClass() { return sim::kDebugBoardClass; }
constexpr const char kBuildBoardClassText[] = BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_TEXT);
#endif

// A present board interface of the build's class with the given path.
inline sim::InterfaceSpec boardInterface(const std::string& devicePath) {
    sim::InterfaceSpec member;
    member.devicePath = devicePath;
    return member;
}

// The path the simulator gives the nth board of the build's class.
inline std::string boardPath(unsigned instance = 0) {
    return sim::boardDevicePath(buildBoardClass(), instance);
}
