/*
 * Converts a history that comes in one part, calling finish only after convert because its
 * warnings concern the whole history.
 */
#include "app/core/IXmlParser.h"

namespace vemra::tallymark::tallymarker::parsers {

ParseResult IXmlParser::parse(const tinyxml2::XMLNode* firstNode) {
    RecordSink sink;
    ParseResult result;
    convert(firstNode, sink, result.warnings);
    finish(result.historyWarnings);
    result.entries = sink.takeEntries();
    return result;
}

}  // namespace vemra::tallymark::tallymarker::parsers
