// What converting one import gives back: the records, warnings about entries that were
// passed over, which the caller shows to the user, and for a history which kind it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/DataEntry.h"
#include "app/core/XmlType.h"

namespace vemra::tallymark::tallymarker::parsers {

struct ParseResult {
    data::EntryList entries;
    std::vector<std::string> warnings;
    // The kind the history's root element gave; empty for a names import.
    std::optional<XmlType> history;
};

}  // namespace vemra::tallymark::tallymarker::parsers
