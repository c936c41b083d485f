/*
 * Builds the text of the box shown after a drop by joining fragments in a fixed order. The files
 * sentence carries no full stop, because the clipboard fragment continues it with a semicolon or a
 * comma and ends it. Each later fragment is empty or starts with its own line break, so none needs
 * a separator.
 */
#include "app/shell/DropSummary.h"

#include <filesystem>

#include <fmt/format.h>

#include "app/shell/ConfirmationWarnings.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::scenes {

namespace {

std::string counted(std::size_t count, const char* one, const char* many) {
    return fmt::format("{} {}", count, count == 1 ? one : many);
}

std::string filesSentence(const DropSummary& summary) {
    // Tested before the equality below, so zero of zero does not read as "0 files imported".
    if (summary.imported == 0) {
        return "No file imported";
    }
    if (summary.imported == summary.dropped) {
        return counted(summary.imported, "file", "files") + " imported";
    }
    return fmt::format("{} of {} imported", summary.imported, counted(summary.dropped, "file", "files"));
}

std::string clipboardSentence(const DropSummary& summary) {
    if (summary.clipboardTookCommands && summary.partCount > 1) {
        return fmt::format("; {} go on the clipboard in {} parts.\nPart 1 of {} is on the clipboard.",
                           counted(summary.commands, "command", "commands"), summary.partCount,
                           summary.partCount);
    }
    if (summary.clipboardTookCommands) {
        return fmt::format("; {} been put in the clipboard.",
                           counted(summary.commands, "command has", "commands have"));
    }
    if (summary.commandsOffered) {
        return fmt::format(
            ", but {} could not be put on the clipboard; it still holds what it held before.",
            summary.commands == 1 ? "the command" : fmt::format("the {} commands", summary.commands));
    }
    // Nothing was offered: no export could be read, or the user turned the question down.
    return "; the clipboard still holds what it held before.";
}

std::string failedLines(const std::vector<FailedFile>& failed) {
    if (failed.empty()) {
        return {};
    }
    std::string lines = "\nNot imported:";
    for (const FailedFile& file : failed) {
        // Shows the last component of the path, so "exports/loot.xml" appears as "loot.xml".
        lines += fmt::format("\n{}: {}", std::filesystem::path(file.path).filename().string(), file.reason);
    }
    return lines;
}

// The end of a sentence that sends the user to the log: the log file's path, where there is one.
std::string logFileEnding() {
    // A known path goes on a line of its own after a colon; otherwise a full stop ends the
    // sentence.
    const std::string path = engine::logFilePath();
    return path.empty() ? "." : ":\n" + path;
}

}  // namespace

std::string skippedEntriesLine(std::size_t skipped) {
    if (skipped == 0) {
        return {};
    }
    if (skipped == 1) {
        return "\n1 entry was skipped; the log lists it" + logFileEnding();
    }
    return fmt::format("\n{} entries were skipped; the log lists them{}", skipped, logFileEnding());
}

const char* DropSummary::title() const { return clipboardTookCommands ? "DKP" : "Error"; }

std::string DropSummary::text() const {
    return filesSentence(*this) + clipboardSentence(*this) + skippedEntriesLine(skippedEntries) +
           confirmationWarningLines(warnings) + failedLines(failed);
}

}  // namespace vemra::tallymark::scenes
