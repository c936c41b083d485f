// What converting one history gives back: the records, warnings about entries that were
// passed over and warnings about the history as a whole, which the caller shows to the user.
#pragma once

#include <string>
#include <vector>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::parsers {

struct ParseResult {
    data::EntryList entries;
    std::vector<std::string> warnings;
    // Such as a names table that matched not one player: no entry was passed over for them,
    // so they are no skipped entries.
    std::vector<std::string> historyWarnings;
};

}  // namespace vemra::tallymark::tallymarker::parsers
