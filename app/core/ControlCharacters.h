// Control characters in text bound for a bot command or a message: a line break in a command
// would start a new command in the chat paste, one in a message could rewrite the officer's
// terminal, and bidirectional or invisible characters hide what a command says.
#pragma once

#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

// True when `text` (UTF-8) holds a C0 control, DEL, a C1 control (U+0080 to U+009F), one of
// the Unicode line and paragraph separators (U+2028, U+2029), which bots that split lines by
// Unicode rules treat as line breaks, a bidirectional control (U+202A to U+202E, U+2066 to
// U+2069), which shows the text after it in another order than the bot reads it, or a
// zero-width character (U+200B to U+200F, U+2060, U+FEFF), which the officer cannot see. A
// byte-order mark at the start of a file is the callers' to remove first.
bool containsControlCharacter(std::string_view text);

// `text` with every such character written as an escape: "\x1b" for C0 controls and DEL,
// "\u0085" for the others. Everything else stays as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::parsers
