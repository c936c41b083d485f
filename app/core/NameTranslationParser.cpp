#include "app/core/NameTranslationParser.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kLineBreaks = "\r\n";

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

// Calls `visit(line)` for every line; a run of CR and LF characters is one break.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t lineBreak = text.find_first_of(kLineBreaks, start);
        if (lineBreak == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, lineBreak - start));
        start = text.find_first_not_of(kLineBreaks, lineBreak);
        if (start == std::string_view::npos) {
            visit(std::string_view());
            return;
        }
    }
}

}  // namespace

NameTranslationParser::NameTranslationParser(NamesTableHolder* namesTable) : _namesTable(namesTable) {}

data::EntryList NameTranslationParser::parse(const std::string& text) {
    std::string_view content = text;
    if (content.starts_with(kUtf8ByteOrderMark)) {
        content.remove_prefix(kUtf8ByteOrderMark.size());
    }
    data::EntryList entries;
    if (content.empty()) {
        return entries;
    }

    std::vector<std::unique_ptr<data::NameTranslationEntry>> tableEntries;
    forEachLine(content, [&](std::string_view line) {
        const NamesRow row = rowOf(line);
        if (row.discordName.empty() || row.inGameName.empty()) {
            return;
        }
        entries.push_back(std::make_unique<data::NameTranslationEntry>(std::string(row.discordName),
                                                                       std::string(row.inGameName)));
        tableEntries.push_back(std::make_unique<data::NameTranslationEntry>(std::string(row.discordName),
                                                                            std::string(row.inGameName)));
    });
    *_namesTable = std::make_unique<NamesTable>(std::move(tableEntries));
    return entries;
}

}  // namespace vemra::tallymark::tallymarker::parsers
