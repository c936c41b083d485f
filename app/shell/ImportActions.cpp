/*
 * Carries each import from its source to the clipboard. Names files go through the CSV parser into
 * the names table. Exports go through the XML parser, then selectForClipboard(), which may ask
 * about entries sent before, then putFirstPart(), which copies the first part and leaves the
 * others for putNextPart(). Entries are recorded as sent only once the clipboard has taken them.
 * Reading failures come back as text, so a single import can report at once while a drop gathers
 * them for one box.
 */
#include "app/shell/ImportActions.h"

#include <algorithm>
#include <cctype>
#include <ctime>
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
#include "app/core/MessageParts.h"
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

// Ignores case, so "NAMES.CSV" counts as well; only the path's side is lowered because kCsv is
// lower case already. The cast keeps std::tolower defined for bytes above 127.
bool endsWithCsv(std::string_view path) {
    constexpr std::string_view kCsv = ".csv";
    // Needed before the subtraction below, which would wrap round for a path shorter than four
    // characters and make substr throw.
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

// Whatever does not end in .csv is left for the XML parser to judge. Both lists keep the order of
// the drop.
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
        // The file is read inside the try too, so a file that cannot be opened and one that cannot
        // be parsed both end as an error text.
        const data::EntryList entries =
            converters.csv->parse(parsers::readImportText(path), parsers::ImportSource::file(path),
                                  parsers::CsvType::namesTranslation, &warnings);
        engine::writeLog("Parsed data:\n%s", data::joinDescriptions(entries).c_str());
    } catch (const std::exception& error) {
        // Returns before the warnings are logged, so a failed file leaves just its error.
        return error.what();
    }
    logWarnings(warnings);
    return std::nullopt;
}

// When error is set, result is still as default-made, so callers must test error first.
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
    // Logged like the others but kept in a list of their own, because the warnings above are
    // counted as skipped entries and these are not.
    logWarnings(read.result.historyWarnings);
    return read;
}

// Adds the file reading in front of convertHistory(), which takes text so that a pasted export can
// share it. Reading and parsing failures reach the caller in the same form.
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
    // The escaped form is for the log and the message only; the file is opened by the path as it
    // was remembered.
    const std::string shownPath = parsers::escapeControlCharacters(path);
    std::vector<std::string> warnings;
    try {
        const data::EntryList entries =
            converters.csv->parse(parsers::readImportText(path), parsers::ImportSource::file(path),
                                  parsers::CsvType::namesTranslation, &warnings);
        // Only the number of warnings is logged; their texts go away with the local list.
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

constexpr const char* kQuestionTitle = "DKP";

// " (last on 14 Dec 2026, 21:03)", or nothing when the memory holds no time.
std::string lastSentNote(const data::SentClassification& classified) {
    return classified.lastSent ? fmt::format(" (last on {})", data::localSentTimeText(*classified.lastSent))
                               : std::string();
}

engine::Question everyEntrySentQuestion(const data::SentClassification& classified) {
    const std::size_t count = classified.entryCount();
    const std::string text =
        count == 1
            ? fmt::format("The entry was put on the clipboard before{}. Put it on the clipboard again?",
                          lastSentNote(classified))
            : fmt::format(
                  "All {} entries were put on the clipboard before{}. Put them all on the "
                  "clipboard again?",
                  count, lastSentNote(classified));
    return {text, kQuestionTitle, "No", "Yes"};
}

// With 3 of 10 entries sent and 7 new, this asks whether to put only the 7 new ones on the
// clipboard, and offers "Only new" and "All 10".
engine::Question someEntriesSentQuestion(const data::SentClassification& classified) {
    const std::size_t fresh = classified.newCount();
    const std::string text = fmt::format(
        "{} of the {} entries {} put on the clipboard before{}. Put only the {} new {} on the clipboard?",
        classified.sentBeforeCount, classified.entryCount(), classified.sentBeforeCount == 1 ? "was" : "were",
        lastSentNote(classified), fresh, fresh == 1 ? "one" : "ones");
    return {text, kQuestionTitle, "Only new", fmt::format("All {}", classified.entryCount())};
}

// After the confirmation sentence: which part is on the clipboard, when there are more.
std::string partLine(std::size_t partCount) {
    return partCount > 1 ? "\n" + partOnClipboardText(1, partCount) : std::string();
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

// Loot and DKP files take the same path through the same parser; the button chooses just the log
// line and the confirmation sentence.
void ImportActions::importLoot() { importHistory(kSelectedFileLog, kLootConfirmation); }

void ImportActions::importDkp() { importHistory(kDkpSelectedLog, kDkpConfirmation); }

// Names files are read before the exports wherever they stood in the drop, so the exports are
// converted with the new table. Dropping loot.xml and names.csv together therefore brings no
// warning about missing names, provided names.csv can be read. The entries of all the exports then
// go through one selection and one clipboard write.
void ImportActions::importDroppedFiles(const std::vector<std::string>& paths) {
    const SortedDrop drop = sortDrop(paths);
    DropSummary summary;
    summary.dropped = paths.size();
    readDroppedNames(drop.names, summary);
    if (!drop.exports.empty()) {
        warnWhenNamesAreMissing();
    }
    if (const std::optional<data::EntryList> entries = readDroppedExports(drop.exports, summary)) {
        if (std::optional<data::SelectedEntries> selected = selectForClipboard(*entries)) {
            summary.commandsOffered = true;
            // Counted before the move on the next line empties selected, and over all the parts,
            // not just the first.
            summary.commands = selected->keys.size();
            FirstPart first = putFirstPart(std::move(*selected));
            summary.clipboardTookCommands = first.tookIt;
            summary.partCount = first.partCount;
            std::move(first.warnings.begin(), first.warnings.end(), std::back_inserter(summary.warnings));
        }
    }
    // A drop of names files that were all read ends without a box, and so does one whose question
    // was turned down, unless some file failed.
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
    // An empty text stands for a successful read. A failure shows no box at start; its text waits
    // here until warnWhenNamesAreMissing() adds it to its own.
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
    // Reached only after a successful read, so a file that fails does not replace the remembered
    // one.
    rememberNamesFile(path);
}

// The warning comes before the file dialog, so the user can still cancel there and import the
// names first.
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

// The common end of an export from a chosen file and a pasted one. The refusal text is the
// caller's, because after a paste the clipboard still holds the export itself.
void ImportActions::deliverHistory(const parsers::ParseResult& result, const char* confirmation,
                                   const char* clipboardRefused) {
    std::optional<data::SelectedEntries> selected = selectForClipboard(result.entries);
    // The question was turned down or cancelled, which is in the log already, so no box follows.
    if (!selected) {
        return;
    }
    const FirstPart first = putFirstPart(std::move(*selected));
    if (!first.tookIt) {
        reportError(clipboardRefused);
        return;
    }
    std::vector<std::string> warnings = result.warnings;
    // The joined list is for showing; the skipped count below uses the parser's own list. With 2
    // skipped entries and 1 overlong line the box counts 2 and lists 3.
    warnings.insert(warnings.end(), first.warnings.begin(), first.warnings.end());
    // A warning about the history as a whole skipped no entry, so it is shown, not counted;
    // nor does a line longer than a part, which still goes on the clipboard.
    std::string text = confirmation + partLine(first.partCount) + skippedEntriesLine(result.warnings.size()) +
                       confirmationWarningLines(warnings);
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
            // Moves the error text away, so the logging above has to come first.
            summary.failed.push_back({path, std::move(*error)});
        } else {
            ++summary.imported;
            rememberNamesFile(path);
        }
    }
}

// Returns nothing when no export was dropped or none could be read. A list that is present but
// empty means an export was read and held no entries, and the caller still goes on to the
// selection with it.
std::optional<data::EntryList> ImportActions::readDroppedExports(const std::vector<std::string>& paths,
                                                                 DropSummary& summary) {
    std::optional<data::EntryList> entries;
    for (const std::string& path : paths) {
        HistoryRead read = readHistory(_converters, path, kSelectedFileLog);
        if (read.error) {
            logFailure(*read.error);
            summary.failed.push_back({path, std::move(*read.error)});
            // One unreadable file does not stop the others; its entry in failed is what the box
            // shows.
            continue;
        }
        ++summary.imported;
        // One warning stands for one skipped entry. Warnings about a history as a whole are not
        // carried into the summary; convertHistory() has logged them.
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

// Classifies the entries by their keys against the memory of earlier sends and asks the user only
// if some were sent before. Returns nothing when the import is to stop there. Nothing is recorded
// yet, since the clipboard may still refuse the commands.
std::optional<data::SelectedEntries> ImportActions::selectForClipboard(const data::EntryList& entries) {
    const std::vector<data::SentKey> keys = data::sentKeysOf(entries);
    data::SentClassification classified;
    if (_services.sentEntries != nullptr) {
        classified = _services.sentEntries->classify(keys);
        // The memory is read on first use, so trouble with its file can first show up in
        // classify(); it is logged and the import goes on.
        logMemoryProblems();
    }
    bool onlyNew = false;
    if (classified.sentBeforeCount > 0) {
        const std::optional<bool> answer = askAboutEntriesSentBefore(classified);
        if (!answer) {
            return std::nullopt;
        }
        onlyNew = *answer;
    }
    return data::selectEntries(entries, keys, classified, onlyNew);
}

// Returns true to send only the new entries, false to send all of them, and nothing to stop. The
// first answer means "No" when every entry was sent before but "Only new" when just some were, so
// it cannot be read without knowing which question was asked. The second answer sends everything
// in both cases.
std::optional<bool> ImportActions::askAboutEntriesSentBefore(const data::SentClassification& classified) {
    const bool everyEntry = classified.newCount() == 0;
    const engine::Question question =
        everyEntry ? everyEntrySentQuestion(classified) : someEntriesSentQuestion(classified);
    engine::writeLog("Asked: %s", question.text.c_str());
    // Without a way to ask, nobody answered: as after a cancel, nothing goes.
    const engine::QuestionAnswer answer =
        _services.askQuestion ? _services.askQuestion(question) : engine::QuestionAnswer::cancelled;
    if (answer == engine::QuestionAnswer::cancelled ||
        (everyEntry && answer == engine::QuestionAnswer::first)) {
        engine::writeLog(
            "%s; the import is cancelled and the clipboard keeps what it held.",
            answer == engine::QuestionAnswer::cancelled ? "The question was cancelled" : "Answered \"No\"");
        return std::nullopt;
    }
    // With 3 of 10 entries sent before, the first answer gives true and 7 go; the second gives
    // false and all 10 go.
    const bool onlyNew = !everyEntry && answer == engine::QuestionAnswer::first;
    engine::writeLog(
        "Answered \"%s\".",
        (answer == engine::QuestionAnswer::first ? question.firstAnswer : question.secondAnswer).c_str());
    return onlyNew;
}

// Takes the selection by value because, with several parts, it is moved into remainingParts and
// has to outlive this import.
ImportActions::FirstPart ImportActions::putFirstPart(data::SelectedEntries selected) {
    data::MessageParts split = data::splitIntoParts(selected.commands, partSize());
    logWarnings(split.warnings);
    FirstPart first;
    first.partCount = split.parts.size();
    // Relies on splitIntoParts() returning at least one part. The reference points into split, so
    // its last use must come before split is moved away below.
    const data::MessagePart& part = split.parts.front();
    // Commands in one part go whole, exactly as they were before there were parts.
    first.tookIt = putOnClipboard(
        first.partCount == 1 ? selected.commands : std::string(data::partText(selected.commands, part)));
    // A refusal leaves before anything is recorded or replaced, so parts still waiting from an
    // earlier import can still be sent.
    if (!first.tookIt) {
        return first;
    }
    // Records the entries of this part alone. Those of later parts are recorded as putNextPart()
    // sends them, so if the user stops after part 1 the others still count as new.
    recordSent(data::keysOfPart(selected, part));
    // Copied, not moved, because split is handed on whole when parts remain.
    first.warnings = split.warnings;
    if (_services.remainingParts != nullptr) {
        if (first.partCount > 1) {
            engine::writeLog("%s", partOnClipboardText(1, first.partCount).c_str());
            _services.remainingParts->startAfterFirst(std::move(selected), std::move(split));
        } else {
            // An import that fits in one part ends any older sequence, so the screen stops
            // offering parts of a previous export.
            _services.remainingParts->clear();
        }
    }
    return first;
}

void ImportActions::putNextPart() {
    RemainingParts* remaining = _services.remainingParts;
    if (remaining == nullptr || !remaining->any()) {
        return;
    }
    // Number and count are taken before advance() moves on, because the texts below speak of the
    // part being sent now.
    const std::size_t number = remaining->nextNumber();
    const std::size_t count = remaining->count();
    // A refused part is neither recorded nor passed over, so it stays the next one and the user
    // can try again.
    if (!putOnClipboard(std::string(remaining->nextText()))) {
        reportError(
            fmt::format("Part {} of {} could not be put on the clipboard; it still holds what it held "
                        "before.",
                        number, count));
        return;
    }
    // Must run before advance(), while nextKeys() still means the part just copied.
    recordSent(remaining->nextKeys());
    remaining->advance();
    const std::string text = partOnClipboardText(number, count);
    engine::writeLog("%s", text.c_str());
    _services.showMessageBox(text, "DKP");
}

void ImportActions::recordSent(std::span<const data::SentKey> keys) {
    if (_services.sentEntries == nullptr) {
        return;
    }
    // One time is taken for the whole part, from the system clock when the services bring none.
    const data::SentTime now =
        _services.now ? _services.now() : static_cast<data::SentTime>(std::time(nullptr));
    _services.sentEntries->recordSent(keys, now);
    logMemoryProblems();
}

// Hands the memory's pending problems to the log. The pointer is used without a test, so callers
// must have checked that sentEntries is not null.
void ImportActions::logMemoryProblems() {
    for (const std::string& problem : _services.sentEntries->takeProblems()) {
        engine::writeLog("%s", problem.c_str());
    }
}

// Asked once for each split, so a changed setting holds from the next import without a restart.
std::size_t ImportActions::partSize() const {
    return _services.partSize ? _services.partSize() : data::kDefaultPartSize;
}

// The clipboard object lives just for this one write. Unlike askQuestion, partSize and now,
// openClipboard has no fallback and must be set in the services.
bool ImportActions::putOnClipboard(std::string commands) {
    const std::unique_ptr<platform::IClipboard> clipboard = _services.openClipboard();
    return clipboard->setText(std::move(commands));
}

void ImportActions::rememberNamesFile(const std::string& path) {
    if (_services.rememberedNames == nullptr) {
        return;
    }
    // Cleared even if the path cannot be kept: names have just been read, so the failure at start
    // no longer explains a missing table.
    _services.rememberedNames->notReadAtStart.clear();
    if (!_services.rememberedNames->file.remember(path)) {
        engine::writeLog(
            "The names file '%s' will not be read again at the next start: its path cannot be kept in '%s'.",
            parsers::escapeControlCharacters(path).c_str(),
            _services.rememberedNames->file.storePath().c_str());
    }
}

void ImportActions::warnWhenNamesAreMissing() {
    // namesTable points to the table's own pointer: the outer one must be valid, while a null
    // inner one means that no names have been read. The import goes on after the warning.
    if (*_converters.namesTable != nullptr) {
        return;
    }
    std::string text = kNamesMissingWarning;
    if (_services.rememberedNames != nullptr && !_services.rememberedNames->notReadAtStart.empty()) {
        text += "\n" + _services.rememberedNames->notReadAtStart;
    }
    _services.showMessageBox(text, "Warning!");
}

// An empty result means either that the user cancelled or that the dialog failed. Both have been
// dealt with here, so callers simply stop.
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

// For imports that report at once. A drop calls logFailure() itself and leaves the telling to its
// one box.
void ImportActions::reportError(const std::string& text) {
    logFailure(text);
    _services.showMessageBox(text, kErrorTitle);
}

void ImportActions::importPastedExport() {
    // The clipboard object is a temporary that ends with this statement, so it is gone before
    // deliverHistory() opens another to write.
    const std::optional<std::string> text = _services.openClipboard()->getText();
    if (!text) {
        reportError(noTextOnClipboardMessage());
        return;
    }
    // Tested before the names warning and the parser, so copied text that is no export gets a
    // message of its own and nothing else.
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
    // No button said whether this is loot or DKP, so the confirmation follows the kind the parser
    // found.
    deliverHistory(read.result, confirmationFor(read.result),
                   "The commands could not be put on the clipboard; it still holds the pasted export.");
}

void ImportActions::reportDrop(const DropSummary& summary) {
    // Built once, so that the log and the box say the same.
    const std::string text = summary.text();
    engine::writeLog("Dropped files: %s", text.c_str());
    _services.showMessageBox(text, summary.title());
}

}  // namespace vemra::tallymark::scenes
