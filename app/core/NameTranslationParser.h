// Reads the names CSV (chat name first, in-game name last, one row per line, no header) and
// replaces the names table with its rows.
#pragma once

#include <string_view>

#include "app/core/ICsvParser.h"
#include "app/core/NamesTable.h"

namespace vemra::tallymark::tallymarker::parsers {

// The byte-order mark some editors put before UTF-8 text; one leading mark is no content.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

class NameTranslationParser final : public ICsvParser {
public:
    explicit NameTranslationParser(NamesTableHolder* namesTable);

    // Returns one record per row for the log and installs an equal, separately owned table.
    // An empty text changes nothing. The text is decoded and cut as CsvText and CsvRecords
    // say, with the separator the file itself uses. A row whose first or last field is empty
    // is skipped: it would map an empty name, or map a name to nothing. A row without the
    // separator maps a name to itself; it is warned about, and so is a quote nothing closes, a
    // second row that gives an in-game name another chat name (the first row's stays) and a
    // file read as Windows-1252.
    // Throws std::logic_error, leaving the table alone, for bytes that are no text (see
    // decodeCsvText), for a NUL byte in the decoded text, and for a text that gives no table:
    // only blank lines, no row with a separator, or no row with both names. A row whose chat
    // name the bot would misread (a bracket, a mention) is skipped with a warning.
    ParseResult parse(const std::string& text) override;

private:
    NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
