/*
 * Implements the two receivers of parsed entries. One copies the texts into records it owns and
 * gives each the next identity of the current entry, so startEntry has to come before the entry's
 * records. The other appends command text directly to the caller's string and keeps no records.
 */
#include "app/core/EntrySink.h"

#include <memory>
#include <vector>

#include "app/core/CommandText.h"

namespace vemra::tallymark::tallymarker::parsers {

void RecordSink::addPoints(std::span<const std::string_view> players, std::int16_t value,
                           data::ReasonKind reason) {
    // The views end with the call, hence the string copies. Each record uses up one identity, so
    // the order of the calls decides which it gets.
    _entries.push_back(std::make_unique<data::DkpEntry>(
        value, std::vector<std::string>(players.begin(), players.end()), reason, _identities.nextRecord()));
}

void RecordSink::addLoot(std::string_view player, std::string_view itemName, std::uint32_t itemId,
                         std::string_view zone, std::string_view boss, std::uint64_t timestamp,
                         std::int16_t cost) {
    _entries.push_back(std::make_unique<data::LootEntry>(std::string(player), std::string(itemName), itemId,
                                                         std::string(zone), std::string(boss), timestamp,
                                                         cost, _identities.nextRecord()));
}

void CommandTextSink::addPoints(std::span<const std::string_view> players, std::int16_t value,
                                data::ReasonKind reason) {
    data::appendPointsCommand(_text, players, value, reason);
}

void CommandTextSink::addLoot(std::string_view player, std::string_view itemName, std::uint32_t itemId,
                              std::string_view /*zone*/, std::string_view /*boss*/,
                              std::uint64_t /*timestamp*/, std::int16_t cost) {
    data::appendLootCommand(_text, player, cost, itemId, itemName);
}

}  // namespace vemra::tallymark::tallymarker::parsers
