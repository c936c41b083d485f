// What the import of files dropped together came to, and the one box that tells the user:
// how many files were read, how many commands went on the clipboard, and which files could
// not be read and why.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vemra::tallymark::scenes {

struct FailedFile {
    std::string path;
    std::string reason;
};

struct DropSummary {
    std::size_t dropped = 0;
    std::size_t imported = 0;
    std::vector<FailedFile> failed;
    // Entries the parsers passed over, in every export together.
    std::size_t skippedEntries = 0;
    // The parsers' warnings, each after the name of its file, in drop order.
    std::vector<std::string> warnings;
    // Set once the exports' commands have been offered to the clipboard.
    bool commandsOffered = false;
    bool clipboardTookCommands = false;
    std::size_t commands = 0;
    // The parts the commands were cut into; only the first is on the clipboard.
    std::size_t partCount = 1;

    // "DKP" when the commands are on the clipboard, else "Error".
    const char* title() const;
    // A sentence on the files and the clipboard, then the skipped entries and the first
    // warnings, then the failed files with their reasons, one to a line.
    std::string text() const;
};

// The line telling how many entries were skipped, after a line break of its own; empty when
// none were. Every box that confirms commands ends with it.
std::string skippedEntriesLine(std::size_t skipped);

}  // namespace vemra::tallymark::scenes
