// Control characters in text bound for a bot command or a message: a line break in a command
// would start a new command in the chat paste, and one in a message could rewrite the
// officer's terminal.
#pragma once

#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

// True when `text` (UTF-8) holds a C0 control, DEL, a C1 control (U+0080 to U+009F) or one
// of the Unicode line and paragraph separators (U+2028, U+2029), which bots that split lines
// by Unicode rules treat as line breaks.
bool containsControlCharacter(std::string_view text);

// `text` with every such character written as an escape: "\x1b" for C0 controls and DEL,
// "\u0085" for C1 controls, "\u2028" for the separators. Everything else stays as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
