/*
 * Turns points entries into awards for the sink. convert() walks the entries; convertEntry() reads
 * the fields, translates the names and matches the number of values to the number of players.
 * commandSafePlayers() can then stop the entry before addAward() passes on one shared award, or
 * addAwardPerValue() one for each distinct value. The scratch vectors are refilled from entry to
 * entry and hold views, so their contents are good for the current entry. finish() lets the
 * translator add its closing warning.
 */
#include "app/core/DkpEntryParser.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "app/core/BotMisreading.h"
#include "app/core/CommaSplit.h"
#include "app/core/ControlCharacters.h"
#include "app/core/NumberConversion.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr const char* kPlayersElement = "playerstring";
constexpr const char* kDkpElement = "dkp";
constexpr const char* kReasonElement = "reason";

constexpr std::size_t kPossibleValues = std::size_t{1} << 16;

// Shifts the value range to start at zero: -32768 goes to slot 0, 0 to 32768 and 32767 to 65535,
// the last of kPossibleValues.
std::size_t slotOf(std::int16_t value) {
    return static_cast<std::size_t>(static_cast<std::int32_t>(value) -
                                    std::numeric_limits<std::int16_t>::min());
}

bool allEmpty(std::span<const std::string_view> players) {
    return std::all_of(players.begin(), players.end(),
                       [](std::string_view player) { return player.empty(); });
}

}  // namespace

// The order fixes the indexes in convertEntry: _fields[0] is the players, [1] the dkp and [2] the
// reason.
const std::array<const char*, 3> DkpEntryParser::kFieldElements = {kPlayersElement, kDkpElement,
                                                                   kReasonElement};

DkpEntryParser::DkpEntryParser(const NamesTableHolder* namesTable)
    : _namesTable(namesTable), _translator(namesTable) {}

void DkpEntryParser::convert(const tinyxml2::XMLNode* firstNode, IEntrySink& sink,
                             std::vector<std::string>& warnings) {
    forEachEntry(firstNode, entryElementOf(XmlType::dkpHistory), _entriesSeen,
                 [&](const tinyxml2::XMLElement& entry, const EntryPosition& position) {
                     // Comes before the conversion, so the sink is told of an entry even when it
                     // then gives no award.
                     sink.startEntry(entryElementOf(XmlType::dkpHistory), entry);
                     convertEntry(entry, position, sink, warnings);
                 });
}

void DkpEntryParser::finish(std::vector<std::string>& warnings) const {
    _translator.warnWhenNothingMatched(warnings);
}

void DkpEntryParser::convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                                  IEntrySink& sink, std::vector<std::string>& warnings) {
    _fields.read(entry, position);
    const std::string_view playerString = requireText(_fields[0], kPlayersElement, position);
    splitOnEveryComma(playerString, _playerPieces);
    _players.clear();
    for (const std::string_view piece : _playerPieces) {
        // One name per piece, in file order, so that a player and a value with the same index
        // belong together.
        _players.push_back(_translator(piece));
    }

    const std::string_view dkpText = requireText(_fields[1], kDkpElement, position);
    splitOnCommaRuns(dkpText, _valuePieces);
    // Unlike the other two fields, the reason does not go through requireText.
    const data::ReasonKind reason = data::reasonKindFromText(_fields[2]);

    // One value is shared by the whole list. A single player with a single value also ends here,
    // not in the grouping below.
    if (_valuePieces.size() == 1) {
        const std::int16_t value = convertNumber(toInt16, dkpText, kDkpElement, position);
        if (commandSafePlayers(playerString, position, warnings)) {
            addAward(_players, value, dkpText, reason, position, sink, warnings);
        }
        return;
    }
    // Equal counts pair values and players by index: "10,5,10" for three players gives the second
    // one 5 and the others 10.
    if (_valuePieces.size() == _players.size()) {
        _values.clear();
        for (const std::string_view piece : _valuePieces) {
            _values.push_back(convertNumber(toInt16, piece, kDkpElement, position));
        }
        // Runs after the values are converted and before the first award, so one misread name
        // holds back the whole entry and not just its own group.
        if (commandSafePlayers(playerString, position, warnings)) {
            addAwardPerValue(reason, position, sink, warnings);
        }
        return;
    }
    // With other counts, such as two values for three players, there is no telling whose value is
    // whose, so no award is made.
    warnings.push_back(
        fmt::format("{} {} skipped: its dkp '{}' holds {} values for the {} players of playerstring "
                    "'{}'.",
                    position.kind, position.number, escapeControlCharacters(dkpText), _valuePieces.size(),
                    _players.size(), escapeControlCharacters(playerString)));
}

// A clean export and a clean names table need no look at the single names: whatever the
// translation picks, it comes from one of the two.
bool DkpEntryParser::commandSafePlayers(std::string_view playerString, const EntryPosition& position,
                                        std::vector<std::string>& warnings) const {
    // No holder, a holder without a table, and a table with no name marked for checking count the
    // same here.
    const bool tableIsClean =
        _namesTable == nullptr || !*_namesTable || !(*_namesTable)->anyDiscordNameNeedsCheck();
    if (tableIsClean && !containsControlCharacter(playerString) && !findMisreading(playerString)) {
        return true;
    }
    // A pass of its own over the names, so a control character in a late name throws before a
    // misreading in an earlier one can end the check with a mere warning.
    for (const std::string_view player : _players) {
        requireNoControlCharacter(player, kPlayersElement, position);
    }
    for (const std::string_view player : _players) {
        if (const std::optional<Misreading> misreading = findMisreading(player)) {
            warnings.push_back(misreadingWarning(fmt::format("{} {}", position.kind, position.number),
                                                 "the 'playerstring' name", player, *misreading));
            return false;
        }
    }
    // Reached when the raw text or the table gave cause to look, but the names picked for this
    // entry passed.
    return true;
}

// Players sharing a value share one award; awards follow the first appearance of each
// value, players keep their file order.
void DkpEntryParser::addAwardPerValue(data::ReasonKind reason, const EntryPosition& position,
                                      IEntrySink& sink, std::vector<std::string>& warnings) {
    // Most histories never give players values of their own: the table is made on first use.
    if (_groupOfValue.empty()) {
        // Holds -1 for "no group yet", which the first loop relies on when an entry begins.
        _groupOfValue.assign(kPossibleValues, -1);
    }
    _distinctValues.clear();
    _firstPieceOfGroup.clear();
    _groupStart.assign(1, 0);
    for (std::size_t index = 0; index < _values.size(); ++index) {
        std::int32_t& group = _groupOfValue[slotOf(_values[index])];
        if (group < 0) {
            group = static_cast<std::int32_t>(_distinctValues.size());
            _distinctValues.push_back(_values[index]);
            _firstPieceOfGroup.push_back(index);
            _groupStart.push_back(0);
        }
        // Counts one place to the right of the group, so the running sum below turns counts into
        // starts. Values 10, 5, 10 give 0, 2, 1 here and 0, 2, 3 after the sum.
        ++_groupStart[static_cast<std::size_t>(group) + 1];
    }
    for (std::size_t group = 1; group < _groupStart.size(); ++group) {
        _groupStart[group] += _groupStart[group - 1];
    }
    // No clearing needed: there are as many values as players, so the loop below overwrites each
    // place.
    _groupedPlayers.resize(_players.size());
    for (std::size_t index = 0; index < _values.size(); ++index) {
        const auto group = static_cast<std::size_t>(_groupOfValue[slotOf(_values[index])]);
        // The start doubles as the write position and finishes as the group's end. Players A, B, C
        // with 10, 5, 10 become A, C, B, and the ends are 2 and 3.
        _groupedPlayers[_groupStart[group]++] = _players[index];
    }
    // Since the starts have become ends, a group begins where the one before it ended.
    std::size_t start = 0;
    for (std::size_t group = 0; group < _distinctValues.size(); ++group) {
        const std::int16_t value = _distinctValues[group];
        // Puts back just the slot this group used; refilling 65536 slots per entry would cost far
        // more than a typical player list.
        _groupOfValue[slotOf(value)] = -1;
        const std::span<const std::string_view> players(_groupedPlayers.data() + start,
                                                        _groupStart[group] - start);
        start = _groupStart[group];
        // The value's text as first written in the entry, wanted for the warning about empty
        // names.
        addAward(players, value, _valuePieces[_firstPieceOfGroup[group]], reason, position, sink, warnings);
    }
}

void DkpEntryParser::addAward(std::span<const std::string_view> players, std::int16_t value,
                              std::string_view valueText, data::ReasonKind reason,
                              const EntryPosition& position, IEntrySink& sink,
                              std::vector<std::string>& warnings) {
    // One real name is enough to go on, and empty names beside it are passed along too. With
    // values per player, a group of empty names is dropped alone while the other groups still give
    // awards.
    if (allEmpty(players)) {
        warnings.push_back(
            fmt::format("{} {}: its dkp value '{}' belongs to no player (only empty names), so it "
                        "gives no command.",
                        position.kind, position.number, escapeControlCharacters(valueText)));
        return;
    }
    // The span lies in vectors that the next entry overwrites, so a sink that needs the names
    // later has to copy them.
    sink.addPoints(players, value, reason);
}

}  // namespace vemra::tallymark::tallymarker::parsers
