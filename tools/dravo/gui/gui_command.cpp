// dravo gui: the board in a browser. Opens the board, serves the page and
// its API on a loopback address, prints the address with its token and
// opens the default browser there; Ctrl-C, SIGTERM or the page's button end
// it (exit 0).
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "board_service.h"
#include "cli/command.h"
#include "desktop.h"
#include "private_folder.h"
#include "server.h"
#include "sim/settings.h"

namespace dravo {

namespace {

const Field kPortField{"PORT", 0, 0xFFFF, false};

// The options as parsed, copied into the action that runs later; the defaults stand for options
// not given.
struct GuiPlan {
    std::optional<std::string> map;
    std::string address = "127.0.0.1";
    unsigned short port = 0;
    bool openBrowser = true;
};

// The simulator's trace that the user set, used as given; "" when none is.
std::string userTraceFile() {
    const char* set = std::getenv(sim::kTraceSetting.variable);
    return set != nullptr ? set : "";
}

// Otherwise a trace of the run's folder, made before the simulator opens
// it; "" when there is none (the Trace view shows the commands only).
std::string ownTraceFile(gui::PrivateFolder* folder, const std::string& folderError) {
    std::string failed = folderError;
    if (folder != nullptr) {
        try {
            const std::string path = folder->createFile("trace.txt", "");
            gui::setEnvironment(sim::kTraceSetting.variable, path);
            return path;
        } catch (const std::runtime_error& error) {
            failed = error.what();
        }
    }
    std::fprintf(stderr, "dravo gui: note: no trace of the simulator (%s)\n", failed.c_str());
    return "";
}

// The page a browser is opened on: it forwards to the address, so that the
// token is in no process's arguments, which every user of the machine may
// list. The address holds nothing HTML or a script string takes specially.
std::string forwardingPage(const std::string& address) {
    return "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>dravo gui</title>\n"
           "<meta http-equiv=\"refresh\" content=\"0; url=" +
           address + "\">\n<script>location.replace(\"" + address +
           "\");</script>\n</head><body><a href=\"" + address + "\">dravo gui</a></body></html>\n";
}

// Opens the browser on the forwarding page; why it could not, or "".
std::string openBrowser(gui::PrivateFolder* folder, const std::string& folderError,
                        const std::string& address) {
    if (folder == nullptr) return folderError;
    try {
        const std::string page = folder->createFile("open.html", forwardingPage(address));
        return gui::openBrowser(page) ? "" : "no browser to open";
    } catch (const std::runtime_error& error) {
        return error.what();
    }
}

ExitCode runGui(Context& ctx, const GuiPlan& plan) {
    // The page shows one map: gui's own --map, or the one map loaded.
    const ChipMaps& loaded = ctx.registerMaps;
    if (!plan.map && loaded.chips().size() + (loaded.unbound() ? 1 : 0) > 1)
        return ctx.fail(kUsageError,
                        "the page shows one register map, and several are loaded; give it "
                        "with 'dravo gui --map FILE'");
    MapSlot map = loaded.unbound();
    std::optional<ChipAddress> chip;
    if (!loaded.chips().empty()) {
        map = loaded.chips().front().map;
        chip = loaded.chips().front().address;
    }
    if (plan.map) {
        chip.reset();
        try {
            map = std::make_shared<const RegisterMap>(RegisterMap::load(*plan.map));
        } catch (const MapError& error) {
            return ctx.fail(kUsageError, error.what());
        }
    }
    // The run's own files, removed when it ends (after the board is closed).
    const std::string userTrace = userTraceFile();
    std::optional<gui::PrivateFolder> folder;
    std::string folderError;
    if (userTrace.empty() || plan.openBrowser) {
        try {
            folder.emplace();
        } catch (const std::runtime_error& error) {
            folderError = error.what();
        }
    }
    gui::PrivateFolder* own = folder ? &*folder : nullptr;
    gui::BoardService board(map, chip);
    board.trace().followFile(userTrace.empty() ? ownTraceFile(own, folderError) : userTrace);

    gui::Server server(board, plan.address, plan.port);
    const std::string refused = server.listen();
    if (!refused.empty())
        return ctx.fail(kUsageError,
                        "cannot listen on " + plan.address + " port " + std::to_string(plan.port) +
                            ": " + refused,
                        plan.port != 0 ? "choose another port with --port N, or --port 0 for any "
                                         "free one"
                                       : "");
    if (!server.loopback())
        std::fprintf(stderr,
                     "dravo gui: warning: listening on %s, which other machines may reach; only "
                     "the token keeps them from the board\n",
                     plan.address.c_str());
    board.run({"open"});
    if (map) board.run({"dump", "--map"});

    const std::string address = server.guard().address();
    Report report(ctx.command());
    report.set("address", address)
        .set("port", server.port())
        .line("dravo gui: serving the board at " + address)
        .line("dravo gui: Ctrl-C or the page's Stop button closes the board and stops");
    ctx.out.result(report);
    if (plan.openBrowser) {
        const std::string failed = openBrowser(own, folderError, address);
        if (!failed.empty())
            std::fprintf(stderr,
                         "dravo gui: note: no browser opened (%s); open the address above\n",
                         failed.c_str());
    }

    server.run();
    board.shutdown();
    return kSuccess;
}

Action parseGui(Words& words) {
    if (words.inSession())
        throw UsageError(
            "gui serves until it is stopped: start it from the command line (dravo gui)");
    GuiPlan plan;
    plan.map = words.takeOption("-m", "--map");
    const std::optional<std::string> port = words.takeOption("-p", "--port");
    plan.openBrowser = !words.takeFlag("-n", "--no-browser");
    if (const std::optional<std::string> address = words.takeOption("-l", "--listen"))
        plan.address = *address;
    // The take calls remove the options they know, so this must follow them all; what is left is
    // unknown.
    words.rejectOtherFlags();
    words.expect({}, 0);
    // kPortField ends at 0xFFFF, so the cast loses nothing.
    if (port) plan.port = static_cast<unsigned short>(parseNumber(kPortField, *port));
    // Checked while parsing, so a bad address is a usage error before anything is opened.
    if (!gui::Server::oneAddress(plan.address))
        throw UsageError("--listen needs one IP address of this machine: '" + plan.address +
                         "' is not");
    // Captured by value: plan is gone by the time the action runs.
    return [plan](Context& ctx) { return runGui(ctx, plan); };
}

}  // namespace

std::vector<CommandSpec> guiCommands() {
    return {
        {"gui",
         "gui [--map FILE] [--port N] [--listen ADDR] [--no-browser]",
         {valueOption("-m", "--map", "FILE", Holds::kFile).offering(Offered::kLongName),
          valueOption("-p", "--port", "N").offering(Offered::kLongName),
          flagOption("-n", "--no-browser").offering(Offered::kLongName),
          valueOption("-l", "--listen", "ADDR").offering(Offered::kLongName)},
         {},
         "the board in a browser: registers, fields, live plots, the trace",
         "Opens the board and serves a page for it on 127.0.0.1: the Board view\n"
         "(connection, addresses, detect), the Registers view (the map's registers\n"
         "and fields, or a grid of a range with XX where a read failed), the Watch\n"
         "view (a live plot of registers or fields, CSV export) and the Trace view\n"
         "(every command the page ran, its library calls and results, and the\n"
         "simulator's exchanges).\n"
         "Prints the address with its token and opens the default browser there.\n"
         "Only a browser that opened that address gets in. Ctrl-C, SIGTERM or the\n"
         "page's Stop button closes the board and stops the server (exit 0).\n"
         "\n"
         "  --map FILE     register map for the Registers view (as dravo --map)\n"
         "  --port N       port to listen on, 0 (the default) for any free one\n"
         "  --listen ADDR  the IP address to listen on (default 127.0.0.1); one that\n"
         "                 is not a loopback address gets a warning\n"
         "  --no-browser   only print the address\n"
         "\n"
         "example: dravo gui --map tools/dravo/example.map --no-browser\n",
         parseGui},
    };
}

}  // namespace dravo
