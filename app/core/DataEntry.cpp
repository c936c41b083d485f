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
    : _value(value), _players(std::move(players)), _reason(reason) {}

// The command is the clipboard's hot path, so it is appended piece by piece rather than
// through a format string; the text is "!dkp [add] [{players}] [{value}] [-] [{reason}]\n".
void DkpEntry::appendCommand(std::string& out) const {
    appendText(out, "!dkp [add] [");
    appendJoinedTexts(out, JoinedTexts{_players, ","});
    appendText(out, "] [");
    appendNumber(out, _value);
    appendText(out, "] [-] [");
    appendText(out, reasonKindText(_reason));
    appendText(out, "]\n");
}

void DkpEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Dkp entry:\nplayers - {players}\nvalue - {value}\nreason - {reason}\n",
                   fmt::arg("players", JoinedTexts{_players, ", "}), fmt::arg("value", _value),
                   fmt::arg("reason", reasonKindText(_reason)));
}

LootEntry::LootEntry(std::string player, std::string itemName, std::uint32_t itemId, std::string zone,
                     std::string boss, std::uint64_t timestamp, std::int16_t cost)
    : _player(std::move(player)),
      _itemName(std::move(itemName)),
      _itemId(itemId),
      _zone(std::move(zone)),
      _boss(std::move(boss)),
      _timestamp(timestamp),
      _cost(cost) {}

// Appended piece by piece like the points command; the text is
// "!dkp [add] [{player}] [{cost}] [{itemId}] [{itemName}]\n".
void LootEntry::appendCommand(std::string& out) const {
    appendText(out, "!dkp [add] [");
    appendText(out, _player);
    appendText(out, "] [");
    appendNumber(out, _cost);
    appendText(out, "] [");
    appendNumber(out, _itemId);
    appendText(out, "] [");
    appendText(out, _itemName);
    appendText(out, "]\n");
}

void LootEntry::appendDescription(std::string& out) const {
    fmt::format_to(
        std::back_inserter(out),
        "Loot entry:\nplayer - {player}\ncost - {cost}\nitem id - {itemId}\nitem name - {itemName}\n",
        fmt::arg("player", _player), fmt::arg("cost", _cost), fmt::arg("itemId", _itemId),
        fmt::arg("itemName", _itemName));
}

NameTranslationEntry::NameTranslationEntry(std::string discordName, std::string inGameName)
    : _discordName(std::move(discordName)), _inGameName(std::move(inGameName)) {}

void NameTranslationEntry::appendCommand(std::string& /*out*/) const {}

void NameTranslationEntry::appendDescription(std::string& out) const {
    fmt::format_to(std::back_inserter(out),
                   "Name translation entry:\nDiscord name - {discordName}\nIn-game name - {inGameName}\n",
                   fmt::arg("discordName", _discordName), fmt::arg("inGameName", _inGameName));
}

}  // namespace vemra::tallymark::tallymarker::data
