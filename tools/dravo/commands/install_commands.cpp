// install: the board driver and the firmware-loader driver from DIR\Driver.
#include <cstring>

#include "cli/command.h"

namespace dravo {

namespace {

// The library refuses a path DIR\Driver\<inf> longer than its limit.
size_t longestDirectory(const char* infName) {
    return BRELDRAVO_MAX_PATH - std::strlen("\\Driver\\") - std::strlen(infName);
}

Action parseInstall(Words& words) {
    const bool force = words.takeFlag("-f", "--force");
    const bool loader = words.takeFlag(nullptr, "--loader");
    words.rejectOtherFlags();
    if (force && loader) throw UsageError("--force and --loader do not go together");
    words.expect({"DIR"}, 1);
    const std::string directory = words.at(0);
    const char* inf = loader ? "Tarnel.inf" : "BrelDravo.inf";
    if (directory.empty()) throw UsageError("DIR is empty");
    if (directory.size() > longestDirectory(inf))
        throw UsageError("DIR is " + std::to_string(directory.size()) +
                         " characters long (at most " + std::to_string(longestDirectory(inf)) +
                         ", so that DIR\\Driver\\" + inf + " fits " +
                         std::to_string(BRELDRAVO_MAX_PATH) + ")");
    return [=](Context& ctx) {
        const std::string infPath = directory + "\\Driver\\" + inf;
        Report report(ctx.command());
        report.set("directory", directory).set("inf", infPath);
        const char* hint =
            "check that the file exists and that the program may install drivers; "
            "the library showed the error in a message box";
        if (loader) {
            if (!breldravo::installLoaderDriver(directory))
                return ctx.fail(kBoardFailure,
                                "Dravo_Install_brel_driver failed installing " + infPath, hint);
            report.set("kind", std::string("loader"))
                .line("installed " + infPath +
                      "; reset or reconnect the board, then download its firmware");
        } else if (force) {
            if (!breldravo::forceInstall(directory))
                return ctx.fail(kBoardFailure, "Dravo_ForceInstall failed installing " + infPath,
                                hint);
            report.set("kind", std::string("force")).line("installed " + infPath);
        } else {
            if (!breldravo::install(directory))
                return ctx.fail(
                    kBoardFailure,
                    "Dravo_Install gave up scanning for the board's interfaces; nothing "
                    "was installed",
                    "try again, or install unconditionally with 'dravo install --force'");
            report.set("kind", std::string("if-needed"))
                .line("scan done: " + infPath +
                      " is installed only if the system knew no board interface (a failed "
                      "installation shows a box)");
        }
        ctx.out.result(report);
        return kSuccess;
    };
}

}  // namespace

std::vector<CommandSpec> installCommands() {
    return {
        {"install",
         "install [--force | --loader] DIR",
         {flagOption("-f", "--force").offering(Offered::kLongName),
          flagOption(nullptr, "--loader")},
         {{"DIR", Holds::kFolder}},
         "install the board or firmware-loader driver",
         "Installs a driver from the folder DIR\\Driver (DIR used as given; no board\n"
         "needed):\n"
         "  (none)    the board driver BrelDravo.inf, only if the system knows no\n"
         "            interface of the board (Dravo_Install); it cannot report whether\n"
         "            it installed, and a failed installation shows a message box\n"
         "  --force   the board driver, always (Dravo_ForceInstall)\n"
         "  --loader  the firmware-loader driver Tarnel.inf; then reset or reconnect the\n"
         "            board and download its firmware (Dravo_Install_brel_driver)\n"
         "\n"
         "example: dravo install --force C:\\BrelKit\n",
         parseInstall},
    };
}

}  // namespace dravo
