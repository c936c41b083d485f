// The Windows code page 1252, the text of a spreadsheet's CSV or an export saved on a Western
// European Windows: ISO-8859-1 but for 0x80 to 0x9F, where it has letters and punctuation
// and leaves five bytes undefined.
#pragma once

#include <cstdint>
#include <optional>

namespace vemra::tallymark::tallymarker::parsers {

// The code point of `byte`; empty for 0x81, 0x8D, 0x8F, 0x90 and 0x9D, which Windows-1252
// leaves undefined (Windows itself maps them to the control characters of the same value).
std::optional<std::uint32_t> windows1252CodePoint(unsigned char byte);

}  // namespace vemra::tallymark::tallymarker::parsers
