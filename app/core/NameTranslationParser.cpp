#include "app/core/NameTranslationParser.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/core/BotMisreading.h"
#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

struct NamesRow {
    std::string_view discordName;
    std::string_view inGameName;
};

NamesRow rowOf(std::string_view line) {
    const std::size_t firstComma = line.find(',');
    if (firstComma == std::string_view::npos) {
        return {line, line};
    }
    return {line.substr(0, firstComma), line.substr(line.rfind(',') + 1)};
}

// LF ends a line, and so does a CR that no LF follows.
std::size_t lineBreaksIn(std::string_view breaks) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < breaks.size(); ++at) {
        if (breaks[at] == '\n' || at + 1 == breaks.size() || breaks[at + 1] != '\n') {
            ++count;
        }
    }
    return count;
}

// The line of `offset`, counted as forEachLine counts them.
std::size_t lineOf(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < offset; ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && text[at + 1] != '\n')) {
            ++line;
        }
    }
    return line;
}

// Calls `visit(line, number)` for every line; a run of CR and LF characters is one break.
// Lines are counted as the file's editor shows them, so CR LF is one break.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    std::size_t number = 1;
    while (start <= text.size()) {
        const std::size_t lineBreak = text.find_first_of(kLineBreaks, start);
        if (lineBreak == std::string_view::npos) {
            visit(text.substr(start), number);
            return;
        }
        visit(text.substr(start, lineBreak - start), number);
        start = text.find_first_not_of(kLineBreaks, lineBreak);
        number += lineBreaksIn(text.substr(
            lineBreak, start == std::string_view::npos ? std::string_view::npos : start - lineBreak));
        if (start == std::string_view::npos) {
            visit(std::string_view(), number);
            return;
        }
    }
}

}  // namespace

NameTranslationParser::NameTranslationParser(NamesTableHolder* namesTable) : _namesTable(namesTable) {}

ParseResult NameTranslationParser::parse(const std::string& text) {
    std::string_view content = text;
    if (content.starts_with(kUtf16LittleEndianMark) || content.starts_with(kUtf16BigEndianMark)) {
        throw std::logic_error(
            "The names CSV is UTF-16 text (it starts with a UTF-16 byte-order mark); save it as UTF-8 and "
            "import "
            "it again.");
    }
    // Checked before the rows are cut: a file of NUL bytes (a disk image, say) is one huge
    // line that would take long to refuse.
    if (const std::size_t nul = content.find('\0'); nul != std::string_view::npos) {
        throw std::logic_error(fmt::format(
            "The names CSV holds a NUL byte at line {}, so it is not a text file; choose the names CSV "
            "saved as UTF-8 text and import it again.",
            lineOf(content, nul)));
    }
    if (content.starts_with(kUtf8ByteOrderMark)) {
        content.remove_prefix(kUtf8ByteOrderMark.size());
    }
    ParseResult result;
    if (content.empty()) {
        return result;
    }

    std::vector<std::unique_ptr<data::NameTranslationEntry>> tableEntries;
    forEachLine(content, [&](std::string_view line, std::size_t number) {
        const NamesRow row = rowOf(line);
        if (row.discordName.empty() || row.inGameName.empty()) {
            return;
        }
        if (const std::optional<Misreading> misreading = findMisreading(row.discordName)) {
            result.warnings.push_back(misreadingWarning(fmt::format("names row {}", number), "the chat name",
                                                        row.discordName, *misreading));
            return;
        }
        if (line.find(',') == std::string_view::npos) {
            result.warnings.push_back(fmt::format(
                "names row {} ('{}') has no comma, so it maps the name to itself; the file must separate the "
                "chat name and the in-game name by a comma.",
                number, escapeControlCharacters(line)));
        }
        result.entries.push_back(std::make_unique<data::NameTranslationEntry>(std::string(row.discordName),
                                                                              std::string(row.inGameName)));
        tableEntries.push_back(std::make_unique<data::NameTranslationEntry>(std::string(row.discordName),
                                                                            std::string(row.inGameName)));
    });
    *_namesTable = std::make_unique<NamesTable>(std::move(tableEntries));
    return result;
}

}  // namespace vemra::tallymark::tallymarker::parsers
