// Cutting the commands of an import into parts that each fit one chat message. The chat
// counts a message in UTF-16 code units, so that is the unit here: one for every character
// of the Basic Multilingual Plane, two for a character beyond it (most emoji), one for every
// byte that is not valid UTF-8 (the chat shows it as one replacement character).
//
// How the line feeds count: a part is a run of whole lines, each with the line feed that
// ends it, exactly as it goes on the clipboard, and every one of those line feeds counts one
// unit, the part's last included. So the size of a part is the size of the text the user
// pastes, never less, and the parts joined again are the commands byte for byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::tallymark::tallymarker::data {

// What a chat message may hold. A part size of 0 turns parts off.
inline constexpr std::size_t kDefaultPartSize = 2000;

// One part, as positions in the commands it was cut from. Lines are counted from 0; in the
// commands of a history, line i is the command of record i.
struct MessagePart {
    std::size_t begin = 0;  // byte offset of its first line
    std::size_t end = 0;    // byte offset just past its last line feed
    std::size_t firstLine = 0;
    std::size_t lineCount = 0;
    std::size_t length = 0;  // UTF-16 code units, line feeds included
};

struct MessageParts {
    // Never empty: commands that fit (empty ones too) make one part of everything.
    std::vector<MessagePart> parts;
    // One for every line that alone is longer than the part size.
    std::vector<std::string> warnings;
};

// Cuts `commands` only after a line feed, filling each part with as many lines as fit in
// `partSize` units. A line longer than that is a part of its own, with a warning. A last
// line without a line feed counts as it stands.
MessageParts splitIntoParts(std::string_view commands, std::size_t partSize);

// The bytes of `part` within the `commands` it was cut from.
std::string_view partText(std::string_view commands, const MessagePart& part);

// The length of UTF-8 `text` in UTF-16 code units, as the chat counts it.
std::size_t utf16Length(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::data
