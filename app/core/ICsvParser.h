// A converter of one kind of CSV import, handed the whole file content.
#pragma once

#include <string>

#include "app/core/DataEntry.h"

namespace vemra::tallymark::tallymarker::parsers {

class ICsvParser {
public:
    virtual ~ICsvParser() = default;
    virtual data::EntryList parse(const std::string& text) = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
