// A converter of one kind of CSV import, handed the whole file content.
#pragma once

#include <string>

#include "app/core/ParseResult.h"

namespace vemra::tallymark::tallymarker::parsers {

class ICsvParser {
public:
    virtual ~ICsvParser() = default;
    // The records, and warnings about rows that were read but are likely not what the file
    // meant.
    virtual ParseResult parse(const std::string& text) = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
