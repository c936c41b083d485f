// Reads the names CSV (chat name first, in-game name last, one row per line, no header, no
// quoting) and replaces the names table with its rows.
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
    // An empty text changes nothing. A row whose first or last field is empty is skipped: it
    // would map an empty name, or map a name to nothing. A row without a comma maps a name
    // to itself and is warned about: it is how a file separated by semicolons or tabs reads. A
    // row whose chat name the bot would misread (a bracket, a mention) is skipped with a
    // warning.
    // Throws std::logic_error, leaving the table alone, for UTF-16 text and for a NUL byte.
    ParseResult parse(const std::string& text) override;

private:
    NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
