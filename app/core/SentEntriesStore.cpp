/*
 * Keeps one copy of the sent entries in memory and ties it to its file. Both classify and
 * recordSent load the file first if that has not happened yet, and recordSent then saves the whole
 * memory again. Trouble with the file is queued as text until takeProblems collects it, while the
 * copy in memory goes on working.
 */
#include "app/core/SentEntriesStore.h"

#include <utility>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::data {

SentEntriesStore::SentEntriesStore(std::string path) : _path(std::move(path)) {}

std::string SentEntriesStore::defaultPath() {
    const engine::FileUtils* files = engine::FileUtils::instance();
    // Without the file service the bare name is used, a path relative to the working directory.
    return files == nullptr ? std::string(kSentEntriesFileName)
                            : files->writableDirectory() + kSentEntriesFileName;
}

SentClassification SentEntriesStore::classify(std::span<const SentKey> keys) {
    loadOnce();
    return _entries.classify(keys);
}

void SentEntriesStore::recordSent(std::span<const SentKey> keys, SentTime when) {
    // Has to come before recording: otherwise the save would replace the file with just these
    // keys, and a later load would overwrite them in memory.
    loadOnce();
    _entries.recordSent(keys, when);
    save();
}

// Leaves an empty list behind, so no problem is handed out twice.
std::vector<std::string> SentEntriesStore::takeProblems() { return std::exchange(_problems, {}); }

void SentEntriesStore::loadOnce() {
    if (_loaded) {
        return;
    }
    // Set before the reading, so a file that failed is not read again and its problem is queued
    // once.
    _loaded = true;
    SentFileRead read = readSentEntriesFile(_path);
    if (read.status == SentFileStatus::read || read.status == SentFileStatus::missing) {
        _entries = std::move(read.entries);
        return;
    }
    _setAsideBeforeWriting = true;
    _problems.push_back(fmt::format(
        "The memory of entries sent, '{}', is {}: {}. Every entry counts as new; the file is kept as "
        "'{}.damaged' when the memory is next written.",
        parsers::escapeControlCharacters(_path),
        read.status == SentFileStatus::damaged ? "damaged" : "unreadable", read.problem,
        parsers::escapeControlCharacters(_path)));
}

void SentEntriesStore::save() {
    // After one failed write no other is tried in this run, which also keeps the problem from
    // being repeated at every import.
    if (_writingFailed) {
        return;
    }
    const engine::FileUtils* files = engine::FileUtils::instance();
    // The move comes before the write, which puts a new file at the same path. Clearing the flag
    // keeps later saves from moving that new file over the one set aside.
    if (_setAsideBeforeWriting && files != nullptr) {
        files->renameFile(_path, _path + ".damaged");
        _setAsideBeforeWriting = false;
    }
    std::string problem;
    if (!writeSentEntriesFile(_entries, _path, problem)) {
        _writingFailed = true;
        _problems.push_back(
            fmt::format("The memory of entries sent, '{}', cannot be written: {}. Entries put on the "
                        "clipboard from now on "
                        "are remembered only until the program ends.",
                        parsers::escapeControlCharacters(_path), parsers::escapeControlCharacters(problem)));
    }
}

}  // namespace vemra::tallymark::tallymarker::data
