// The kinds of history export, named once: each by its root element, with the element that
// holds one of its entries. The root element alone decides which kind an export is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

enum class XmlType : std::int32_t {
    dkpHistory = 0,
    lootHistory = 1,
};

inline constexpr XmlType kHistoryTypes[] = {XmlType::dkpHistory, XmlType::lootHistory};

// "dkphistory", "loothistory", and "unknown" for any other value.
std::string_view xmlTypeText(XmlType type);

// "historyentry" and "lootentry": the root's children that the parsers convert.
const char* entryElementOf(XmlType type);

// The history whose root element is named exactly `rootName` (case-sensitive); none for any
// other name.
std::optional<XmlType> historyOfRoot(std::string_view rootName);

}  // namespace vemra::tallymark::tallymarker::parsers
