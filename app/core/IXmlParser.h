// A converter of one kind of history export, handed the first child node of the document's
// root. Throws std::logic_error, std::invalid_argument or std::out_of_range on bad entries.
#pragma once

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "app/core/EntrySink.h"

namespace vemra::tallymark::tallymarker::parsers {

class IXmlParser {
public:
    virtual ~IXmlParser() = default;

    // Hands every entry from `firstNode` on to `sink`; `firstNode` may be null (an empty
    // root). Called again with the next part of the same history (a document holding the
    // following entries), it counts the entries on.
    virtual void convert(const tinyxml2::XMLNode* firstNode, IEntrySink& sink,
                         std::vector<std::string>& warnings) = 0;
    // Adds the warnings about the history as a whole, once its last part is converted; they
    // are kept apart from the skipped entries `convert` warns about.
    virtual void finish(std::vector<std::string>& warnings) const = 0;
};

}  // namespace vemra::tallymark::tallymarker::parsers
