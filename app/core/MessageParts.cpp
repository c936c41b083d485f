/*
 * Measures UTF-8 text in UTF-16 code units and cuts commands into parts by that measure.
 * utf16Length steps through the text with characterBytes, which takes one character or one
 * malformed piece at a time under the rule for its first byte. splitIntoParts measures each line
 * this way and gathers whole lines until the next would exceed the part size. The parts hold only
 * offsets, so partText needs the same commands they were cut from.
 */
#include "app/core/MessageParts.h"

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::data {

namespace {

// Only the second byte has a range that depends on the first; later bytes are always 0x80 to 0xBF,
// so they need no fields here.
struct SequenceRule {
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};

// The well-formed UTF-8 sequences by their first byte (the Unicode standard's table 3-7);
// length 0 for a byte that cannot start one.
SequenceRule sequenceRule(unsigned char first) {
    if (first >= 0xC2 && first <= 0xDF) {
        return {2, 0x80, 0xBF};
    }
    // A second byte below 0xA0 would spell a character that fits in two bytes, which UTF-8
    // forbids.
    if (first == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    // Second bytes from 0xA0 up would encode the surrogates U+D800 to U+DFFF, which are not
    // characters.
    if (first == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (first >= 0xE1 && first <= 0xEF) {
        return {3, 0x80, 0xBF};
    }
    if (first == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (first >= 0xF1 && first <= 0xF3) {
        return {4, 0x80, 0xBF};
    }
    // The upper bound 0x8F ends the range at U+10FFFF, the last code point.
    if (first == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {0, 0, 0};
}

// How many bytes from `text[0]` on belong to one character or to one malformed piece, which
// a decoder replaces by one U+FFFD: a valid start and the continuation bytes that still fit
// it.
std::size_t characterBytes(std::string_view text, bool& valid) {
    const auto first = static_cast<unsigned char>(text[0]);
    valid = first < 0x80;
    if (valid) {
        return 1;
    }
    const SequenceRule rule = sequenceRule(first);
    if (rule.length == 0) {
        return 1;
    }
    std::size_t taken = 1;
    // A byte that does not fit is left for the next call, where it may start a character of its
    // own. E2 82 41 gives a malformed piece of two bytes, then a valid 'A'.
    while (taken < rule.length && taken < text.size()) {
        const auto next = static_cast<unsigned char>(text[taken]);
        const unsigned char low = taken == 1 ? rule.secondLow : 0x80;
        const unsigned char high = taken == 1 ? rule.secondHigh : 0xBF;
        if (next < low || next > high) {
            break;
        }
        ++taken;
    }
    valid = taken == rule.length;
    return taken;
}

std::string tooLongWarning(const MessagePart& part, std::size_t partNumber, std::size_t partSize) {
    return fmt::format(
        "line {} of the commands is {} characters long, more than a part may hold ({}): it is part {} on "
        "its own, and the chat will not take it as one message.",
        part.firstLine + 1, part.length, partSize, partNumber);
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        bool valid = false;
        const std::size_t bytes = characterBytes(text, valid);
        // Only four-byte sequences lie beyond the Basic Multilingual Plane and need a surrogate
        // pair; a malformed piece counts as one unit whatever its size.
        units += valid && bytes == 4 ? 2 : 1;
        text.remove_prefix(bytes);
    }
    return units;
}

std::string_view partText(std::string_view commands, const MessagePart& part) {
    return commands.substr(part.begin, part.end - part.begin);
}

MessageParts splitIntoParts(std::string_view commands, std::size_t partSize) {
    MessageParts result;
    // No text is longer in UTF-16 units than in UTF-8 bytes.
    if (partSize == 0 || commands.size() <= partSize) {
        std::size_t lines = 0;
        for (const char c : commands) {
            lines += c == '\n' ? 1 : 0;
        }
        // Counts a last line that has no line feed: "a\nb" has one line feed but two lines.
        lines += !commands.empty() && commands.back() != '\n' ? 1 : 0;
        result.parts.push_back({0, commands.size(), 0, lines, utf16Length(commands)});
        return result;
    }
    MessagePart current;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < commands.size(); ++lineNumber) {
        const std::size_t lineFeed = commands.find('\n', start);
        const std::size_t end = lineFeed == std::string_view::npos ? commands.size() : lineFeed + 1;
        const std::size_t length = utf16Length(commands.substr(start, end - start));
        // Reaching the size exactly still fits: with a part size of 10, lines of 6, 4 and 3 units
        // give parts of 10 and 3. The lineCount test keeps an overlong first line from pushing an
        // empty part before it.
        if (current.lineCount > 0 && current.length + length > partSize) {
            result.parts.push_back(current);
            current = {start, start, lineNumber, 0, 0};
        }
        current.end = end;
        current.length += length;
        ++current.lineCount;
        if (length > partSize) {
            // The current part is not in the list yet, so its number counted from 1 is the list's
            // size plus one. It holds just this line, since any earlier lines were pushed above,
            // and the next line will not fit either.
            result.warnings.push_back(tooLongWarning(current, result.parts.size() + 1, partSize));
        }
        start = end;
    }
    // The text is not empty here, so the last part holds at least one line.
    result.parts.push_back(current);
    return result;
}

}  // namespace vemra::tallymark::tallymarker::data
