#include "app/core/CsvParserRegistry.h"

#include <stdexcept>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "app/core/ImportFile.h"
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

data::EntryList CsvParserRegistry::parse(const std::string& path, CsvType type,
                                         std::vector<std::string>* warnings) const {
    // A read that stopped early gives nothing: half a names table would silently leave the
    // rest of the players untranslated.
    const ImportFile file = readImportFile(path);
    if (file.status == ImportStatus::tooLarge) {
        throwImportTooLarge(path);
    }
    if (file.bytes.empty() || isOnlyByteOrderMark(file.bytes)) {
        throw std::logic_error("CSV is empty.");
    }
    if (type != CsvType::namesTranslation) {
        throw std::logic_error(fmt::format("No parser for CSV of type '{}' from file '{}'", csvTypeText(type),
                                           escapeControlCharacters(path)));
    }
    NameTranslationParser parser(_namesTable);
    ParseResult result = parser.parse(file.bytes);
    if (warnings != nullptr) {
        warnings->insert(warnings->end(), result.warnings.begin(), result.warnings.end());
    }
    return std::move(result.entries);
}

}  // namespace vemra::tallymark::tallymarker::parsers
