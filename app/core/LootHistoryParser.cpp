#include "app/core/LootHistoryParser.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/core/NumberConversion.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr const char* kEntryElement = "lootentry";
constexpr const char* kItemNumberElement = "itemnumber";
constexpr const char* kTimestampElement = "timestamp";
constexpr const char* kCostElement = "cost";
constexpr const char* kBossElement = "boss";
constexpr const char* kZoneElement = "zone";
constexpr const char* kItemNameElement = "itemname";
constexpr const char* kPlayerElement = "player";
constexpr std::array<const char*, 7> kFieldElements = {
    kItemNumberElement, kTimestampElement, kCostElement,  kBossElement,
    kZoneElement,       kItemNameElement,  kPlayerElement};

}  // namespace

LootHistoryParser::LootHistoryParser(const NamesTableHolder* namesTable) : _namesTable(namesTable) {}

ParseResult LootHistoryParser::parse(const tinyxml2::XMLNode* firstNode) {
    ParseResult result;
    forEachEntry(firstNode, kEntryElement,
                 [&](const tinyxml2::XMLElement& entry, const EntryPosition& position) {
                     convertEntry(entry, position, result);
                 });
    return result;
}

void LootHistoryParser::convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                                     ParseResult& result) const {
    const auto [itemNumberText, timestampText, costText, boss, zone, itemNameText, playerText] =
        childTexts(entry, kFieldElements);
    const std::uint32_t itemNumber = toUInt32(requireText(itemNumberText, kItemNumberElement, position));
    const std::uint64_t timestamp = timestampText.empty() ? 0 : toUInt64(timestampText);
    const std::int16_t cost = toInt16(requireText(costText, kCostElement, position));
    const std::string_view itemName = requireText(itemNameText, kItemNameElement, position);
    std::string player = translateName(requireText(playerText, kPlayerElement, position), _namesTable);

    requireNoControlCharacter(itemName, kItemNameElement, position);
    requireNoControlCharacter(player, kPlayerElement, position);
    result.entries.push_back(std::make_unique<data::LootEntry>(std::move(player), std::string(itemName),
                                                               itemNumber, std::string(zone),
                                                               std::string(boss), timestamp, cost));
}

}  // namespace vemra::tallymark::tallymarker::parsers
