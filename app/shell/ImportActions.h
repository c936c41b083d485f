// The export screen's three imports and the import of files dropped on the window: ask for a
// file, convert it with the conversion core, log what was read and, for the histories, put
// the bot commands on the clipboard and say so. The platform services come in from outside,
// so the actions run with fakes, without a window.
//
// Every history import asks first about entries an earlier import put on the clipboard, and
// a cancel leaves everything as it was; commands longer than a part go on the clipboard one
// part at a time, each remembered as sent when it goes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/CsvParserRegistry.h"
#include "app/core/NamesTable.h"
#include "app/core/SentEntriesStore.h"
#include "app/core/SentSelection.h"
#include "app/core/XmlParserRegistry.h"
#include "app/platform/IClipboard.h"
#include "app/platform/IFileChooser.h"
#include "app/shell/DropSummary.h"
#include "app/shell/RemainingParts.h"
#include "app/shell/RememberedNamesFile.h"
#include "engine/platform/MessageBox.h"

namespace vemra::tallymark::scenes {

// The names file remembered for the next start, and what this start made of it.
struct RememberedNames {
    explicit RememberedNames(const std::string& directory) : file(directory) {}

    RememberedNamesFile file;
    // Why the remembered table could not be read at start; told with the warning about
    // missing names until a names import succeeds.
    std::string notReadAtStart;
};

struct ImportServices {
    platform::IFileChooser* fileChooser = nullptr;
    // A clipboard for one XML import, dropped right after use.
    std::function<std::unique_ptr<platform::IClipboard>()> openClipboard;
    std::function<void(const std::string& text, const std::string& title)> showMessageBox;
    // Where a names import is remembered; none in a run that keeps nothing for the next.
    RememberedNames* rememberedNames = nullptr;
    // A question with two answers, the safe one first; Escape or closing the box cancels.
    std::function<engine::QuestionAnswer(const engine::Question& question)> askQuestion;
    // The memory of the entries put on the clipboard; none in a run that remembers nothing,
    // where every entry counts as new.
    tallymarker::data::SentEntriesStore* sentEntries = nullptr;
    // The largest part the clipboard gets at once, read for every import so a changed
    // setting counts without a restart; the default part size when not given.
    std::function<std::size_t()> partSize;
    // The time entries are remembered as sent at; the computer's clock when not given.
    std::function<tallymarker::data::SentTime()> now;
    // The parts an import leaves for the "Next part" item; none where only part 1 can go.
    RemainingParts* remainingParts = nullptr;
};

// The registries and the names table the actions convert with; all must outlive the actions.
struct ImportConverters {
    const tallymarker::parsers::NamesTableHolder* namesTable = nullptr;
    const tallymarker::parsers::CsvParserRegistry* csv = nullptr;
    const tallymarker::parsers::XmlParserRegistry* xml = nullptr;
};

class ImportActions {
public:
    ImportActions(ImportServices services, ImportConverters converters);

    // The three buttons. Every failure ends in a box titled "Error" with its text and in the
    // log, and leaves the clipboard and the names table as they were; a cancelled dialog
    // only leaves a log line. A names import that was read with warnings shows the first of
    // them in a box titled "Warning!".
    void importNames();
    void importLoot();
    void importDkp();

    // Files dropped together are one import. A name ending in ".csv" in any letter case is a
    // names file, any other file an export. The names files are read first, wherever they lie
    // in the drop; then every export's commands, in drop order, go on the clipboard at once.
    // A file that fails leaves the others to be read. One box tells what came of it all,
    // except after names files alone that all succeed, which show nothing, as the names
    // button does. When no export is read the clipboard keeps what it held.
    void importDroppedFiles(const std::vector<std::string>& paths);

    // At start: reads the names file the last successful names import remembered, with the
    // same parser and one log line. Shows nothing; when the file is gone or fails, the
    // warning about missing names says why.
    void importRememberedNames();

    // Ctrl+V: the export the user copied in the game, read from the clipboard and imported as
    // a chosen file is; its commands then replace it on the clipboard. A clipboard without
    // text, or with text that is not an export, is told in a box titled "Error" with what to
    // copy, and left as it was.
    void importPastedExport();

    // The "Next part" item: the next of the parts the last import left goes on the clipboard,
    // is remembered as sent and confirmed in a box. Nothing when none is left.
    void putNextPart();

private:
    // What went on the clipboard of an import's selected commands.
    struct FirstPart {
        bool tookIt = false;
        std::size_t partCount = 1;
        // One for every command line longer than a part.
        std::vector<std::string> warnings;
    };

    // All entries, or only those not sent before, as the user answers; nothing when the
    // user cancels. The first import of a history asks nothing.
    std::optional<tallymarker::data::SelectedEntries> selectForClipboard(
        const tallymarker::data::EntryList& entries);
    // Nothing when the import is cancelled, else whether only the new entries go.
    std::optional<bool> askAboutEntriesSentBefore(const tallymarker::data::SentClassification& classified);
    // Cuts the commands into parts, puts part 1 on the clipboard, remembers its entries as
    // sent and keeps the others for putNextPart().
    FirstPart putFirstPart(tallymarker::data::SelectedEntries selected);
    void recordSent(std::span<const tallymarker::data::SentKey> keys);
    void logMemoryProblems();
    std::size_t partSize() const;
    // The clipboard's text, known to start like XML, read as an export named "the clipboard".
    void importPastedXml(const std::string& xml);
    // Puts the commands on the clipboard and confirms with `confirmation`, the skipped entries
    // and the warnings; `clipboardRefused` is the error when the clipboard does not take them.
    void deliverHistory(const tallymarker::parsers::ParseResult& result, const char* confirmation,
                        const char* clipboardRefused);
    void importNamesFrom(const std::string& path);
    void importHistory(const char* selectedLog, const char* confirmation);
    // `selectedLog` is a format for the path.
    void importHistoryFrom(const std::string& path, const char* selectedLog, const char* confirmation);
    void readDroppedNames(const std::vector<std::string>& paths, DropSummary& summary);
    // The records of every export that could be read, in drop order; nothing when none could.
    std::optional<tallymarker::data::EntryList> readDroppedExports(const std::vector<std::string>& paths,
                                                                   DropSummary& summary);
    // False, with the reason logged, when the clipboard would not take the text.
    bool putOnClipboard(std::string commands);
    // After a successful names import, so that a failed one leaves the remembered file as
    // it was.
    void rememberNamesFile(const std::string& path);
    void warnWhenNamesAreMissing();
    // The chosen path, or the empty text after a cancel or a dialog failure (both logged,
    // the failure also shown).
    std::string askForFile();
    void reportError(const std::string& text);
    void reportDrop(const DropSummary& summary);

    ImportServices _services;
    ImportConverters _converters;
};

}  // namespace vemra::tallymark::scenes
