// What converting one history gives back: the records, and warnings about entries that were
// passed over, which the caller shows to the user.
#pragma once

#include <string>
#include <vector>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::parsers {

struct ParseResult {
    data::EntryList entries;
    std::vector<std::string> warnings;
};

}  // namespace vemra::tallymark::tallymarker::parsers
