// Converts a points history ("dkphistory") into points-award records, one per entry, or one
// per distinct value when an entry gives each player a value of their own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/IXmlParser.h"
#include "app/core/NamesTable.h"
#include "app/core/XmlEntryFields.h"

namespace vemra::tallymark::tallymarker::parsers {

class DkpEntryParser final : public IXmlParser {
public:
    explicit DkpEntryParser(const NamesTableHolder* namesTable);

    ParseResult parse(const tinyxml2::XMLNode* firstNode) override;

private:
    static const std::array<const char*, 3> kFieldElements;

    void convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position, ParseResult& result);
    void requireCommandSafePlayers(std::string_view playerString, const std::vector<std::string>& players,
                                   const EntryPosition& position) const;
    void addRecordPerValue(std::vector<std::string>& players, data::ReasonKind reason,
                           const EntryPosition& position, ParseResult& result);
    // Adds the record, or a warning when `players` holds only empty names: such a record
    // would be a command that names no player.
    void addRecord(std::int16_t value, std::string_view valueText, std::vector<std::string> players,
                   data::ReasonKind reason, const EntryPosition& position, ParseResult& result) const;

    const NamesTableHolder* _namesTable;
    NameTranslator _translator;
    EntryFields<3> _fields{kFieldElements};
    // Reused from entry to entry so the walk does not allocate for them.
    std::vector<std::string_view> _playerPieces;
    std::vector<std::string_view> _valuePieces;
    std::vector<std::int16_t> _values;
    // Per entry: the distinct values in order of first appearance, and for every possible
    // value its group's index (or -1), so grouping is linear in the players.
    std::vector<std::int16_t> _distinctValues;
    std::vector<std::size_t> _firstPieceOfGroup;
    std::vector<std::int32_t> _groupOfValue;
};

}  // namespace vemra::tallymark::tallymarker::parsers
