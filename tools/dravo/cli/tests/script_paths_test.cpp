// A script line's paths, placed where its command's description holds a
// file or folder, in every form an option's value takes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/script_paths.h"

using ::testing::ElementsAreArray;

namespace {

using dravo::Holds;

dravo::Action noAction(dravo::Words&) { return {}; }

// FILE and DIR hold paths, --out a file the command writes, --in one it
// reads; N, -w and -m hold none.
const dravo::CommandSpec kCommand{
    "x",
    "x [-w] [-m MASK] [-o FILE] [--in FILE] FILE N DIR",
    {dravo::flagOption("-w", "--word"), dravo::valueOption("-m", "--mask", "MASK"),
     dravo::valueOption("-o", "--out", "FILE", Holds::kFile).writing(),
     dravo::valueOption(nullptr, "--in", "FILE", Holds::kFile)},
    {{"FILE", Holds::kFile}, {"N"}, {"DIR", Holds::kFolder}},
    "",
    "",
    noAction};

TEST(ScriptPathPlacement, AreTakenFromTheScriptsFolderWhereTheDescriptionHoldsOne) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> placed;
        std::vector<std::string> written;  // as the check notes them
    };
    const std::vector<Case> cases = {
        {{"a.txt", "3", "d"}, {"s/a.txt", "3", "s/d"}, {}},
        {{"-o", "g.txt", "a"}, {"-o", "s/g.txt", "s/a"}, {"s/g.txt"}},
        {{"--out=g.txt"}, {"--out=s/g.txt"}, {"s/g.txt"}},
        {{"-og.txt"}, {"-os/g.txt"}, {"s/g.txt"}},
        {{"-wo", "g.txt"}, {"-wo", "s/g.txt"}, {"s/g.txt"}},
        {{"--in", "i.txt", "-m", "0x0f", "-w"}, {"--in", "s/i.txt", "-m", "0x0f", "-w"}, {}},
        // As given: absolute paths, standard input's "-", no path at all,
        // and a value inside a bundle of letters.
        {{"/abs/a.txt", "1", "/abs/d"}, {"/abs/a.txt", "1", "/abs/d"}, {}},
        {{"-", "--out", ""}, {"-", "--out", ""}, {""}},
        {{"-wogtxt"}, {"-wogtxt"}, {}},
        // After "--" a word is a positional, even one starting with '-'.
        {{"--", "-a.txt"}, {"--", "s/-a.txt"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = c.words;
        dravo::ScriptFiles script("s");
        dravo::placeScriptPaths(kCommand, words, script);
        EXPECT_THAT(words, ElementsAreArray(c.placed)) << c.words.front();
        for (const std::string& path : c.written)
            EXPECT_TRUE(script.written(path)) << c.words.front() << ": " << path;
        EXPECT_FALSE(script.written("s/a.txt")) << c.words.front();
    }
}

TEST(ScriptPathPlacement, AScriptInTheCurrentFolderLeavesThemAndStillNotesWhatItWrites) {
    std::vector<std::string> words = {"--out", "./g.txt", "a.txt"};
    dravo::ScriptFiles script("");
    dravo::placeScriptPaths(kCommand, words, script);
    EXPECT_THAT(words, ElementsAreArray({"--out", "./g.txt", "a.txt"}));
    EXPECT_TRUE(script.written("g.txt"));  // the same file, written otherwise
    EXPECT_FALSE(script.written("a.txt"));
}

}  // namespace
