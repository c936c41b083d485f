#include "app/core/DataEntry.h"

#include <iterator>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/core/JoinTexts.h"

namespace vemra::tallymark::tallymarker::data {

namespace {

void appendText(std::string& out, std::string_view text) { out.append(text); }

template <typename Integer>
void appendNumber(std::string& out, Integer value) {
    const fmt::format_int digits(value);
    out.append(digits.data(), digits.size());
}

}  // namespace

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

DkpEntry::DkpEntry(std::int16_t value, std::vector<std::string> players, ReasonKind reason)
    : value_(value), players_(std::move(players)), reason_(reason) {}

// The command is the clipboard's hot path, so it is appended piece by piece rather than
// through a format string; the text is "!dkp [add] [{players}] [{value}] [-] [{reason}]\n".
void DkpEntry::appendCommand(std::string& out) const {
    appendText(out, "!dkp [add] [");
    appendJoinedTexts(out, JoinedTexts{players_, ","});
    appendText(out, "] [");
    appendNumber(out, value_);
    appendText(out, "] [-] [");
    appendText(out, reasonKindText(reason_));
    appendText(out, "]\n");
}

void DkpEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Dkp entry:\nplayers - {players}\nvalue - {value}\nreason - {reason}\n",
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
      cost_(cost) {}

// Appended piece by piece like the points command; the text is
// "!dkp [add] [{player}] [{cost}] [{itemId}] [{itemName}]\n".
void LootEntry::appendCommand(std::string& out) const {
    appendText(out, "!dkp [add] [");
    appendText(out, player_);
    appendText(out, "] [");
    appendNumber(out, cost_);
    appendText(out, "] [");
    appendNumber(out, itemId_);
    appendText(out, "] [");
    appendText(out, itemName_);
    appendText(out, "]\n");
}

void LootEntry::appendDescription(std::string& out) const {
    fmt::format_to(
        std::back_inserter(out),
        "Loot entry:\nplayer - {player}\ncost - {cost}\nitem id - {itemId}\nitem name - {itemName}\n",
        fmt::arg("player", player_), fmt::arg("cost", cost_), fmt::arg("itemId", itemId_),
        fmt::arg("itemName", itemName_));
}

NameTranslationEntry::NameTranslationEntry(std::string discordName, std::string inGameName)
    : discordName_(std::move(discordName)), inGameName_(std::move(inGameName)) {}

void NameTranslationEntry::appendCommand(std::string& /*out*/) const {}

void NameTranslationEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Name translation entry:\nDiscord name - {discordName}\nIn-game name - {inGameName}\n",
                   fmt::arg("discordName", discordName_), fmt::arg("inGameName", inGameName_));
}

}  // namespace vemra::tallymark::tallymarker::data
