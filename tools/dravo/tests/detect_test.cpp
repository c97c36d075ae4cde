// detect and i2cdetect on a board whose exchanges fail: a second read where
// the first got no answer, XX and exit 1 where the board stopped answering,
// and the rows of the table as far as the range asked for.
#include <numeric>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tool_process.h"

using ::testing::ElementsAreArray;

namespace {

const char kHwAddress[] = "VR_SET_I2C_HW_ADDRESS value=0x00a0 index=0x0000 read-back=1";

// "5,6,...,20": the exchanges from..to fail (BRELDRAVO_SIM_FAIL_EXCHANGE).
std::string failing(unsigned from, unsigned to) {
    std::string list;
    for (unsigned n = from; n <= to; ++n) list += (list.empty() ? "" : ",") + std::to_string(n);
    return list;
}

// The example image has targets at 0x03 and 0x50. Device addresses 0x4e to
// 0x52 without failures: 0x4e and 0x4f two reads each (exchanges 1 to 4),
// 0x50 one (5), 0x51 and 0x52 two each (6 to 9), then the hardware address
// (10), since the scan ended without an answer.
struct FailureCase {
    const char* what;
    std::string failExchange;
    int exitCode;
    std::string detectRows;  // detect's rows 40 and 50
    std::string summary;     // detect's last line
    std::string gridRows;    // i2cdetect's rows 40 and 50
    std::string err;         // after "dravo detect: " or "dravo i2cdetect: "
    size_t exchanges;
    std::string lastExchange;
};

const char kNoAnswerClause[] =
    " gave no answer to two reads, or their exchanges failed (the board cannot tell the two "
    "apart)";
const char kBoardHint[] =
    "hint: check that the board is still connected and powered ('dravo open' shows whether it "
    "is found)\n";

// detect's rows 40 and 50 with these cells at 0x4e to 0x52.
std::string detectRows(const std::string& at4e, const std::string& from50) {
    return "40:" + std::string(14 * 3, ' ') + " " + at4e + "\n50: " + from50 + "\n";
}

// i2cdetect's: every cell, blank ones too, with its space.
std::string gridRows(const std::string& at4e, const std::string& from50) {
    return "40: " + std::string(14 * 3, ' ') + at4e + " \n50: " + from50 + " " +
           std::string(13 * 3, ' ') + "\n";
}

std::vector<FailureCase> failureCases() {
    const std::string ok = std::string(kHwAddress) + " -> ok [00]";
    const std::string failed = std::string(kHwAddress) + " -> failed (error 31)";
    const std::string silent = kNoAnswerClause;
    const std::string lost =
        "the board stopped answering: Dravo_SetI2CHWAddress failed after the scan, so device "
        "addresses ";
    return {
        {"no failure", "", 0, detectRows("-- --", "50 -- --"), "1 answered; 4" + silent,
         gridRows("-- --", "50 -- --"), "", 10, ok},
        // A present target whose first exchange failed answers the second.
        {"a present target's first exchange fails", "5", 0, detectRows("-- --", "50 -- --"),
         "1 answered (0x50 only at the second read); 4" + silent, gridRows("-- --", "50 -- --"),
         "note: 0x50 answered only at the second read\n", 11, ok},
        // Two failed exchanges look like no target: the summary says so.
        {"a present target's two exchanges fail", "5,6", 0, detectRows("-- --", "-- -- --"),
         "0 answered; 5" + silent, gridRows("-- --", "-- -- --"), "", 11, ok},
        // Every exchange after 0x50's answer fails: the board is gone.
        {"the board gone after 0x50", failing(6, 40), 1, detectRows("-- --", "50 XX XX"),
         "1 answered; 2" + silent + "; 2 could not be probed (XX)", gridRows("-- --", "50 XX XX"),
         lost + "0x51 to 0x52 (XX) could not be probed\n" + kBoardHint, 10, failed},
        {"the board gone from the start", failing(1, 40), 1, detectRows("XX XX", "XX XX XX"),
         "0 answered; 5 could not be probed (XX)", gridRows("XX XX", "XX XX XX"),
         lost + "0x4e to 0x52 (XX) could not be probed\n" + kBoardHint, 11, failed},
        // The board's own answer failing is a failure of the board.
        {"the hardware address fails", "10", 1, detectRows("-- --", "50 XX XX"),
         "1 answered; 2" + silent + "; 2 could not be probed (XX)", gridRows("-- --", "50 XX XX"),
         lost + "0x51 to 0x52 (XX) could not be probed\n" + kBoardHint, 10, failed},
    };
}

TEST(Detect, TellsNoAnswerFromABoardThatStoppedAnswering) {
    for (const FailureCase& c : failureCases()) {
        std::map<std::string, std::string> settings = {
            {"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};
        if (!c.failExchange.empty()) settings["BRELDRAVO_SIM_FAIL_EXCHANGE"] = c.failExchange;
        const ToolRun run = runTool({{"-q", "detect", "0x4e", "0x52"}, settings, ""});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out,
                  "I2C targets behind hardware address 0xa0, device addresses 0x4e to 0x52:\n"
                  "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n" +
                      c.detectRows + c.summary + "\n")
            << c.what;
        // detect's summary names the target that answered late; i2cdetect notes it.
        const bool noted = c.err.rfind("note: ", 0) == 0;
        EXPECT_EQ(run.err, noted || c.err.empty() ? "" : "dravo detect: " + c.err) << c.what;
        ASSERT_EQ(run.exchanges.size(), c.exchanges) << c.what;
        EXPECT_EQ(run.exchanges.back(), c.lastExchange) << c.what;

        const ToolRun grid =
            runTool({{"-q", "i2cdetect", "-y", "1", "0x4e", "0x52"}, settings, ""});
        EXPECT_EQ(grid.exitCode, c.exitCode) << c.what << "\n" << grid.err;
        const std::vector<std::string> lines = linesOf(grid.out);
        ASSERT_EQ(lines.size(), 9u) << c.what << "\n" << grid.out;
        EXPECT_EQ(lines[5] + "\n" + lines[6] + "\n", c.gridRows) << c.what;
        EXPECT_EQ(grid.err, c.err.empty() ? "" : "dravo i2cdetect: " + c.err) << c.what;
        EXPECT_THAT(grid.exchanges, ElementsAreArray(run.exchanges)) << c.what;
    }
}

// The counts of the summary, and the failure's, in the JSON result.
TEST(Detect, GivesTheCountsInJson) {
    struct Case {
        std::string failExchange;
        std::string counts;  // the end of the result's object
    };
    const std::vector<Case> cases = {
        {"", "\"found\":[80],\"no_answer\":4,\"second_try\":0,\"not_probed\":0}"},
        {"5", "\"found\":[80],\"no_answer\":4,\"second_try\":1,\"not_probed\":0}"},
        {failing(6, 40),
         "\"found\":[80],\"no_answer\":2,\"second_try\":0,\"not_probed\":2,\"exit\":1,"},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> settings = {
            {"BRELDRAVO_SIM_IMAGE", DRAVO_EXAMPLE_IMAGE}};
        if (!c.failExchange.empty()) settings["BRELDRAVO_SIM_FAIL_EXCHANGE"] = c.failExchange;
        for (const char* command : {"detect", "i2cdetect"}) {
            std::vector<std::string> args = {"-q", "--json", command};
            if (std::string(command) == "i2cdetect") args.insert(args.end(), {"-y", "1"});
            args.insert(args.end(), {"0x4e", "0x52"});
            const ToolRun run = runTool({args, settings, ""});
            const std::vector<std::string> lines = linesOf(run.out);
            ASSERT_FALSE(lines.empty()) << command << " " << c.failExchange;
            EXPECT_THAT(lines.back(), ::testing::HasSubstr(c.counts))
                << command << " " << c.failExchange;
        }
    }
}

// The row labels a table printed ("00", "10", ...).
std::vector<std::string> rowsOf(const std::string& out) {
    std::vector<std::string> rows;
    const std::regex row("([0-9a-f]{2}):.*");
    std::smatch match;
    for (const std::string& line : linesOf(out))
        if (std::regex_match(line, match, row)) rows.push_back(match[1]);
    return rows;
}

// "00", "10", ... up to last.
std::vector<std::string> rowsTo(unsigned firstRow, unsigned lastRow) {
    std::vector<std::string> rows;
    for (unsigned row = firstRow; row <= lastRow; row += 0x10) {
        char label[8];
        std::snprintf(label, sizeof label, "%02x", row);
        rows.push_back(label);
    }
    return rows;
}

// detect prints the rows of its range; i2cdetect rows 00 to 70 as i2cdetect
// does, and on to the last row of a range beyond 0x7f. The last row ends
// with the last address asked for.
TEST(Detect, PrintsTheRowsOfTheRangeAskedFor) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> rows;
        std::string lastRow;  // as printed, trailing spaces left out
    };
    const std::string sixteen = " -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- --";
    const std::vector<Case> cases = {
        {{"detect"}, rowsTo(0x00, 0x70), "70: -- -- -- -- -- -- -- --"},
        {{"detect", "0", "0x7f"}, rowsTo(0x00, 0x70), "70:" + sixteen},
        {{"detect", "0", "0xff"}, rowsTo(0x00, 0xf0), "f0:" + sixteen},
        {{"detect", "0x80", "0x8f"}, rowsTo(0x80, 0x80), "80:" + sixteen},
        {{"detect", "0x75", "0x85"}, rowsTo(0x70, 0x80), "80: -- -- -- -- -- --"},
        {{"i2cdetect", "-y", "1"}, rowsTo(0x00, 0x70), "70: -- -- -- -- -- -- -- --"},
        {{"i2cdetect", "-y", "-a", "1"}, rowsTo(0x00, 0x70), "70:" + sixteen},
        {{"i2cdetect", "-y", "1", "0x10", "0x20"}, rowsTo(0x00, 0x70), "70:"},
        {{"i2cdetect", "-y", "1", "0", "0xff"}, rowsTo(0x00, 0xf0), "f0:" + sixteen},
        {{"i2cdetect", "-y", "1", "0x80", "0x8f"}, rowsTo(0x00, 0x80), "80:" + sixteen},
        {{"i2cdetect", "-y", "1", "0xf0", "0xf3"}, rowsTo(0x00, 0xf0), "f0: -- -- -- --"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ToolRun run = runTool({args, {}, ""});
        const std::string what = std::accumulate(
            c.args.begin(), c.args.end(), std::string(),
            [](std::string all, const std::string& arg) { return all + " " + arg; });
        EXPECT_EQ(run.exitCode, 0) << what << "\n" << run.err;
        EXPECT_THAT(rowsOf(run.out), ElementsAreArray(c.rows)) << what;
        std::string last;
        for (const std::string& line : linesOf(run.out))
            if (line.rfind(c.rows.back() + ":", 0) == 0) last = line;
        while (!last.empty() && last.back() == ' ') last.pop_back();
        EXPECT_EQ(last, c.lastRow) << what;
    }
}

}  // namespace
