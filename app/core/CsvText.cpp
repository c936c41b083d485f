/*
 * Turns raw bytes into UTF-8 by trying encodings from the surest sign to the weakest.
 * decodeCsvText() looks for byte-order marks, refuses what has the NUL pattern of unmarked UTF-16,
 * accepts valid UTF-8 as it stands and reads what is left as Windows-1252. The decoders stop at
 * the first thing they cannot read and throw with its line, so no partly decoded text gets out.
 */
#include "app/core/CsvText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

#include "app/core/Utf8.h"
#include "app/core/Windows1252.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// The line `offset` is on, counted as editors count them: LF, CR LF and a lone CR each end
// one line.
std::size_t lineAt(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t at = 0; at < offset; ++at) {
        if (text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

std::string fromWindows1252(std::string_view bytes) {
    std::string text;
    // Room for some letters that grow to two or three bytes in UTF-8; a low guess costs a
    // reallocation, nothing more.
    text.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Where char is signed, a byte such as 0xE9 would be negative without the cast.
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const std::optional<std::uint32_t> codePoint = windows1252CodePoint(byte);
        if (!codePoint) {
            throw std::logic_error(fmt::format(
                "The names CSV is neither UTF-8 nor Windows-1252 text: line {} holds the byte 0x{:02X}, "
                "which Windows-1252 leaves undefined. Save the file as UTF-8 and import it again.",
                lineAt(bytes, at), byte));
        }
        appendUtf8(*codePoint, text);
    }
    return text;
}

// Takes the decoded text, not an offset into the bytes, because lineAt compares single bytes and
// would misjudge two-byte units. The line breaks decoded so far give the line of the broken
// character.
[[noreturn]] void throwBrokenUtf16(const std::string& decodedSoFar) {
    throw std::logic_error(
        fmt::format("The names CSV is UTF-16 text with a broken character on line {} (half of a surrogate "
                    "pair, or a last byte without its pair). Save the file again, as UTF-8, and import it "
                    "again.",
                    lineAt(decodedSoFar, decodedSoFar.size())));
}

std::string fromUtf16(std::string_view bytes, bool littleEndian) {
    // Needs two bytes at `at`. The bytes 41 00 give 0x0041 in little-endian order and 0x4100 in
    // big-endian order.
    const auto unitAt = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return littleEndian ? (second << 8U) | first : (first << 8U) | second;
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    // Stops short of a lone last byte, which leaves `at` below the size for the check after the
    // loop.
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t unit = unitAt(at);
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendUtf8(unit, text);
            continue;
        }
        // A pair must start with its high half, and the low half needs the bytes at + 2 and at + 3
        // to exist.
        if (unit > 0xDBFF || at + 3 >= bytes.size()) {
            throwBrokenUtf16(text);
        }
        const std::uint32_t low = unitAt(at + 2);
        if (low < 0xDC00 || low > 0xDFFF) {
            throwBrokenUtf16(text);
        }
        // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        appendUtf8(0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00), text);
        // Steps over the low half; the loop's own step covers the high one.
        at += 2;
    }
    if (at != bytes.size()) {
        throwBrokenUtf16(text);
    }
    return text;
}

// UTF-16 of mostly Latin letters has a NUL in one byte of nearly every pair, and all those
// NULs on the same side; UTF-8 and Windows-1252 text has none at all. A quarter of the pairs
// leaves room for names in other scripts between the separators and line breaks; one NUL
// byte alone is damage, not an encoding.
bool looksLikeUtf16(std::string_view bytes) {
    std::size_t evenNuls = 0;
    std::size_t oddNuls = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == '\0') {
            ++(at % 2 == 0 ? evenNuls : oddNuls);
        }
    }
    const std::size_t sideNuls = std::max(evenNuls, oddNuls);
    const std::size_t otherSideNuls = std::min(evenNuls, oddNuls);
    // An eighth of the bytes is a quarter of the pairs. In 80 bytes, 10 NULs on one side are
    // enough, with at most one on the other. Below 24 bytes the minimum of two decides.
    return sideNuls >= 2 && sideNuls >= bytes.size() / 8 && otherSideNuls <= sideNuls / 8;
}

}  // namespace

CsvText decodeCsvText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LittleEndianMark)) {
        return {fromUtf16(bytes.substr(kUtf16LittleEndianMark.size()), true), CsvEncoding::utf16LittleEndian};
    }
    if (bytes.starts_with(kUtf16BigEndianMark)) {
        return {fromUtf16(bytes.substr(kUtf16BigEndianMark.size()), false), CsvEncoding::utf16BigEndian};
    }
    if (bytes.starts_with(kUtf8Mark)) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    // Has to come before the UTF-8 check: NUL is valid UTF-8, so Latin letters with NULs between
    // them would pass as UTF-8.
    if (looksLikeUtf16(bytes)) {
        throw std::logic_error(
            "The names CSV looks like UTF-16 text without a byte-order mark (every other byte is a NUL "
            "byte). Save it as UTF-8, or as UTF-16 with a byte-order mark, and import it again.");
    }
    if (firstInvalidUtf8Byte(bytes) == std::string_view::npos) {
        return {std::string(bytes), CsvEncoding::utf8};
    }
    // A single invalid byte sends the whole text here, so valid UTF-8 sequences elsewhere in it
    // are read byte by byte as well.
    return {fromWindows1252(bytes), CsvEncoding::windows1252};
}

}  // namespace vemra::tallymark::tallymarker::parsers
