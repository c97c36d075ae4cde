// dravo gui: the board in a browser. Opens the board, serves the page and
// its API on a loopback address, prints the address with its token and
// opens the default browser there; Ctrl-C, SIGTERM or the page's button end
// it (exit 0).
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "board_service.h"
#include "cli/command.h"
#include "desktop.h"
#include "server.h"
#include "sim/settings.h"

namespace dravo {

namespace {

const Field kPortField{"PORT", 0, 0xFFFF, false};

struct GuiPlan {
    std::optional<std::string> map;
    std::string address = "127.0.0.1";
    unsigned short port = 0;
    bool openBrowser = true;
};

// The simulator's trace, which the Trace view shows: the file the user set,
// or one of our own for this run.
std::string traceFile(bool& ownFile) {
    const char* set = std::getenv(sim::kTraceSetting.variable);
    ownFile = set == nullptr || *set == '\0';
    if (!ownFile) return set;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        ownFile = false;  // no place for one: the view shows the commands only
        return "";
    }
    const std::string path =
        (folder / ("dravo-gui-trace-" + std::to_string(gui::processId()) + ".txt")).string();
    gui::setEnvironment(sim::kTraceSetting.variable, path);
    return path;
}

ExitCode runGui(Context& ctx, const GuiPlan& plan) {
    MapSlot map = ctx.registerMap;
    if (plan.map) {
        try {
            map = std::make_shared<const RegisterMap>(RegisterMap::load(*plan.map));
        } catch (const MapError& error) {
            return ctx.fail(kUsageError, error.what());
        }
    }
    gui::BoardService board(map);
    bool ownTrace = false;
    const std::string trace = traceFile(ownTrace);
    board.trace().followFile(trace);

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
    if (plan.openBrowser && !gui::openBrowser(address))
        std::fprintf(stderr, "dravo gui: note: no browser opened; open the address above\n");

    server.run();
    board.shutdown();
    std::error_code ignored;
    if (ownTrace) std::filesystem::remove(trace, ignored);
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
    words.rejectOtherFlags();
    words.expect({}, 0);
    if (port) plan.port = static_cast<unsigned short>(parseNumber(kPortField, *port));
    if (!gui::Server::oneAddress(plan.address))
        throw UsageError("--listen needs one IP address of this machine: '" + plan.address +
                         "' is not");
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
