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

DkpEntryParser::DkpEntryParser(const NamesTableHolder* namesTable) : _namesTable(namesTable) {}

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
    splitOnEveryComma(playerString, _playerPieces);
    std::vector<std::string> players;
    players.reserve(_playerPieces.size());
    for (const std::string_view piece : _playerPieces) {
        players.push_back(translateName(piece, _namesTable));
    }

    requireText(dkpText, kDkpElement, position);
    splitOnCommaRuns(dkpText, _valuePieces);
    const data::ReasonKind reason = data::reasonKindFromText(reasonText);

    if (_valuePieces.size() == 1) {
        const std::int16_t value = toInt16(dkpText);
        requireCommandSafePlayers(playerString, players, position);
        result.entries.push_back(std::make_unique<data::DkpEntry>(value, std::move(players), reason));
        return;
    }
    if (_valuePieces.size() == players.size()) {
        _values.clear();
        for (const std::string_view piece : _valuePieces) {
            _values.push_back(toInt16(piece));
        }
        requireCommandSafePlayers(playerString, players, position);
        addRecordPerValue(players, reason, result.entries);
        return;
    }
    result.warnings.push_back(fmt::format(
        "{} {} skipped: its dkp '{}' holds {} values for the {} players of playerstring '{}'.", position.kind,
        position.number, dkpText, _valuePieces.size(), players.size(), playerString));
}

// A clean export and a clean names table need no look at the single names: whatever the
// translation picks, it comes from one of the two.
void DkpEntryParser::requireCommandSafePlayers(std::string_view playerString,
                                               const std::vector<std::string>& players,
                                               const EntryPosition& position) const {
    const bool tableIsClean =
        _namesTable == nullptr || !*_namesTable || !(*_namesTable)->anyDiscordNameHasControlCharacter();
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
    _distinctValues.clear();
    for (const std::int16_t value : _values) {
        if (std::find(_distinctValues.begin(), _distinctValues.end(), value) == _distinctValues.end()) {
            _distinctValues.push_back(value);
        }
    }
    if (_distinctValues.size() == 1) {
        entries.push_back(
            std::make_unique<data::DkpEntry>(_distinctValues.front(), std::move(players), reason));
        return;
    }
    for (const std::int16_t value : _distinctValues) {
        std::vector<std::string> group;
        for (std::size_t index = 0; index < _values.size(); ++index) {
            if (_values[index] == value) {
                group.push_back(std::move(players[index]));
            }
        }
        entries.push_back(std::make_unique<data::DkpEntry>(value, std::move(group), reason));
    }
}

}  // namespace vemra::tallymark::tallymarker::parsers
