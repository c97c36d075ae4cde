// BrelDravo.h gives the board's facts once: the default I2C addresses, the
// longest install path and the two interface classes. Where another language
// or a file not built from it writes one again, the copy must say the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "BrelDravo.h"
#include "sim/simulator.h"

namespace {

// Binary mode keeps line ends as they are in the file, so a copy saved with CR LF would not match
// the patterns below that want \n right after the number. An unreadable file is a non-fatal
// failure and gives "", which copyIn then reports as a missing pattern too.
std::string sourceFile(const std::string& path) {
    std::ifstream in(std::string(BRELDRAVO_SOURCE_DIR) + "/" + path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the first group of pattern matches in the file; "" (and a failure)
// when the pattern is not there.
std::string copyIn(const std::string& path, const std::string& pattern) {
    std::smatch match;
    // The match holds iterators into this string, so it must be a named local that outlives the
    // search; str() below copies the group out before it goes.
    const std::string text = sourceFile(path);
    if (!std::regex_search(text, match, std::regex(pattern))) {
        ADD_FAILURE() << path << " no longer holds /" << pattern << "/";
        return "";
    }
    return match[1].str();
}

TEST(FactCopies, NumbersWrittenAgainSayWhatBrelDravoHSays) {
    struct Copy {
        const char* path;
        const char* pattern;
        unsigned long fact;
    };
    // Each pattern takes in the line breaks on both sides, so only a whole line counts: an
    // indented assignment or one with a trailing comment is reported as gone.
    const Copy copies[] = {
        {"python/breldravo/board.py", R"(\nDEFAULT_HARDWARE_ADDRESS = (0x[0-9A-Fa-f]+|[0-9]+)\n)",
         BRELDRAVO_DEFAULT_HW_ADDRESS},
        {"python/breldravo/board.py", R"(\nDEFAULT_DEVICE_ADDRESS = (0x[0-9A-Fa-f]+|[0-9]+)\n)",
         BRELDRAVO_DEFAULT_DEVICE_ADDRESS},
        {"python/breldravo/_checks.py", R"(\nMAX_PATH = ([0-9]+)\n)", BRELDRAVO_MAX_PATH},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(std::string(copy.path) + ": " + copy.pattern);
        const std::string written = copyIn(copy.path, copy.pattern);
        // copyIn has already recorded the failure, and std::stoul would throw on "".
        if (written.empty()) continue;
        // Base 0 lets the prefix choose the base, so 0xA0 and 160 both read as 160.
        EXPECT_EQ(std::stoul(written, nullptr, 0), copy.fact);
    }
}

TEST(FactCopies, InterfaceClassesWrittenAgainSayWhatBrelDravoHSays) {
    struct Copy {
        const char* path;
        const char* pattern;
        const char* fact;
    };
    const char* debugClass = BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_TEXT);
    const char* releaseClass = BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_TEXT);
    // The raw strings need the delimiter re because the patterns themselves contain )", which
    // would end a plain R"( literal.
    const Copy copies[] = {
        {"packaging/checks/archive_check.sh", R"re(debug\) echo "([^"]*)")re", debugClass},
        {"packaging/checks/archive_check.sh", R"re(release\) echo "([^"]*)")re", releaseClass},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(std::string(copy.path) + ": " + copy.pattern);
        // copyIn returns a std::string, so this compares characters, not pointers. A missing
        // pattern gives "", which simply fails here as well.
        EXPECT_EQ(copyIn(copy.path, copy.pattern), copy.fact);
    }
}

// Each class macro is expanded once as a GUID initializer and once as text, and the two must
// agree.
TEST(FactCopies, AClassesTextAndRecordAreTheSameClass) {
    const GUID debugClass = BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_INIT);
    const GUID releaseClass = BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_INIT);
    EXPECT_EQ(sim::guidText(debugClass), BRELDRAVO_DEBUG_BOARD_CLASS(BRELDRAVO_GUID_TEXT));
    EXPECT_EQ(sim::guidText(releaseClass), BRELDRAVO_RELEASE_BOARD_CLASS(BRELDRAVO_GUID_TEXT));
    // The literal pins the value itself: the checks above would still pass if both forms changed
    // together.
    EXPECT_EQ(sim::guidText(debugClass), "{00873FE0-61A9-11D2-AB5F-01C150B2738C}");
    EXPECT_FALSE(sim::sameGuid(debugClass, releaseClass));
}

// Hardware address 0xA0 is the high byte and device address 3 the low one: 0xA0 << 8 | 3 = 0xA003.
TEST(FactCopies, TheDefaultTargetIsTheDefaultAddresses) { EXPECT_EQ(sim::kDefaultTarget, 0xA003); }

}  // namespace
