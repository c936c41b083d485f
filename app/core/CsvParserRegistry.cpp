/*
 * Guards the one CSV parser there is: parse() turns away empty text, then an unknown type, and
 * hands the rest to a NameTranslationParser built for that call. The names table pointer from the
 * constructor is the state that calls share, and it is passed to that parser.
 */
#include "app/core/CsvParserRegistry.h"

#include <stdexcept>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "app/core/NameTranslationParser.h"

namespace vemra::tallymark::tallymarker::parsers {

std::string_view csvTypeText(CsvType type) {
    return type == CsvType::namesTranslation ? "namesTranslation" : "unknown";
}

namespace {

// A byte-order mark alone is a file an editor saved empty.
bool isOnlyByteOrderMark(std::string_view bytes) {
    return bytes == kUtf8ByteOrderMark || bytes == "\xFF\xFE" || bytes == "\xFE\xFF";
}

}  // namespace

CsvParserRegistry::CsvParserRegistry(NamesTableHolder* namesTable) : _namesTable(namesTable) {}

data::EntryList CsvParserRegistry::parse(const std::string& text, const ImportSource& source, CsvType type,
                                         std::vector<std::string>* warnings) const {
    // Tested before the type, so empty text of an unknown type is reported as empty.
    if (text.empty() || isOnlyByteOrderMark(text)) {
        throw std::logic_error("CSV is empty.");
    }
    if (type != CsvType::namesTranslation) {
        throw std::logic_error(
            source.isFile()
                ? fmt::format("No parser for CSV of type '{}' from file '{}'", csvTypeText(type),
                              escapeControlCharacters(source.name()))
                : fmt::format("No parser for CSV of type '{}' from {}", csvTypeText(type), source.phrase()));
    }
    NameTranslationParser parser(_namesTable);
    ParseResult result = parser.parse(text);
    if (warnings != nullptr) {
        warnings->insert(warnings->end(), result.warnings.begin(), result.warnings.end());
    }
    // Entries are unique_ptr and cannot be copied, and a return does not move a member of a local
    // by itself.
    return std::move(result.entries);
}

}  // namespace vemra::tallymark::tallymarker::parsers
