// Converts a loot history ("loothistory"): one looted item per entry.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "app/core/IXmlParser.h"
#include "app/core/NamesTable.h"
#include "app/core/XmlEntryFields.h"
#include "app/core/XmlType.h"

namespace vemra::tallymark::tallymarker::parsers {

class LootHistoryParser final : public IXmlParser {
public:
    explicit LootHistoryParser(const NamesTableHolder* namesTable);

    void convert(const tinyxml2::XMLNode* firstNode, IEntrySink& sink,
                 std::vector<std::string>& warnings) override;
    void finish(std::vector<std::string>& warnings) const override;

private:
    // Element names in the order of the Field enumerators in the source file.
    static const std::array<const char*, 7> kFieldElements;

    void convertEntry(const tinyxml2::XMLElement& entry, const EntryPosition& position, IEntrySink& sink,
                      std::vector<std::string>& warnings);

    // Its lookup counts add up over every convert call, and finish reads them.
    NameTranslator _translator;
    // Refilled by convertEntry for each entry, so nothing may rely on its contents once the next
    // entry is read. It is initialised from kFieldElements, whose length must equal the 7 given
    // here.
    EntryFields<7> _fields{kFieldElements};
    std::size_t _entriesSeen = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
