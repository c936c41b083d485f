#include "app/core/DkpEntryParser.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/core/CommaSplit.h"
#include "app/core/ControlCharacters.h"
#include "app/core/NumberConversion.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr const char* kEntryElement = "historyentry";
constexpr const char* kPlayersElement = "playerstring";
constexpr const char* kDkpElement = "dkp";
constexpr const char* kReasonElement = "reason";
constexpr std::array<const char*, 3> kFieldElements = {kPlayersElement, kDkpElement, kReasonElement};

}  // namespace

DkpEntryParser::DkpEntryParser(const NamesTableHolder* namesTable) : namesTable_(namesTable) {}

ParseResult DkpEntryParser::parse(const tinyxml2::XMLNode* firstNode) {
    ParseResult result;
    forEachEntry(firstNode, kEntryElement,
                 [&](const tinyxml2::XMLElement& entry, const EntryPosition& position) {
                     convertEntry(entry, position, result);
                 });
    return result;
}

void DkpEntryParser::convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                                  ParseResult& result) {
    const auto [playerText, dkpText, reasonText] = childTexts(entry, kFieldElements);
    const std::string_view playerString = requireText(playerText, kPlayersElement, position);
    splitOnEveryComma(playerString, playerPieces_);
    std::vector<std::string> players;
    players.reserve(playerPieces_.size());
    for (const std::string_view piece : playerPieces_) {
        players.push_back(translateName(piece, namesTable_));
    }

    requireText(dkpText, kDkpElement, position);
    splitOnCommaRuns(dkpText, valuePieces_);
    const data::ReasonKind reason = data::reasonKindFromText(reasonText);

    if (valuePieces_.size() == 1) {
        const std::int16_t value = toInt16(dkpText);
        requireCommandSafePlayers(playerString, players, position);
        result.entries.push_back(std::make_unique<data::DkpEntry>(value, std::move(players), reason));
        return;
    }
    if (valuePieces_.size() == players.size()) {
        values_.clear();
        for (const std::string_view piece : valuePieces_) {
            values_.push_back(toInt16(piece));
        }
        requireCommandSafePlayers(playerString, players, position);
        addRecordPerValue(players, reason, result.entries);
        return;
    }
    result.warnings.push_back(fmt::format(
        "{} {} skipped: its dkp '{}' holds {} values for the {} players of playerstring '{}'.", position.kind,
        position.number, dkpText, valuePieces_.size(), players.size(), playerString));
}

// A clean export and a clean names table need no look at the single names: whatever the
// translation picks, it comes from one of the two.
void DkpEntryParser::requireCommandSafePlayers(std::string_view playerString,
                                               const std::vector<std::string>& players,
                                               const EntryPosition& position) const {
    const bool tableIsClean =
        namesTable_ == nullptr || !*namesTable_ || !(*namesTable_)->anyDiscordNameHasControlCharacter();
    if (tableIsClean && !containsControlCharacter(playerString)) {
        return;
    }
    for (const std::string& player : players) {
        requireNoControlCharacter(player, kPlayersElement, position);
    }
}

// Players sharing a value share one record; records follow the first appearance of each
// value, players keep their file order.
void DkpEntryParser::addRecordPerValue(std::vector<std::string>& players, data::ReasonKind reason,
                                       data::EntryList& entries) {
    distinctValues_.clear();
    for (const std::int16_t value : values_) {
        if (std::find(distinctValues_.begin(), distinctValues_.end(), value) == distinctValues_.end()) {
            distinctValues_.push_back(value);
        }
    }
    if (distinctValues_.size() == 1) {
        entries.push_back(
            std::make_unique<data::DkpEntry>(distinctValues_.front(), std::move(players), reason));
        return;
    }
    for (const std::int16_t value : distinctValues_) {
        std::vector<std::string> group;
        for (std::size_t index = 0; index < values_.size(); ++index) {
            if (values_[index] == value) {
                group.push_back(std::move(players[index]));
            }
        }
        entries.push_back(std::make_unique<data::DkpEntry>(value, std::move(group), reason));
    }
}

}  // namespace vemra::tallymark::tallymarker::parsers
