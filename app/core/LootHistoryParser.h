// Converts a loot history ("loothistory") into one loot record per entry.
#pragma once

#include "app/core/IXmlParser.h"
#include "app/core/NamesTable.h"
#include "app/core/XmlEntryFields.h"

namespace vemra::tallymark::tallymarker::parsers {

class LootHistoryParser final : public IXmlParser {
public:
    explicit LootHistoryParser(const NamesTableHolder* namesTable);

    ParseResult parse(const tinyxml2::XMLNode* firstNode) override;

private:
    void convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position,
                      ParseResult& result) const;

    const NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
