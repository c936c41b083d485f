#include "app/core/DkpEntryParser.h"

#include <algorithm>
#include <limits>
#include <memory>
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

constexpr std::size_t kPossibleValues = std::size_t{1} << 16;

std::size_t slotOf(std::int16_t value) {
    return static_cast<std::size_t>(static_cast<std::int32_t>(value) -
                                    std::numeric_limits<std::int16_t>::min());
}

bool allEmpty(const std::vector<std::string>& players) {
    return std::all_of(players.begin(), players.end(),
                       [](const std::string& player) { return player.empty(); });
}

}  // namespace

const std::array<const char*, 3> DkpEntryParser::kFieldElements = {kPlayersElement, kDkpElement,
                                                                   kReasonElement};

DkpEntryParser::DkpEntryParser(const NamesTableHolder* namesTable)
    : _namesTable(namesTable), _translator(namesTable), _groupOfValue(kPossibleValues, -1) {}

ParseResult DkpEntryParser::parse(const tinyxml2::XMLNode* firstNode) {
    ParseResult result;
    forEachEntry(firstNode, kEntryElement,
                 [&](const tinyxml2::XMLElement& entry, const EntryPosition& position) {
                     convertEntry(entry, position, result);
                 });
    _translator.warnWhenNothingMatched(result.warnings);
    return result;
}

void DkpEntryParser::convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                                  ParseResult& result) {
    _fields.read(entry, position);
    const std::string_view playerString = requireText(_fields[0], kPlayersElement, position);
    splitOnEveryComma(playerString, _playerPieces);
    std::vector<std::string> players;
    players.reserve(_playerPieces.size());
    for (const std::string_view piece : _playerPieces) {
        players.emplace_back(_translator(piece));
    }

    const std::string_view dkpText = requireText(_fields[1], kDkpElement, position);
    splitOnCommaRuns(dkpText, _valuePieces);
    const data::ReasonKind reason = data::reasonKindFromText(_fields[2]);

    if (_valuePieces.size() == 1) {
        const std::int16_t value = convertNumber(toInt16, dkpText, kDkpElement, position);
        requireCommandSafePlayers(playerString, players, position);
        addRecord(value, dkpText, std::move(players), reason, position, result);
        return;
    }
    if (_valuePieces.size() == players.size()) {
        _values.clear();
        for (const std::string_view piece : _valuePieces) {
            _values.push_back(convertNumber(toInt16, piece, kDkpElement, position));
        }
        requireCommandSafePlayers(playerString, players, position);
        addRecordPerValue(players, reason, position, result);
        return;
    }
    result.warnings.push_back(
        fmt::format("{} {} skipped: its dkp '{}' holds {} values for the {} players of playerstring '{}'.",
                    position.kind, position.number, escapeControlCharacters(dkpText), _valuePieces.size(),
                    players.size(), escapeControlCharacters(playerString)));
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
                                       const EntryPosition& position, ParseResult& result) {
    _distinctValues.clear();
    _firstPieceOfGroup.clear();
    for (std::size_t index = 0; index < _values.size(); ++index) {
        std::int32_t& group = _groupOfValue[slotOf(_values[index])];
        if (group < 0) {
            group = static_cast<std::int32_t>(_distinctValues.size());
            _distinctValues.push_back(_values[index]);
            _firstPieceOfGroup.push_back(index);
        }
    }
    std::vector<std::vector<std::string>> groups(_distinctValues.size());
    for (std::size_t index = 0; index < _values.size(); ++index) {
        groups[static_cast<std::size_t>(_groupOfValue[slotOf(_values[index])])].push_back(
            std::move(players[index]));
    }
    for (std::size_t group = 0; group < groups.size(); ++group) {
        const std::int16_t value = _distinctValues[group];
        _groupOfValue[slotOf(value)] = -1;
        addRecord(value, _valuePieces[_firstPieceOfGroup[group]], std::move(groups[group]), reason, position,
                  result);
    }
}

void DkpEntryParser::addRecord(std::int16_t value, std::string_view valueText,
                               std::vector<std::string> players, data::ReasonKind reason,
                               const EntryPosition& position, ParseResult& result) const {
    if (allEmpty(players)) {
        result.warnings.push_back(
            fmt::format("{} {}: its dkp value '{}' belongs to no player (only empty names), "
                        "so it gives no command.",
                        position.kind, position.number, escapeControlCharacters(valueText)));
        return;
    }
    result.entries.push_back(std::make_unique<data::DkpEntry>(value, std::move(players), reason));
}

}  // namespace vemra::tallymark::tallymarker::parsers
