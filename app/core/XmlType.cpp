/*
 * Maps a history kind to its root and entry element names, and a root name back to its kind by
 * comparing it with what xmlTypeText gives, so both directions share one spelling.
 */
#include "app/core/XmlType.h"

namespace vemra::tallymark::tallymarker::parsers {

std::string_view xmlTypeText(XmlType type) {
    switch (type) {
        case XmlType::dkpHistory:
            return "dkphistory";
        case XmlType::lootHistory:
            return "loothistory";
    }
    // Reached for a value that is no enumerator, such as one cast from an integer.
    return "unknown";
}

const char* entryElementOf(XmlType type) {
    return type == XmlType::lootHistory ? "lootentry" : "historyentry";
}

std::optional<XmlType> historyOfRoot(std::string_view rootName) {
    for (const XmlType type : kHistoryTypes) {
        if (rootName == xmlTypeText(type)) {
            return type;
        }
    }
    return std::nullopt;
}

}  // namespace vemra::tallymark::tallymarker::parsers
