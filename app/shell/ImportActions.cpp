#include "app/shell/ImportActions.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "app/core/EntryTexts.h"
#include "app/shell/PastedText.h"
#include "engine/platform/Log.h"

namespace vemra::tallymark::scenes {

namespace {

namespace parsers = tallymarker::parsers;
namespace data = tallymarker::data;

constexpr const char* kErrorTitle = "Error";

constexpr const char* kSelectedFileLog = "Selected file URL: %s.";
constexpr const char* kDkpSelectedLog = "DKP entries XML selected: %s.";
constexpr const char* kLootConfirmation = "DKP loot entries have been put in the clipboard.";
constexpr const char* kDkpConfirmation = "DKP entries have been put in the clipboard.";
constexpr const char* kPastedConfirmation = "The pasted export's commands have been put in the clipboard.";

bool endsWithCsv(std::string_view path) {
    constexpr std::string_view kCsv = ".csv";
    if (path.size() < kCsv.size()) {
        return false;
    }
    const std::string_view ending = path.substr(path.size() - kCsv.size());
    return std::equal(ending.begin(), ending.end(), kCsv.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

struct SortedDrop {
    std::vector<std::string> names;
    std::vector<std::string> exports;
};

SortedDrop sortDrop(const std::vector<std::string>& paths) {
    SortedDrop sorted;
    for (const std::string& path : paths) {
        (endsWithCsv(path) ? sorted.names : sorted.exports).push_back(path);
    }
    return sorted;
}

void logFailure(const std::string& text) { engine::writeLog("Import failed: %s", text.c_str()); }

// Replaces the names table and logs what was read; the error's text when the file cannot be.
std::optional<std::string> readNames(const ImportConverters& converters, const std::string& path) {
    engine::writeLog(kSelectedFileLog, path.c_str());
    try {
        const data::EntryList entries = converters.csv->parse(path, parsers::CsvType::namesTranslation);
        engine::writeLog("Parsed data:\n%s", data::joinDescriptions(entries).c_str());
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

struct HistoryRead {
    parsers::ParseResult result;
    std::optional<std::string> error;
};

// Converts the export and logs what was read and what was skipped.
HistoryRead readHistory(const ImportConverters& converters, const std::string& path,
                        const char* selectedLog) {
    engine::writeLog(selectedLog, path.c_str());
    HistoryRead read;
    try {
        read.result = converters.xml->parse(path);
    } catch (const std::exception& error) {
        read.error = error.what();
        return read;
    }
    engine::writeLog("Parsed data:\n%s", data::joinDescriptions(read.result.entries).c_str());
    for (const std::string& warning : read.result.warnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
    return read;
}

}  // namespace

ImportActions::ImportActions(ImportServices services, ImportConverters converters)
    : _services(std::move(services)), _converters(converters) {}

void ImportActions::importNames() {
    const std::string path = askForFile();
    if (!path.empty()) {
        importNamesFrom(path);
    }
}

void ImportActions::importLoot() { importHistory(kSelectedFileLog, kLootConfirmation); }

void ImportActions::importDkp() { importHistory(kDkpSelectedLog, kDkpConfirmation); }

void ImportActions::importDroppedFiles(const std::vector<std::string>& paths) {
    const SortedDrop drop = sortDrop(paths);
    DropSummary summary;
    summary.dropped = paths.size();
    readDroppedNames(drop.names, summary);
    if (!drop.exports.empty()) {
        warnWhenNamesAreMissing();
    }
    if (const std::optional<data::EntryList> entries = readDroppedExports(drop.exports, summary)) {
        summary.commandsOffered = true;
        summary.commands = entries->size();
        summary.clipboardTookCommands = putOnClipboard(data::joinCommands(*entries));
    }
    if (summary.commandsOffered || !summary.failed.empty()) {
        reportDrop(summary);
    }
}

void ImportActions::importNamesFrom(const std::string& path) {
    if (const std::optional<std::string> error = readNames(_converters, path)) {
        reportError(*error);
    }
}

void ImportActions::importHistory(const char* selectedLog, const char* confirmation) {
    warnWhenNamesAreMissing();
    const std::string path = askForFile();
    if (!path.empty()) {
        importHistoryFrom(path, selectedLog, confirmation);
    }
}

void ImportActions::importHistoryFrom(const std::string& path, const char* selectedLog,
                                      const char* confirmation) {
    const HistoryRead read = readHistory(_converters, path, selectedLog);
    if (read.error) {
        reportError(*read.error);
        return;
    }
    if (!putOnClipboard(data::joinCommands(read.result.entries))) {
        reportError("The commands could not be put on the clipboard; it still holds what it held before.");
        return;
    }
    _services.showMessageBox(confirmation + skippedEntriesLine(read.result.warnings.size()), "DKP");
}

void ImportActions::readDroppedNames(const std::vector<std::string>& paths, DropSummary& summary) {
    for (const std::string& path : paths) {
        if (std::optional<std::string> error = readNames(_converters, path)) {
            logFailure(*error);
            summary.failed.push_back({path, std::move(*error)});
        } else {
            ++summary.imported;
        }
    }
}

std::optional<data::EntryList> ImportActions::readDroppedExports(const std::vector<std::string>& paths,
                                                                 DropSummary& summary) {
    std::optional<data::EntryList> entries;
    for (const std::string& path : paths) {
        HistoryRead read = readHistory(_converters, path, kSelectedFileLog);
        if (read.error) {
            logFailure(*read.error);
            summary.failed.push_back({path, std::move(*read.error)});
            continue;
        }
        ++summary.imported;
        summary.skippedEntries += read.result.warnings.size();
        if (!entries) {
            entries.emplace();
        }
        std::move(read.result.entries.begin(), read.result.entries.end(), std::back_inserter(*entries));
    }
    return entries;
}

bool ImportActions::putOnClipboard(std::string commands) {
    const std::unique_ptr<platform::IClipboard> clipboard = _services.openClipboard();
    return clipboard->setText(std::move(commands));
}

void ImportActions::warnWhenNamesAreMissing() {
    if (*_converters.namesTable == nullptr) {
        _services.showMessageBox("Name translation hasn't been imported yet", "Warning!");
    }
}

std::string ImportActions::askForFile() {
    std::string path;
    try {
        path = _services.fileChooser->chooseFile();
    } catch (const std::exception& error) {
        reportError(error.what());
        return {};
    }
    if (path.empty()) {
        engine::writeLog("No file chosen; the import is cancelled.");
    }
    return path;
}

void ImportActions::reportError(const std::string& text) {
    logFailure(text);
    _services.showMessageBox(text, kErrorTitle);
}

void ImportActions::importPastedExport() {
    const std::optional<std::string> text = _services.openClipboard()->getText();
    if (!text) {
        reportError(noTextOnClipboardMessage());
        return;
    }
    if (const std::optional<std::string> notAnExport = notAnExportMessage(*text)) {
        reportError(*notAnExport);
        return;
    }
    importPastedXml(*text);
}

void ImportActions::importPastedXml(const std::string& xml) {
    warnWhenNamesAreMissing();
    engine::writeLog("Pasted export: %zu bytes from the clipboard.", xml.size());
    parsers::ParseResult result;
    try {
        result = _converters.xml->parseText(xml, kPastedExportSource);
    } catch (const std::exception& error) {
        reportError(error.what());
        return;
    }
    engine::writeLog("Parsed data:\n%s", data::joinDescriptions(result.entries).c_str());
    for (const std::string& warning : result.warnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
    if (!putOnClipboard(data::joinCommands(result.entries))) {
        reportError("The commands could not be put on the clipboard; it still holds the pasted export.");
        return;
    }
    _services.showMessageBox(kPastedConfirmation + skippedEntriesLine(result.warnings.size()), "DKP");
}

void ImportActions::reportDrop(const DropSummary& summary) {
    const std::string text = summary.text();
    engine::writeLog("Dropped files: %s", text.c_str());
    _services.showMessageBox(text, summary.title());
}

}  // namespace vemra::tallymark::scenes
