// Converts a points history ("dkphistory"): one award per entry, or one per distinct value
// when an entry gives each player a value of their own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/IXmlParser.h"
#include "app/core/NamesTable.h"
#include "app/core/XmlEntryFields.h"
#include "app/core/XmlType.h"

namespace vemra::tallymark::tallymarker::parsers {

class DkpEntryParser final : public IXmlParser {
public:
    explicit DkpEntryParser(const NamesTableHolder* namesTable);

    void convert(const tinyxml2::XMLNode* firstNode, IEntrySink& sink,
                 std::vector<std::string>& warnings) override;
    void finish(std::vector<std::string>& warnings) const override;

private:
    static const std::array<const char*, 3> kFieldElements;

    void convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position, IEntrySink& sink,
                      std::vector<std::string>& warnings);
    // Throws for a control character in a translated player; false, with a warning, when the
    // bot would misread one, so the entry gives no command.
    bool commandSafePlayers(std::string_view playerString, const EntryPosition& position,
                            std::vector<std::string>& warnings) const;
    void addAwardPerValue(data::ReasonKind reason, const EntryPosition& position, IEntrySink& sink,
                          std::vector<std::string>& warnings);
    // Hands the award on, or warns when `players` holds only empty names: such an award
    // would be a command that names no player.
    static void addAward(std::span<const std::string_view> players, std::int16_t value,
                         std::string_view valueText, data::ReasonKind reason, const EntryPosition& position,
                         IEntrySink& sink, std::vector<std::string>& warnings);

    const NamesTableHolder* _namesTable;
    NameTranslator _translator;
    EntryFields<3> _fields{kFieldElements};
    std::size_t _entriesSeen = 0;
    // Reused from entry to entry so the walk does not allocate for them.
    std::vector<std::string_view> _playerPieces;
    std::vector<std::string_view> _players;
    std::vector<std::string_view> _valuePieces;
    std::vector<std::int16_t> _values;
    // Per entry: the distinct values in order of first appearance, where each group's first
    // value stands, its players in file order, and for every possible value its group's
    // index (or -1), so grouping is linear in the players.
    std::vector<std::int16_t> _distinctValues;
    std::vector<std::size_t> _firstPieceOfGroup;
    std::vector<std::size_t> _groupStart;
    std::vector<std::string_view> _groupedPlayers;
    std::vector<std::int32_t> _groupOfValue;
};

}  // namespace vemra::tallymark::tallymarker::parsers
