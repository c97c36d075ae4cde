// What the commands of one invocation or session share: the board
// connection (opened when a command first needs it), the I2C addresses the
// user chose, and the output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "BrelDravo.hpp"
#include "base/output.h"
#include "map/chip_maps.h"

namespace dravo {

class Context {
public:
    Context(Output& out, bool quiet) : out(out), quiet_(quiet) {}

    Output& out;
    // The register maps names are looked up in (--map, 'map FILE [DEV [HW]]').
    ChipMaps registerMaps;

    // The name of the command running now ("port get"), for its messages.
    const std::string& command() const { return command_; }
    void setCommand(std::string name) { command_ = std::move(name); }

    // Opens the board now if none is open; false (reported) when none opened.
    bool ensureBoard();
    // A board is open: opened by a command and not closed since.
    bool hasBoard() const { return connection_ && connection_->holdsBoard(); }
    // The open board: only for commands that need it, after ensureBoard().
    breldravo::Connection& board() { return *connection_; }
    // Opens the board (again); the library closes one already open first.
    // False (reported) when none opened.
    bool open(bool implicit);
    // True if a board was open.
    bool close();
    const std::string& devicePath() const { return devicePath_; }
    // What the library printed during the last open.
    const std::string& libraryOutput() const { return libraryOutput_; }

    // The I2C addresses used by transfers. The library sets the hardware
    // address back to its default (0xA0) at every open; the tool applies the user's choice
    // again after each open.
    std::uint8_t hwAddress() const { return chosenHw_.value_or(BRELDRAVO_DEFAULT_HW_ADDRESS); }
    std::uint8_t deviceAddress() const { return deviceAddress_; }
    std::uint16_t addressWord() const {
        return static_cast<std::uint16_t>(hwAddress() << 8 | deviceAddress_);
    }
    void chooseAddress(std::optional<std::uint8_t> device, std::optional<std::uint8_t> hw);
    // The choice as it stands, to put back after one line's own -a or --hw.
    struct Addresses {
        std::optional<std::uint8_t> hw;
        std::uint8_t device;
    };
    Addresses addresses() const { return {chosenHw_, deviceAddress_}; }
    void restoreAddresses(const Addresses& addresses);
    // The maps and the target as they stand, for checking the next line.
    LineScope scope() { return {&registerMaps, chosenHw_, deviceAddress_, false}; }
    // Reports a failure of the current command; returns its exit code.
    ExitCode fail(ExitCode code, std::string message, std::string hint = "");
    // The same for a command that got part of its result: the report is
    // shown with the failure.
    ExitCode failWith(const Report& report, ExitCode code, std::string message,
                      std::string hint = "");
    // "check that an I2C target answers at ..."
    std::string targetHint() const;
    // "check that the board is still connected ..."
    std::string boardHint() const;

    // Commands run in a session (a script or standard input): hints name
    // session lines, not command lines.
    bool inSession() const { return inSession_; }
    void setInSession(bool inSession) { inSession_ = inSession; }

private:
    void applyAddresses();

    bool quiet_;
    std::string command_;
    bool inSession_ = false;
    std::optional<breldravo::Connection> connection_;
    std::string devicePath_;
    std::string libraryOutput_;
    std::optional<std::uint8_t> chosenHw_;
    std::uint8_t deviceAddress_ = BRELDRAVO_DEFAULT_DEVICE_ADDRESS;  // the library's value at load
};

}  // namespace dravo
