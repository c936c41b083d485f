// Loads a history export and runs the parser its root element asks for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/core/NamesTable.h"
#include "app/core/ParseResult.h"

namespace vemra::tallymark::tallymarker::parsers {

enum class XmlType : std::int32_t {
    dkpHistory = 0,
    lootHistory = 1,
};

// "dkphistory", "loothistory", and "unknown" for any other value.
std::string_view xmlTypeText(XmlType type);

class XmlParserRegistry {
public:
    explicit XmlParserRegistry(const NamesTableHolder* namesTable);

    // Throws std::logic_error when the file holds no element, is not well-formed XML or has a
    // root no parser reads; the parsers' own errors pass through.
    ParseResult parse(const std::string& path) const;

    // The same for an export already in memory; `path` only names it in messages.
    ParseResult parseText(std::string_view xml, const std::string& path) const;

private:
    const NamesTableHolder* _namesTable;
};

}  // namespace vemra::tallymark::tallymarker::parsers
