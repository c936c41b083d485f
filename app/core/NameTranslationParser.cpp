#include "app/core/NameTranslationParser.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/core/BotMisreading.h"
#include "app/core/ControlCharacters.h"
#include "app/core/CsvRecords.h"
#include "app/core/CsvText.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kLineBreaks = "\r\n";

std::string_view separatorName(char separator) {
    switch (separator) {
        case ',':
            return "comma";
        case ';':
            return "semicolon";
        default:
            return "tab";
    }
}

// The warnings about single rows, and the first row of every in-game name, which is the one
// that translates it. The first rows are kept as views of the table's own entries, which
// never move, so a large table costs no second copy of its names.
class RowChecks {
public:
    RowChecks(char separator, std::vector<std::string>& warnings)
        : _separator(separator), _warnings(warnings) {}

    // `row` is the table's entry made from `record`.
    void check(const CsvRecord& record, const data::NameTranslationEntry& row) {
        const std::string& discordName = row.discordName();
        const std::string& inGameName = row.inGameName();
        if (record.fields.size() == 1) {
            _warnings.push_back(
                fmt::format("names row {} ('{}') has no {}, so it maps the name to itself; the other rows "
                            "separate the chat name and the in-game name by a {}.",
                            record.line, escapeControlCharacters(inGameName), separatorName(_separator),
                            separatorName(_separator)));
        }
        if (record.hasUnclosedQuote) {
            _warnings.push_back(
                fmt::format("names row {} opens a double quote that nothing closes, so the quote is read as "
                            "part of a name.",
                            record.line));
        }
        const auto [first, isFirst] = _firstRows.try_emplace(inGameName, FirstRow{record.line, &discordName});
        if (!isFirst && *first->second.discordName != discordName) {
            _warnings.push_back(
                fmt::format("names rows {} and {} give the in-game name '{}' two chat names, '{}' and '{}'; "
                            "row {} is the one used.",
                            first->second.line, record.line, escapeControlCharacters(inGameName),
                            escapeControlCharacters(*first->second.discordName),
                            escapeControlCharacters(discordName), first->second.line));
        }
    }

private:
    struct FirstRow {
        std::size_t line;
        const std::string* discordName;
    };

    char _separator;
    std::vector<std::string>& _warnings;
    std::unordered_map<std::string_view, FirstRow> _firstRows;
};

// A separator is found in the text, not assumed: a spreadsheet saves a semicolon file in
// locales whose decimal mark is a comma, and a tab file as "text".
char separatorOf(std::string_view content) {
    if (content.find_first_not_of(kLineBreaks) == std::string_view::npos) {
        throw std::logic_error(
            "The names CSV holds only blank lines, so it has no names; the names table in use stays as it "
            "was.");
    }
    const char separator = findCsvSeparator(content);
    if (separator == 0) {
        throw std::logic_error(
            "No row of the names CSV has a comma, a semicolon or a tab between a chat name and an in-game "
            "name, so it has no names; the names table in use stays as it was.");
    }
    return separator;
}

// The line of `offset`, counted as an editor shows them: CR LF is one break.
std::size_t lineOf(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < offset; ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && text[at + 1] != '\n')) {
            ++line;
        }
    }
    return line;
}

}  // namespace

NameTranslationParser::NameTranslationParser(NamesTableHolder* namesTable) : _namesTable(namesTable) {}

ParseResult NameTranslationParser::parse(const std::string& text) {
    ParseResult result;
    if (text.empty()) {
        return result;
    }
    const CsvText decoded = decodeCsvText(text);
    // Checked before the rows are cut: a file of NUL bytes (a disk image, say) is one huge
    // line that would take long to refuse.
    if (const std::size_t nul = decoded.utf8.find('\0'); nul != std::string::npos) {
        throw std::logic_error(fmt::format(
            "The names CSV holds a NUL byte at line {}, so it is not a text file; choose the names CSV "
            "saved as UTF-8 text and import it again.",
            lineOf(decoded.utf8, nul)));
    }
    const char separator = separatorOf(decoded.utf8);
    if (decoded.encoding == CsvEncoding::windows1252) {
        result.warnings.emplace_back(
            "The names CSV is not UTF-8 text, so it was read as Windows-1252, the code page of a "
            "spreadsheet's CSV on Windows; if a name looks wrong, save the file as UTF-8 and import it "
            "again.");
    }

    std::vector<std::unique_ptr<data::NameTranslationEntry>> tableEntries;
    RowChecks checks(separator, result.warnings);
    CsvRecordReader reader(decoded.utf8, separator);
    CsvRecord record;
    while (reader.next(record)) {
        const std::string& discordName = record.fields.front();
        const std::string& inGameName = record.fields.back();
        if (discordName.empty() || inGameName.empty()) {
            continue;
        }
        if (const std::optional<Misreading> misreading = findMisreading(discordName)) {
            result.warnings.push_back(misreadingWarning(fmt::format("names row {}", record.line),
                                                        "the chat name", discordName, *misreading));
            continue;
        }
        result.entries.push_back(std::make_unique<data::NameTranslationEntry>(discordName, inGameName));
        tableEntries.push_back(std::make_unique<data::NameTranslationEntry>(discordName, inGameName));
        checks.check(record, *tableEntries.back());
    }
    if (tableEntries.empty()) {
        throw std::logic_error(
            "No row of the names CSV maps a chat name to an in-game name (every row leaves one of them "
            "empty), so it has no names; the names table in use stays as it was.");
    }
    *_namesTable = std::make_unique<NamesTable>(std::move(tableEntries));
    return result;
}

}  // namespace vemra::tallymark::tallymarker::parsers
