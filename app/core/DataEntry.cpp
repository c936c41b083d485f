/*
 * Builds the command and description texts of the three record kinds. The append methods do the
 * work and write behind whatever the buffer already holds; command() and description() in the base
 * class wrap them for callers who want one separate string. Constructors take strings and lists by
 * value and move them in, so a caller giving up its copy pays for no second one.
 */
#include "app/core/DataEntry.h"

#include <iterator>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/core/CommandText.h"
#include "app/core/JoinTexts.h"

namespace vemra::tallymark::tallymarker::data {

// Calls the virtual append, so a subclass that defines appendCommand gets this form with it and
// the two cannot drift apart.
std::string DataEntry::command() const {
    std::string text;
    appendCommand(text);
    return text;
}

std::string DataEntry::description() const {
    std::string text;
    appendDescription(text);
    return text;
}

DkpEntry::DkpEntry(std::int16_t value, std::vector<std::string> players, ReasonKind reason,
                   EntryIdentity identity)
    : DataEntry(identity), _value(value), _players(std::move(players)), _reason(reason) {}

void DkpEntry::appendCommand(std::string& out) const { appendPointsCommand(out, _players, _value, _reason); }

void DkpEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Dkp entry:\nplayers - {players}\nvalue - {value}\nreason - {reason}\n",
                   fmt::arg("players", JoinedTexts{_players, ", "}), fmt::arg("value", _value),
                   fmt::arg("reason", reasonKindText(_reason)));
}

// Player and item name are both strings, as are zone and boss, so arguments in the wrong order
// still compile.
LootEntry::LootEntry(std::string player, std::string itemName, std::uint32_t itemId, std::string zone,
                     std::string boss, std::uint64_t timestamp, std::int16_t cost, EntryIdentity identity)
    : DataEntry(identity),
      _player(std::move(player)),
      _itemName(std::move(itemName)),
      _itemId(itemId),
      _zone(std::move(zone)),
      _boss(std::move(boss)),
      _timestamp(timestamp),
      _cost(cost) {}

void LootEntry::appendCommand(std::string& out) const {
    // Cost goes before the item id here, the reverse of the constructor's order.
    appendLootCommand(out, _player, _cost, _itemId, _itemName);
}

// Zone, boss and timestamp are in neither text; they are reached through their accessors.
void LootEntry::appendDescription(std::string& out) const {
    fmt::format_to(
        std::back_inserter(out),
        "Loot entry:\nplayer - {player}\ncost - {cost}\nitem id - {itemId}\nitem name - {itemName}\n",
        fmt::arg("player", _player), fmt::arg("cost", _cost), fmt::arg("itemId", _itemId),
        fmt::arg("itemName", _itemName));
}

// Passes no identity to the base, so a names row keeps the default one.
NameTranslationEntry::NameTranslationEntry(std::string discordName, std::string inGameName)
    : _discordName(std::move(discordName)), _inGameName(std::move(inGameName)) {}

// Leaves the buffer untouched, so command() returns an empty string for a names row.
void NameTranslationEntry::appendCommand(std::string& /*out*/) const {}

void NameTranslationEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Name translation entry:\nDiscord name - {discordName}\nIn-game name - {inGameName}\n",
                   fmt::arg("discordName", _discordName), fmt::arg("inGameName", _inGameName));
}

}  // namespace vemra::tallymark::tallymarker::data
