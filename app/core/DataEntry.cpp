#include "app/core/DataEntry.h"

#include <utility>

#include "app/core/JoinTexts.h"

namespace vemra::tallymark::tallymarker::data {

std::string DataEntry::command() const
{
    fmt::memory_buffer text;
    appendCommand(text);
    return fmt::to_string(text);
}

std::string DataEntry::description() const
{
    fmt::memory_buffer text;
    appendDescription(text);
    return fmt::to_string(text);
}

DkpEntry::DkpEntry(std::int16_t value, std::vector<std::string> players, ReasonKind reason)
    : value_(value), players_(std::move(players)), reason_(reason)
{
}

void DkpEntry::appendCommand(fmt::memory_buffer& out) const
{
    fmt::format_to(fmt::appender(out), "!dkp [add] [{players}] [{value}] [-] [{reason}]\n",
                   fmt::arg("players", JoinedTexts{players_, ","}), fmt::arg("value", value_),
                   fmt::arg("reason", reasonKindText(reason_)));
}

void DkpEntry::appendDescription(fmt::memory_buffer& out) const
{
    fmt::format_to(fmt::appender(out), "Dkp entry:\nplayers - {players}\nvalue - {value}\nreason - {reason}\n",
                   fmt::arg("players", JoinedTexts{players_, ", "}), fmt::arg("value", value_),
                   fmt::arg("reason", reasonKindText(reason_)));
}

LootEntry::LootEntry(std::string player, std::string itemName, std::uint32_t itemId, std::string zone,
                     std::string boss, std::uint64_t timestamp, std::int16_t cost)
    : player_(std::move(player)),
      itemName_(std::move(itemName)),
      itemId_(itemId),
      zone_(std::move(zone)),
      boss_(std::move(boss)),
      timestamp_(timestamp),
      cost_(cost)
{
}

void LootEntry::appendCommand(fmt::memory_buffer& out) const
{
    fmt::format_to(fmt::appender(out), "!dkp [add] [{player}] [{cost}] [{itemId}] [{itemName}]\n",
                   fmt::arg("player", player_), fmt::arg("cost", cost_), fmt::arg("itemId", itemId_),
                   fmt::arg("itemName", itemName_));
}

void LootEntry::appendDescription(fmt::memory_buffer& out) const
{
    fmt::format_to(fmt::appender(out),
                   "Loot entry:\nplayer - {player}\ncost - {cost}\nitem id - {itemId}\nitem name - {itemName}\n",
                   fmt::arg("player", player_), fmt::arg("cost", cost_), fmt::arg("itemId", itemId_),
                   fmt::arg("itemName", itemName_));
}

NameTranslationEntry::NameTranslationEntry(std::string discordName, std::string inGameName)
    : discordName_(std::move(discordName)), inGameName_(std::move(inGameName))
{
}

void NameTranslationEntry::appendCommand(fmt::memory_buffer& /*out*/) const {}

void NameTranslationEntry::appendDescription(fmt::memory_buffer& out) const
{
    fmt::format_to(fmt::appender(out), "Name translation entry:\nDiscord name - {discordName}\nIn-game name - {inGameName}\n",
                   fmt::arg("discordName", discordName_), fmt::arg("inGameName", inGameName_));
}

}  // namespace vemra::tallymark::tallymarker::data
