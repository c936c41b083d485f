// What converting one import gives back: the records, warnings about entries that were
// passed over and warnings about the history as a whole, which the caller shows to the user,
// and for a history which kind it is.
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
    // Such as a names table that matched not one player: no entry was passed over for them,
    // so they are no skipped entries.
    std::vector<std::string> historyWarnings;
    // The kind the history's root element gave; empty for a names import.
    std::optional<XmlType> history;
};

}  // namespace vemra::tallymark::tallymarker::parsers
