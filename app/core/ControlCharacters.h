// Control characters in text bound for a bot command: a line break there would start a new
// command in the chat paste.
#pragma once

#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

// True when `text` (UTF-8) holds a C0 control, DEL or a C1 control (U+0080 to U+009F).
bool containsControlCharacter(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
