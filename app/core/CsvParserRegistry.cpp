#include "app/core/CsvParserRegistry.h"

#include <stdexcept>

#include <fmt/format.h>

#include "app/core/NameTranslationParser.h"
#include "engine/platform/FileUtils.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

// A read that stopped early gives nothing: half a names table would silently leave the
// rest of the players untranslated.
std::string readWholeText(const std::string& path) {
    engine::FileUtils* files = engine::FileUtils::instance();
    if (files == nullptr) {
        return {};
    }
    std::string text;
    engine::ResizableBufferAdapter<std::string> sink(text);
    if (files->readContents(path, sink) != engine::ReadStatus::success) {
        return {};
    }
    return text;
}

}  // namespace

std::string_view csvTypeText(CsvType type) {
    return type == CsvType::namesTranslation ? "namesTranslation" : "unknown";
}

CsvParserRegistry::CsvParserRegistry(NamesTableHolder* namesTable) : _namesTable(namesTable) {}

data::EntryList CsvParserRegistry::parse(const std::string& path, CsvType type) const {
    const std::string text = readWholeText(path);
    if (text.empty() || text == kUtf8ByteOrderMark) {
        throw std::logic_error("CSV is empty.");
    }
    if (type != CsvType::namesTranslation) {
        throw std::logic_error(
            fmt::format("No parser for CSV of type '{}' from file '{}'", csvTypeText(type), path));
    }
    NameTranslationParser parser(_namesTable);
    return parser.parse(text);
}

}  // namespace vemra::tallymark::tallymarker::parsers
