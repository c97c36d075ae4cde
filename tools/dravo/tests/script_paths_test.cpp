// A script file takes every relative path its lines name from its own
// folder, inputs and outputs alike (map, dump --image, verify --image,
// program --image), wherever it is run from; standard input takes them from
// the current folder; absolute paths are used as given.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;

const char kBesideMap[] = "CTRL 0x10 byte\n";

// Register 0x10 of the chosen target at 0x42.
const char kBesideImage[] =
    "I2C target 0xa003 (hardware address 0xa0, device address 0x03): byte registers 0x0010 to "
    "0x0010\n"
    "0010: 42\n";

// A script and its files in DIR/scripts, run from DIR/elsewhere.
struct ScriptLayout {
    ScratchDir dir;
    std::string scripts = dir.path() + "/scripts";
    std::string elsewhere = dir.path() + "/elsewhere";

    ScriptLayout() {
        fs::create_directory(scripts);
        fs::create_directory(elsewhere);
    }
    std::string write(const std::string& name, const std::string& text) const {
        return dir.write("scripts/" + name, text);
    }
};

TEST(ScriptPaths, AScriptsFilesAreBesideItWhereverItRunsFrom) {
    const std::string lines =
        "map regs.map\n"
        "program --image p.txt\n"
        "dump --image g.txt 0x10 0x10\n"
        "verify --image g.txt\n"
        "get CTRL\n";
    // How the script is named: from the folder it runs in, or in full.
    for (const bool absolute : {false, true}) {
        ScriptLayout layout;
        layout.write("regs.map", kBesideMap);
        layout.write("p.txt", kBesideImage);
        const std::string script = layout.write("s.dravo", lines);
        const std::string named = absolute ? script : "../scripts/s.dravo";
        const std::string folder = absolute ? layout.scripts : "../scripts";
        const ToolRun run =
            runTool({{"-q", "run", named}, {}, "", "", "", false, layout.elsewhere});
        EXPECT_EQ(run.exitCode, 0) << named << ": " << run.err;
        const std::vector<std::string> out = linesOf(run.out);
        ASSERT_EQ(out.size(), 7u) << named << ": " << run.out;
        EXPECT_EQ(out[0], "register map " + folder + "/regs.map: 1 register, 0 fields");
        EXPECT_THAT(out[1], StartsWith("programmed 1 register of I2C target 0xa003 from " + folder +
                                       "/p.txt ("));
        EXPECT_EQ(out[5], "1 register match the image " + folder + "/g.txt");
        EXPECT_EQ(out[6], "0x42");
        // The table dump printed is the image it wrote beside the script.
        EXPECT_EQ(linesOf(readFile(layout.scripts + "/g.txt")),
                  std::vector<std::string>(out.begin() + 2, out.begin() + 5));
        EXPECT_FALSE(fs::exists(layout.elsewhere + "/g.txt")) << named;
    }
}

// Every way of giving an option's value names the file beside the script.
TEST(ScriptPaths, EveryFormOfAFileOptionIsPlaced) {
    const std::vector<std::string> dumps = {"dump --image g.txt 0 0", "dump --image=g.txt 0 0",
                                            "dump -i g.txt 0 0", "dump -ig.txt 0 0",
                                            "-a 3 dump -w -i g.txt 0 0"};
    for (const std::string& dump : dumps) {
        ScriptLayout layout;
        const std::string script =
            layout.write("s.dravo", dump + "\nverify --image=g.txt\nprogram --image g.txt\n");
        const ToolRun run =
            runTool({{"-q", "run", script}, {}, "", "", "", false, layout.elsewhere});
        EXPECT_EQ(run.exitCode, 0) << dump << ": " << run.err;
        EXPECT_THAT(linesOf(run.out),
                    ::testing::Contains("1 register match the image " + layout.scripts + "/g.txt"))
            << dump;
        EXPECT_TRUE(fs::exists(layout.scripts + "/g.txt")) << dump;
        EXPECT_FALSE(fs::exists(layout.elsewhere + "/g.txt")) << dump;
    }
}

// A mistake names the file where the script's line looked for it.
TEST(ScriptPaths, MessagesNameThePathAsPlaced) {
    ScriptLayout layout;
    const std::string script = layout.write("s.dravo", "verify --image none.txt\n");
    const ToolRun run =
        runTool({{"-q", "run", "../scripts/s.dravo"}, {}, "", "", "", false, layout.elsewhere});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_THAT(run.err, StartsWith("../scripts/s.dravo:1: verify: register image "
                                    "../scripts/none.txt: cannot read it: No such file or "
                                    "directory\n"));
    EXPECT_TRUE(run.sentNothing());
}

// Standard input has no folder of its own: the current one.
TEST(ScriptPaths, StandardInputTakesPathsFromTheCurrentFolder) {
    ScriptLayout layout;
    layout.dir.write("elsewhere/regs.map", kBesideMap);
    layout.dir.write("elsewhere/p.txt", kBesideImage);
    const ToolRun run = runTool({{"-q", "run"},
                                 {},
                                 "map regs.map\nprogram --image p.txt\ndump --image g.txt 0x10 "
                                 "0x10\nverify --image g.txt\n",
                                 "",
                                 "",
                                 false,
                                 layout.elsewhere});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(linesOf(run.out), ::testing::Contains("1 register match the image g.txt"));
    EXPECT_TRUE(fs::exists(layout.elsewhere + "/g.txt"));
    EXPECT_FALSE(fs::exists(layout.scripts + "/g.txt"));
}

// An absolute path is the file it names, from a script too.
TEST(ScriptPaths, AbsolutePathsAreUsedAsGiven) {
    ScriptLayout layout;
    const std::string map = layout.dir.write("elsewhere/regs.map", kBesideMap);
    const std::string image = layout.elsewhere + "/g.txt";
    const std::string script =
        layout.write("s.dravo", "map " + map + "\ndump --image " + image +
                                    " 0x10 0x10\nverify --image " + image + "\nget CTRL\n");
    const ToolRun run = runTool({{"-q", "run", script}, {}, ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(linesOf(run.out),
                ElementsAre("register map " + map + ": 1 register, 0 fields",
                            StartsWith("I2C target 0xa003"), StartsWith("  "), StartsWith("0010:"),
                            "1 register match the image " + image, "0x00"));
    EXPECT_TRUE(fs::exists(image));
    EXPECT_FALSE(fs::exists(layout.scripts + "/g.txt"));
}

}  // namespace
