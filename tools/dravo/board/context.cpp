#include "board/context.h"

#include <cstdio>

#include "base/console.h"

namespace dravo {

namespace {

const char kOpenHint[] =
    "check that the board is plugged in and powered and that its driver is installed "
    "(see 'dravo install --help')";

// The path in the library's "DeviceName = (...)" line.
std::string devicePathIn(const std::string& libraryText) {
    const std::string marker = "DeviceName = (";
    const size_t start = libraryText.rfind(marker);
    if (start == std::string::npos) return "";
    const size_t from = start + marker.size();
    const size_t lineEnd = libraryText.find('\n', from);
    const size_t close =
        libraryText.rfind(')', lineEnd == std::string::npos ? std::string::npos : lineEnd);
    return close == std::string::npos || close < from ? "" : libraryText.substr(from, close - from);
}

// The library's last line, e.g. "Failed to open () = 259".
std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == '\r'))
        trimmed.pop_back();
    const size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

}  // namespace

bool Context::ensureBoard() { return hasBoard() || open(true); }

bool Context::open(bool implicit) {
    StdoutCapture capture;
    const bool caught = capture.active();
    connection_ = breldravo::Connection::open();
    const std::string libraryText = capture.finish();
    // Whether the library's lines are all here, so that its device path can
    // be told.
    const bool whole = caught && capture.complete();
    libraryOutput_ = libraryText;
    const bool opened = connection_.has_value();

    // Stdout carries results only: the connection lines go to stderr as the
    // library wrote them, unless asked to be quiet; the failure line has no
    // line end, so the tool ends it before its own message.
    if (!quiet_ && caught) {
        std::fputs(libraryText.c_str(), stderr);
        if (!libraryText.empty() && libraryText.back() != '\n') std::fputc('\n', stderr);
    }
    if (!caught && !opened) std::fputc('\n', stderr);  // printed on stderr directly
    std::fflush(stderr);

    devicePath_ = opened && whole ? devicePathIn(libraryText) : "";
    if (opened) applyAddresses();

    if (out.json() && implicit && opened) {
        Report report("open");
        report.set("device", devicePath_.empty() ? Json(nullptr) : Json(devicePath_))
            .set("implicit", true)
            .set("library_output", libraryText);
        out.result(report);
    }
    if (!opened) {
        std::string message = "no board opened (Dravo_OpenUsbDevice failed)";
        const std::string said = lastLine(libraryText);
        if (!said.empty()) message += "; the library said: " + said;
        // With --json the library's lines (every interface it tried) stay
        // in the failure's object; stderr has them otherwise.
        Report report(command_);
        if (caught) report.set("library_output", libraryText);
        failWith(report, kBoardFailure, message, kOpenHint);
    }
    return opened;
}

bool Context::close() {
    const bool wasOpen = hasBoard();
    connection_.reset();
    devicePath_.clear();
    return wasOpen;
}

void Context::chooseAddress(std::optional<std::uint8_t> device, std::optional<std::uint8_t> hw) {
    if (device) deviceAddress_ = *device;
    if (hw) chosenHw_ = hw;
    applyAddresses();
}

void Context::restoreAddresses(const Addresses& addresses) {
    chosenHw_ = addresses.hw;
    deviceAddress_ = addresses.device;
    applyAddresses();
}

void Context::applyAddresses() { breldravo::setI2CAddress(hwAddress(), deviceAddress_); }

ExitCode Context::fail(ExitCode code, std::string message, std::string hint) {
    return failWith(Report(command_), code, std::move(message), std::move(hint));
}

ExitCode Context::failWith(const Report& report, ExitCode code, std::string message,
                           std::string hint) {
    out.partial(report, Failure{command_, code, std::move(message), std::move(hint), "", ""});
    return code;
}

std::string Context::targetHint() const {
    return "check that an I2C target answers at device address " + hex(deviceAddress_, 2) +
           " behind hardware address " + hex(hwAddress(), 2) +
           (inSession_
                ? " (choose others with 'address DEV [HW]', or for one line with -a DEV and "
                  "--hw HW before its command; 'detect' lists the targets)"
                : " (choose others with -a DEV and --hw HW before the command; 'dravo detect' "
                  "lists the targets)");
}

std::string Context::boardHint() const {
    return std::string("check that the board is still connected and powered (") +
           (inSession_ ? "'open'" : "'dravo open'") + " shows whether it is found)";
}

}  // namespace dravo
