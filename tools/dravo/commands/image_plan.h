// The I2C registers of a saved register image (formats/register_image.h)
// within a RANGE, as the commands that take an image use them: verify
// --image compares the board with them, program writes them. Both read the
// image with the same reader the simulator loads BRELDRAVO_SIM_IMAGE with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "map/map_guard.h"

namespace dravo {

// An I2C register of the image: of the target its rows name, or of the
// chosen one (rows before any "I2C target" line).
struct ImageCell {
    std::optional<std::uint16_t> addressWord;
    bool wide;
    std::uint16_t reg;
    std::uint16_t value;
};

struct ImagePlan {
    std::string path;
    std::vector<ImageCell> cells;  // the I2C registers within the range, in the image's order
    std::size_t spiCells = 0;      // SPI registers within it, left alone
};

// An image FILE and the RANGE among a line's words ("REG" or "FIRST-LAST",
// default all), read as the file is when the line runs: a script's line
// may follow the one that writes it (dump --image). Where the line is
// checked long before it runs (a script file's) and no line before it
// writes the file, the file is read at the check too, so that its mistakes
// stop the script before anything is sent.
class ImageSource {
public:
    // What the command's use of the image's registers must pass (the maps'
    // access marks, guardImageCells): throws UsageError where it may not.
    using Guard = std::function<void(const ImagePlan&, const LineScope&)>;

    // Once the parser has taken its options. Throws UsageError for a
    // malformed RANGE, and for an image read now that plan() or guard
    // refuses.
    ImageSource(const std::string& path, Words& words, Guard guard);

    // The image narrowed to the range: each register once (its last
    // value), target by target in the order of the image, bytes before
    // words. Throws UsageError for an image that is refused, or no I2C
    // register of the image in the range.
    ImagePlan plan() const;
    // The same for a running command, with the guard held against the
    // maps and target of the line: nullopt after reporting why (exit 2).
    std::optional<ImagePlan> planFor(Context& ctx) const;

private:
    std::string path_;
    std::pair<std::uint16_t, std::uint16_t> range_{0, 0xFFFF};
    std::string rangeText_ = "0-0xffff";
    std::optional<ImagePlan> read_;  // read at the parse of a line that runs right after it
    Guard guard_;
    std::optional<LineScope> scope_;  // the line's, with maps_ for its maps
    std::shared_ptr<ChipMaps> maps_;  // the maps loaded before the line
};

// Throws UsageError for the first cell whose register the map of its target
// (a cell of no target of its own is the scope's target's) keeps from this
// use; nothing when force.
void guardImageCells(const LineScope& scope, const ImagePlan& plan, Use use, bool force);

// The address word of the cell's target: its own, or chosenWord's.
std::uint16_t targetOf(const ImageCell& cell, std::uint16_t chosenWord);
// Makes the cell's target the one transfers address (ctx.restoreAddresses
// puts the choice back).
void chooseTargetOf(Context& ctx, const ImageCell& cell, std::uint16_t chosenWord);
// "I2C target 0xa003 byte register 0x0010"
std::string cellName(std::uint16_t addressWord, const ImageCell& cell);

// The board read back against the cells, one read each.
struct ImageComparison {
    std::size_t compared = 0;
    std::size_t failedReads = 0;
    Json differences = Json::array();  // address_word, register, width, board (null), image
    bool interrupted = false;          // a signal stopped it before the end
};
// Reads each cell's register and compares; a line in report for each
// difference ("I2C target 0xa048 byte register 0x0001: board 0x10, image
// 0x00"). Leaves the last cell's target chosen.
ImageComparison compareWithImage(Context& ctx, const std::vector<ImageCell>& cells,
                                 std::uint16_t chosenWord, Report& report);
// "2 of 6 registers differ from the image FILE (1 of them could not be read)"
std::string differenceMessage(const ImageComparison& comparison, const std::string& path);
// The note on stderr for the image's SPI registers, if it has any: "1 SPI
// register of the image not compared (verify compares I2C registers)".
void noteSpiCells(Context& ctx, const ImagePlan& plan, const char* participle,
                  const char* commandDoes);

}  // namespace dravo
