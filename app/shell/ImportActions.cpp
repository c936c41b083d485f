#include "app/shell/ImportActions.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "app/core/EntryTexts.h"
#include "app/core/ImportFile.h"
#include "app/shell/ConfirmationWarnings.h"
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
constexpr const char* kNamesMissingWarning = "Name translation hasn't been imported yet";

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

void logWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
}

// Replaces the names table and logs what was read and its warnings; the error's text when
// the file cannot be read.
std::optional<std::string> readNames(const ImportConverters& converters, const std::string& path,
                                     std::vector<std::string>& warnings) {
    engine::writeLog(kSelectedFileLog, path.c_str());
    try {
        const data::EntryList entries =
            converters.csv->parse(parsers::readImportText(path), parsers::ImportSource::file(path),
                                  parsers::CsvType::namesTranslation, &warnings);
        engine::writeLog("Parsed data:\n%s", data::joinDescriptions(entries).c_str());
    } catch (const std::exception& error) {
        return error.what();
    }
    logWarnings(warnings);
    return std::nullopt;
}

struct HistoryRead {
    parsers::ParseResult result;
    std::optional<std::string> error;
};

// Converts an export's text and logs what was read and what was skipped.
HistoryRead convertHistory(const ImportConverters& converters, const std::string& text,
                           const parsers::ImportSource& source) {
    HistoryRead read;
    try {
        read.result = converters.xml->parseText(text, source);
    } catch (const std::exception& error) {
        read.error = error.what();
        return read;
    }
    engine::writeLog("Parsed data:\n%s", data::joinDescriptions(read.result.entries).c_str());
    logWarnings(read.result.warnings);
    logWarnings(read.result.historyWarnings);
    return read;
}

HistoryRead readHistory(const ImportConverters& converters, const std::string& path,
                        const char* selectedLog) {
    engine::writeLog(selectedLog, path.c_str());
    std::string text;
    try {
        text = parsers::readImportText(path);
    } catch (const std::exception& error) {
        return {{}, error.what()};
    }
    return convertHistory(converters, text, parsers::ImportSource::file(path));
}

// The Part's confirmation of the kind the export's root element named.
const char* confirmationFor(const parsers::ParseResult& result) {
    return result.history == parsers::XmlType::lootHistory ? kLootConfirmation : kDkpConfirmation;
}

// The warnings of a names import that was read, or empty when there were none: the names
// import stays silent when everything was read.
std::string namesWarningsText(const std::vector<std::string>& warnings) {
    if (warnings.empty()) {
        return {};
    }
    const std::string heading =
        warnings.size() == 1 ? std::string("The names table is imported, with a warning:")
                             : fmt::format("The names table is imported, with {} warnings:", warnings.size());
    return heading + confirmationWarningLines(warnings);
}

// The remembered names file read again at start: the names button's parser, one log line.
// The error's text, naming the file, when it cannot be read.
std::optional<std::string> readRememberedNames(const ImportConverters& converters, const std::string& path) {
    const std::string shownPath = parsers::escapeControlCharacters(path);
    std::vector<std::string> warnings;
    try {
        const data::EntryList entries =
            converters.csv->parse(parsers::readImportText(path), parsers::ImportSource::file(path),
                                  parsers::CsvType::namesTranslation, &warnings);
        engine::writeLog(
            "Names read again from '%s', the names file imported last time: %zu rows, %zu warnings.",
            shownPath.c_str(), entries.size(), warnings.size());
    } catch (const std::exception& error) {
        std::string reason = fmt::format(
            "The names file imported last time, '{}', could not be read again: {}", shownPath, error.what());
        engine::writeLog("%s", reason.c_str());
        return reason;
    }
    return std::nullopt;
}

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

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

void ImportActions::importRememberedNames() {
    if (_services.rememberedNames == nullptr) {
        return;
    }
    const std::optional<std::string> path = _services.rememberedNames->file.recall();
    if (!path) {
        engine::writeLog("No names file is remembered from an earlier run.");
        return;
    }
    _services.rememberedNames->notReadAtStart = readRememberedNames(_converters, *path).value_or("");
}

void ImportActions::importNamesFrom(const std::string& path) {
    std::vector<std::string> warnings;
    if (const std::optional<std::string> error = readNames(_converters, path, warnings)) {
        reportError(*error);
        return;
    }
    if (const std::string text = namesWarningsText(warnings); !text.empty()) {
        _services.showMessageBox(text, "Warning!");
    }
    rememberNamesFile(path);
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
    deliverHistory(read.result, confirmation,
                   "The commands could not be put on the clipboard; it still holds what it held before.");
}

void ImportActions::deliverHistory(const parsers::ParseResult& result, const char* confirmation,
                                   const char* clipboardRefused) {
    if (!putOnClipboard(data::joinCommands(result.entries))) {
        reportError(clipboardRefused);
        return;
    }
    // A warning about the history as a whole skipped no entry, so it is shown, not counted.
    std::string text =
        confirmation + skippedEntriesLine(result.warnings.size()) + confirmationWarningLines(result.warnings);
    for (const std::string& warning : result.historyWarnings) {
        text += "\n" + warning;
    }
    _services.showMessageBox(text, "DKP");
}

void ImportActions::readDroppedNames(const std::vector<std::string>& paths, DropSummary& summary) {
    for (const std::string& path : paths) {
        // A drop's one box counts files; the names' own warnings stay in the log.
        std::vector<std::string> warnings;
        if (std::optional<std::string> error = readNames(_converters, path, warnings)) {
            logFailure(*error);
            summary.failed.push_back({path, std::move(*error)});
        } else {
            ++summary.imported;
            rememberNamesFile(path);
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
        for (const std::string& warning : read.result.warnings) {
            summary.warnings.push_back(fileName(path) + ": " + warning);
        }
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

void ImportActions::rememberNamesFile(const std::string& path) {
    if (_services.rememberedNames == nullptr) {
        return;
    }
    _services.rememberedNames->notReadAtStart.clear();
    if (!_services.rememberedNames->file.remember(path)) {
        engine::writeLog(
            "The names file '%s' will not be read again at the next start: its path cannot be kept in '%s'.",
            parsers::escapeControlCharacters(path).c_str(),
            _services.rememberedNames->file.storePath().c_str());
    }
}

void ImportActions::warnWhenNamesAreMissing() {
    if (*_converters.namesTable != nullptr) {
        return;
    }
    std::string text = kNamesMissingWarning;
    if (_services.rememberedNames != nullptr && !_services.rememberedNames->notReadAtStart.empty()) {
        text += "\n" + _services.rememberedNames->notReadAtStart;
    }
    _services.showMessageBox(text, "Warning!");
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
    const HistoryRead read =
        convertHistory(_converters, xml, parsers::ImportSource::described(kPastedExportSource));
    if (read.error) {
        reportError(*read.error);
        return;
    }
    deliverHistory(read.result, confirmationFor(read.result),
                   "The commands could not be put on the clipboard; it still holds the pasted export.");
}

void ImportActions::reportDrop(const DropSummary& summary) {
    const std::string text = summary.text();
    engine::writeLog("Dropped files: %s", text.c_str());
    _services.showMessageBox(text, summary.title());
}

}  // namespace vemra::tallymark::scenes
