// verify --image: the board against a saved register image, every
// difference listed.
#include "cli/command.h"
#include "base/interrupt.h"
#include "commands/image_plan.h"

namespace dravo {

namespace {

// Compares the board with the planned cells and turns the outcome into an exit code: interrupted,
// board failure on a difference, or success. The comparison may move to other targets the image
// names, so the chosen addresses are saved first and put back before any of these returns.
ExitCode runImageVerify(Context& ctx, const ImagePlan& plan) {
    const Context::Addresses chosen = ctx.addresses();
    Report report(ctx.command());
    const ImageComparison comparison = compareWithImage(ctx, plan.cells, ctx.addressWord(), report);
    ctx.restoreAddresses(chosen);

    report.set("image", plan.path)
        .set("compared", comparison.compared)
        .set("differences", comparison.differences)
        .set("spi_not_compared", plan.spiCells);
    noteSpiCells(ctx, plan, "compared", "verify compares");
    // Tested before the differences, so a run cut short is reported as interrupted even if it had
    // already found some. Those are still in the report, set above.
    if (comparison.interrupted)
        return ctx.failWith(report, interruptedExit(),
                            "interrupted after " + std::to_string(comparison.compared) + " of " +
                                std::to_string(plan.cells.size()) + " registers");
    // The hint about the target is added only when at least one read failed; for plain differing
    // values it stays empty.
    if (!comparison.differences.empty())
        return ctx.failWith(report, kBoardFailure, differenceMessage(comparison, plan.path),
                            comparison.failedReads > 0 ? ctx.targetHint() : "");
    report.line(counted(comparison.compared, "register") + " match the image " + plan.path);
    ctx.out.result(report);
    return kSuccess;
}

}  // namespace

// Without --image it returns before taking any other word, so -f and the rest are left as they
// were.
std::optional<Action> parseImageVerify(Words& words) {
    const std::optional<std::string> path = words.takeOption("--image", "--image");
    if (!path) return std::nullopt;
    const bool force = words.takeFlag("-f", "--force");
    words.rejectOtherFlags();
    // The check holds force by value, since the image source is copied into the action, which runs
    // after this function has returned.
    const ImageSource image(*path, words, [force](const ImagePlan& plan, const LineScope& scope) {
        guardImageCells(scope, plan, Use::kRead, force);
    });
    // The plan is made only when the action runs, as it needs the context. No plan means a usage
    // error and no comparison.
    return Action([image](Context& ctx) {
        const std::optional<ImagePlan> plan = image.planFor(ctx);
        return plan ? runImageVerify(ctx, *plan) : kUsageError;
    });
}

// The slot where wait's entry has its parse function is nullptr here.
CommandSpec verifyImageCommand() {
    return {"verify",
            "verify --image FILE [-f] [RANGE]",
            {valueOption(nullptr, "--image", "FILE", Holds::kFile), kForceOption},
            {{"RANGE"}},
            "compare the board with a saved register image",
            "Reads every register a saved register image holds (a table as 'dravo dump'\n"
            "or i2cdump prints it, the format BRELDRAVO_SIM_IMAGE loads) and compares it\n"
            "with the board, one read each. Every difference is listed, and then the exit\n"
            "code is 1. Cells that hold no value (blank, XX, --, ----) are not compared,\n"
            "nor are the image's SPI registers. Rows before the image's first \"I2C\n"
            "target\" line belong to the chosen target (-a, --hw); the chosen address\n"
            "stays as it was.\n"
            "\n"
            "  --image FILE  the register image\n"
            "  RANGE         only registers REG, or FIRST-LAST (default all)\n"
            "  -f            read registers the map of their target marks write-only too\n"
            "\n"
            "example: dravo verify --image board.txt 0x00-0x1f\n",
            nullptr,
            kNeedsBoard,
            FieldUse::kNone,
            "--image"};
}

}  // namespace dravo
