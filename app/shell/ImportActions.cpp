#include "app/shell/ImportActions.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/core/EntryTexts.h"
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

bool endsWithCsv(std::string_view path) {
    constexpr std::string_view kCsv = ".csv";
    if (path.size() < kCsv.size()) {
        return false;
    }
    const std::string_view ending = path.substr(path.size() - kCsv.size());
    return std::equal(ending.begin(), ending.end(), kCsv.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A dropped history says by its records which button it stands for; an empty one reads as
// points.
bool isLootHistory(const data::EntryList& entries) {
    return !entries.empty() && dynamic_cast<const data::LootEntry*>(entries.front().get()) != nullptr;
}

std::string confirmationText(const char* confirmation, std::size_t skipped) {
    if (skipped == 0) {
        return confirmation;
    }
    if (skipped == 1) {
        return fmt::format("{}\n1 entry was skipped; the log lists it.", confirmation);
    }
    return fmt::format("{}\n{} entries were skipped; the log lists them.", confirmation, skipped);
}

// The warnings of a names import that was read, or empty when there were none: the names
// import stays silent when everything was read.
std::string namesWarningsText(const std::vector<std::string>& warnings) {
    constexpr std::size_t kShown = 5;
    if (warnings.empty()) {
        return {};
    }
    std::string text = warnings.size() == 1
                           ? std::string("The names table is imported, with a warning:")
                           : fmt::format("The names table is imported, with {} warnings:", warnings.size());
    for (std::size_t at = 0; at < std::min(kShown, warnings.size()); ++at) {
        text += "\n" + warnings[at];
    }
    if (warnings.size() > kShown) {
        text += fmt::format("\nand {} more; the log lists them all.", warnings.size() - kShown);
    }
    return text;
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
    for (const std::string& path : paths) {
        if (endsWithCsv(path)) {
            importNamesFrom(path);
        } else {
            warnWhenNamesAreMissing();
            importHistoryFrom(path, kSelectedFileLog, nullptr);
        }
    }
}

void ImportActions::importNamesFrom(const std::string& path) {
    engine::writeLog(kSelectedFileLog, path.c_str());
    std::vector<std::string> warnings;
    try {
        const data::EntryList entries =
            _converters.csv->parse(path, parsers::CsvType::namesTranslation, &warnings);
        engine::writeLog("Parsed data:\n%s", data::joinDescriptions(entries).c_str());
    } catch (const std::exception& error) {
        reportError(error.what());
        return;
    }
    for (const std::string& warning : warnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
    if (const std::string text = namesWarningsText(warnings); !text.empty()) {
        _services.showMessageBox(text, "Warning!");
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
    engine::writeLog(selectedLog, path.c_str());
    parsers::ParseResult result;
    try {
        result = _converters.xml->parse(path);
    } catch (const std::exception& error) {
        reportError(error.what());
        return;
    }
    engine::writeLog("Parsed data:\n%s", data::joinDescriptions(result.entries).c_str());
    for (const std::string& warning : result.warnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
    for (const std::string& warning : result.historyWarnings) {
        engine::writeLog("Warning: %s", warning.c_str());
    }
    const std::unique_ptr<platform::IClipboard> clipboard = _services.openClipboard();
    if (!clipboard->setText(data::joinCommands(result.entries))) {
        reportError("The commands could not be put on the clipboard; it still holds what it held before.");
        return;
    }
    if (confirmation == nullptr) {
        confirmation = isLootHistory(result.entries) ? kLootConfirmation : kDkpConfirmation;
    }
    // A warning about the history as a whole skipped no entry, so it is shown, not counted.
    std::string text = confirmationText(confirmation, result.warnings.size());
    for (const std::string& warning : result.historyWarnings) {
        text += "\n" + warning;
    }
    _services.showMessageBox(text, "DKP");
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
    engine::writeLog("Import failed: %s", text.c_str());
    _services.showMessageBox(text, kErrorTitle);
}

}  // namespace vemra::tallymark::scenes
