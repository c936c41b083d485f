// What follows the root element of an export. The XML library stops reading at a closing
// tag that stands after the root's end and reports success, so whatever came after it would
// be dropped unseen; this finds such content in the text itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

// Where the first content after the root element's end begins, other than white space,
// comments and processing instructions; empty when there is none. `xml` is a document the
// library has parsed without an error, so its markup up to that point is well-formed.
std::optional<std::size_t> findContentAfterRoot(std::string_view xml);

// Names the content at the start of `rest` for a message: "a closing tag ('</x>')", "text"
// or "markup ('<!DOCTYPE x>')", with control characters escaped and long tags cut.
std::string describeContentAfterRoot(std::string_view rest);

}  // namespace vemra::tallymark::tallymarker::parsers
