/*
 * Builds small inputs for the conversion tests and reads files as raw bytes. The entry functions
 * each yield one XML element, which callers join and pass to dkpHistory or lootHistory for the
 * enclosing element.
 */
#include "app/testing/CoreTestSupport.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::testing {

std::string historyEntry(std::string_view playerString, std::string_view dkp, std::string_view reason) {
    // The values go in without XML escaping, so a plain ampersand has to arrive already escaped if
    // the result is to be well formed.
    return "<historyentry><playerstring>" + std::string(playerString) + "</playerstring><dkp>" +
           std::string(dkp) + "</dkp><reason>" + std::string(reason) + "</reason></historyentry>";
}

std::string lootEntry(std::string_view player, std::string_view itemName, std::string_view itemNumber,
                      std::string_view cost, std::string_view timestamp) {
    return "<lootentry><player>" + std::string(player) + "</player><itemname>" + std::string(itemName) +
           "</itemname><itemnumber>" + std::string(itemNumber) +
           "</itemnumber><zone>Molten Core</zone>"
           "<boss>Ragnaros</boss><timestamp>" +
           std::string(timestamp) + "</timestamp><cost>" + std::string(cost) + "</cost></lootentry>";
}

std::string dkpHistory(const std::string& children) { return "<dkphistory>" + children + "</dkphistory>"; }

std::string lootHistory(const std::string& children) { return "<loothistory>" + children + "</loothistory>"; }

parsers::NamesTableHolder namesTableOf(std::initializer_list<std::pair<const char*, const char*>> rows) {
    std::vector<std::unique_ptr<data::NameTranslationEntry>> entries;
    for (const auto& [discordName, inGameName] : rows) {
        // An initializer list only lets its elements be copied, which a unique_ptr forbids, so the
        // entries are built here one by one.
        entries.push_back(std::make_unique<data::NameTranslationEntry>(discordName, inGameName));
    }
    return std::make_unique<parsers::NamesTable>(std::move(entries));
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators keep whitespace, and binary mode keeps line endings. A file that
    // cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path sourcePath(std::string_view relative) {
    // An absolute argument would replace the source folder instead of being appended to it.
    return std::filesystem::path(POINTBRIDGE_SOURCE_DIR) / relative;
}

}  // namespace vemra::tallymark::tallymarker::testing
