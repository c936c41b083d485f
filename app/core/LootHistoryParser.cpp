/*
 * Turns each entry of a loot history into at most one addLoot call on the sink. convert walks the
 * entries and announces each with startEntry; convertEntry then reads the fields, turns the
 * numeric ones into numbers, replaces the player by the chat name from the names table and checks
 * both texts. An entry with a text the bot would misread ends as a warning instead. finish judges
 * the translator's counts over the whole run, so it belongs after the last convert.
 */
#include "app/core/LootHistoryParser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/core/BotMisreading.h"
#include "app/core/NumberConversion.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr const char* kItemNumberElement = "itemnumber";
constexpr const char* kTimestampElement = "timestamp";
constexpr const char* kCostElement = "cost";
constexpr const char* kBossElement = "boss";
constexpr const char* kZoneElement = "zone";
constexpr const char* kItemNameElement = "itemname";
constexpr const char* kPlayerElement = "player";

// The enumerators index _fields, which is built from kFieldElements, so both must keep the same
// order; otherwise one element's text would be read as another's.
enum Field : std::size_t { itemNumber, timestamp, cost, boss, zone, itemName, player };

}  // namespace

const std::array<const char*, 7> LootHistoryParser::kFieldElements = {
    kItemNumberElement, kTimestampElement, kCostElement,  kBossElement,
    kZoneElement,       kItemNameElement,  kPlayerElement};

LootHistoryParser::LootHistoryParser(const NamesTableHolder* namesTable) : _translator(namesTable) {}

void LootHistoryParser::convert(const tinyxml2::XMLNode* firstNode, IEntrySink& sink,
                                std::vector<std::string>& warnings) {
    forEachEntry(firstNode, entryElementOf(XmlType::lootHistory), _entriesSeen,
                 [&](const tinyxml2::XMLElement& entry, const EntryPosition& position) {
                     sink.startEntry(entryElementOf(XmlType::lootHistory), entry);
                     convertEntry(entry, position, sink, warnings);
                 });
}

void LootHistoryParser::finish(std::vector<std::string>& warnings) const {
    _translator.warnWhenNothingMatched(warnings);
}

void LootHistoryParser::convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                                     IEntrySink& sink, std::vector<std::string>& warnings) {
    _fields.read(entry, position);
    const std::uint32_t number =
        convertNumber(toUInt32, requireText(_fields[itemNumber], kItemNumberElement, position),
                      kItemNumberElement, position);
    // An empty timestamp becomes 0 instead of reaching toUInt64, which throws when there are no
    // digits.
    const std::uint64_t time = _fields[timestamp].empty()
                                   ? 0
                                   : convertNumber(toUInt64, _fields[timestamp], kTimestampElement, position);
    const std::int16_t points =
        convertNumber(toInt16, requireText(_fields[cost], kCostElement, position), kCostElement, position);
    const std::string_view name = requireText(_fields[itemName], kItemNameElement, position);
    // Translation comes before the checks below because the translated name is what the sink gets,
    // and a chat name from the table can itself need them. The view may point into the table, so
    // the table must stay in place until addLoot has run.
    const std::string_view receiver = _translator(requireText(_fields[player], kPlayerElement, position));

    requireNoControlCharacter(name, kItemNameElement, position);
    requireNoControlCharacter(receiver, kPlayerElement, position);
    // The item name is tested first and the first hit returns, so an entry with two bad texts
    // gives one warning, about the item.
    for (const auto& [text, field] :
         {std::pair{name, "the 'itemname' text"}, std::pair{receiver, "the 'player' text"}}) {
        if (const std::optional<Misreading> misreading = findMisreading(text)) {
            warnings.push_back(misreadingWarning(fmt::format("{} {}", position.kind, position.number), field,
                                                 text, *misreading));
            return;
        }
    }
    sink.addLoot(receiver, name, number, _fields[zone], _fields[boss], time, points);
}

}  // namespace vemra::tallymark::tallymarker::parsers
