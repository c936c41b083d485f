// Converts a points history ("dkphistory") into points-award records, one per entry, or one
// per distinct value when an entry gives each player a value of their own.
#pragma once

#include <cstdint>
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
    void convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position, ParseResult& result);
    void requireCommandSafePlayers(std::string_view playerString, const std::vector<std::string>& players,
                                   const EntryPosition& position) const;
    void addRecordPerValue(std::vector<std::string>& players, data::ReasonKind reason,
                           data::EntryList& entries);

    const NamesTableHolder* _namesTable;
    // Reused from entry to entry so the walk does not allocate for them.
    std::vector<std::string_view> _playerPieces;
    std::vector<std::string_view> _valuePieces;
    std::vector<std::int16_t> _values;
    std::vector<std::int16_t> _distinctValues;
};

}  // namespace vemra::tallymark::tallymarker::parsers
