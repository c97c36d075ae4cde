// The simulator's settings: the environment variables through which a
// program that never calls the control API steers it (when they are read,
// and what a malformed one does: simulator.h). Header-only, so that a tool
// which does not link the simulator (dravo) names them as the simulator
// reads them.
#pragma once

namespace sim {

struct Setting {
    const char* variable;  // the environment variable
    const char* meaning;   // its value and what it does, in a line
};

// The trace's lines: formats/sim_trace.h. The file is opened at its first
// line, on a descriptor above 2 (with standard input, output or error closed
// a host's results never land in it), and flushed after every line. Each
// process starts its part with a "# BrelDravo simulator trace" note, and so
// does a change of settings to another file; one that keeps the file notes
// "# settings changed: the board is back in its default state, exchanges
// count from 1". The simulated DLL notes "# records kept: N" after each
// close.
constexpr Setting kTraceSetting = {
    "BRELDRAVO_SIM_TRACE",
    "FILE: appends a line per exchange, open, close, INF installation and message box to FILE"};

// The default board has a single I2C target, 0x03 at hardware address 0xA0
// (address word 0xA003); an image may name others. The image's format:
// simulator.h.
constexpr Setting kImageSetting = {
    "BRELDRAVO_SIM_IMAGE", "FILE: starts the board's registers from the register image FILE"};

// The format: sim/README.md.
constexpr Setting kChipsSetting = {
    "BRELDRAVO_SIM_CHIPS",
    "FILE: the targets behave as the chip description FILE says (settling bits, moving values, "
    "EEPROMs)"};

// Time-based behaviours then give the same exchanges on any machine.
constexpr Setting kClockStepSetting = {
    "BRELDRAVO_SIM_CLOCK_STEP",
    "DURATION (5ms, 250us, 0): the simulator's clock advances by DURATION per exchange instead "
    "of with the machine's time"};

// A host test that wants a fresh board between its cases, with the same
// image and chips, sets a new value (the case's name) before the case's open.
constexpr Setting kSessionSetting = {
    "BRELDRAVO_SIM_SESSION",
    "TEXT: names a session and does nothing else; a new value gives a fresh board at the next "
    "open"};

constexpr Setting kBoardSetting = {
    "BRELDRAVO_SIM_BOARD",
    "absent: no board interface is present (present, the default, is accepted too)"};

// As failExchange() for each of them.
constexpr Setting kFailExchangeSetting = {
    "BRELDRAVO_SIM_FAIL_EXCHANGE",
    "N[,M..]: those exchanges, counted from 1, fail with ERROR_GEN_FAILURE"};

// As placeInf() for each path: compared without case, as Windows compares
// paths.
constexpr Setting kPlacedInfSetting = {
    "BRELDRAVO_SIM_PLACED_INF",
    "PATH[;PATH..]: installing these INF files succeeds, any other fails with error 2"};

// print: a message box is written to the trace and to stderr as
//   BrelDravo simulator: message-box "CAPTION": TEXT
// and answered at once with OK, so an unattended host never waits; show: a
// real box where the platform has them (Windows), still traced.
constexpr Setting kMessageBoxesSetting = {
    "BRELDRAVO_SIM_MESSAGE_BOXES",
    "print (the default) or show: message boxes printed and answered at once, or shown"};

// Every setting, in the order the simulator reads them.
constexpr Setting kSettings[] = {kTraceSetting,        kImageSetting,     kChipsSetting,
                                 kClockStepSetting,    kSessionSetting,   kBoardSetting,
                                 kFailExchangeSetting, kPlacedInfSetting, kMessageBoxesSetting};

}  // namespace sim
