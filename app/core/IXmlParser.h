// A converter of one kind of history export, handed the first child node of the document's
// root. Throws std::logic_error, std::invalid_argument or std::out_of_range on bad entries.
#pragma once

#include <tinyxml2.h>

#include "app/core/ParseResult.h"

namespace vemra::tallymark::tallymarker::parsers {

class IXmlParser {
public:
    virtual ~IXmlParser() = default;
    // `firstNode` may be null (an empty root).
    virtual ParseResult parse(const tinyxml2::XMLNode* firstNode) = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
