// Bounded line reading: the lines of a file, its line ends and byte order
// marks, and the refusals past each limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "formats/input_limits.h"
#include "formats/line_reader.h"
#include "image_file.h"

namespace {

using formats::LineReader;

constexpr std::size_t kMiB = 1024 * 1024;

// The input: text, repeat times over, then after (so that the large ones
// are made only when their case runs).
struct LinesCase {
    const char* name;
    std::string text;
    std::size_t repeat;
    std::string after;
    bool wholeLimit;
    unsigned linesRead;    // before the end or the refusal
    std::string lastLine;  // the last of them
    LineReader::Status last;
    unsigned lineNumber;  // then
    std::string problem;  // after a refusal
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.name; }

class Lines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(Lines, AreReadUpToTheEndOrTheRefusal) {
    const LinesCase& c = GetParam();
    std::string text;
    for (std::size_t i = 0; i < c.repeat; ++i) text += c.text;
    const ImageFile file(std::string(c.name) + ".txt", text + c.after);
    std::FILE* stream = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    LineReader reader(stream, "in.txt", c.wholeLimit);
    unsigned read = 0;
    std::string line, lastLine;
    LineReader::Status status;
    while ((status = reader.next(line)) == LineReader::kLine) {
        ++read;
        lastLine = line;
    }
    std::fclose(stream);
    EXPECT_EQ(read, c.linesRead);
    EXPECT_EQ(lastLine, c.lastLine);
    EXPECT_EQ(status, c.last);
    EXPECT_EQ(reader.lineNumber(), c.lineNumber);
    EXPECT_EQ(reader.problem(), c.problem);
}

const std::string kLong(kMiB, 'x');
const std::string kAlmostLong = std::string(kMiB - 1, 'x') + "\n";  // 16 of them: 16 MiB

INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(
        LinesCase{"Empty", "", 1, "", true, 0, "", LineReader::kEnd, 0, ""},
        LinesCase{"LastLineWithoutItsEnd", "a\r\n\n", 1, "c\r", true, 3, "c", LineReader::kEnd, 3,
                  ""},
        LinesCase{"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF", 1, "a\n", true, 1, "a",
                  LineReader::kEnd, 1, ""},
        LinesCase{"Utf16ByteOrderMark", "\xFF\xFE", 1, "a", true, 0, "", LineReader::kRefused, 1,
                  "in.txt line 1 starts with a UTF-16 byte order mark: save the file as UTF-8"},
        LinesCase{"Utf16Text", std::string("a\0b\0", 4), 1, "", true, 0, "", LineReader::kRefused,
                  1, "in.txt line 1 holds a NUL byte: the file is UTF-16 text; save it as UTF-8"},
        LinesCase{"NulByte", "a\n", 1, std::string("b\0\n", 3), true, 1, "a", LineReader::kRefused,
                  2, "in.txt line 2 holds a NUL byte"},
        LinesCase{"LineOfOneMiBAndACarriageReturn", kLong, 1, "\r\n", false, 0, "",
                  LineReader::kRefused, 1,
                  "in.txt line 1 is longer than 1 MiB (1048576 bytes), the most a line may hold"},
        LinesCase{"LineOfOneMiB", kLong, 1, "\n", true, 1, kLong, LineReader::kEnd, 1, ""},
        LinesCase{"FileOf16MiB", kAlmostLong, 16, "", true, 16, kAlmostLong.substr(0, kMiB - 1),
                  LineReader::kEnd, 16, ""},
        LinesCase{"FileLargerThan16MiB", kAlmostLong, 16, "a", true, 16,
                  kAlmostLong.substr(0, kMiB - 1), LineReader::kRefused, 17,
                  "in.txt line 17 takes the file past 16 MiB (16777216 bytes), the most a file "
                  "may hold"},
        LinesCase{"StreamLargerThan16MiB", kAlmostLong, 16, "a", false, 17, "a", LineReader::kEnd,
                  17, ""}),
    [](const ::testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

// The refusals are the words of input_limits.h, which every message uses.
// (Not "nul.txt": Windows takes that name for its null device.)
TEST(LineReaderReason, IsTheLimitsWording) {
    const ImageFile file("nul-byte.txt", std::string("\0", 1));
    std::FILE* stream = std::fopen(file.path().c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    LineReader reader(stream, "nul-byte.txt", true);
    std::string line;
    EXPECT_EQ(reader.next(line), LineReader::kRefused);
    std::fclose(stream);
    EXPECT_EQ(reader.reason(), formats::kNulByte);
}

}  // namespace
