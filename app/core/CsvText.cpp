#include "app/core/CsvText.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// Windows-1252 from 0x80 to 0x9F; zero marks the five bytes it leaves undefined. The rest of
// its upper half is ISO-8859-1, whose bytes are their own code points.
constexpr std::array<std::uint16_t, 32> kWindows1252From0x80 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

void appendAsUtf8(std::uint32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at `at`, or 0. The second byte's range rules
// out overlong forms, surrogates and values past U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t next = 1; next < length; ++next) {
        const auto byte = static_cast<unsigned char>(text[at + next]);
        const unsigned char low = next == 1 ? secondLow : 0x80;
        const unsigned char high = next == 1 ? secondHigh : 0xBF;
        if (byte < low || byte > high) {
            return 0;
        }
    }
    return length;
}

bool isUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceAt(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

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
    text.reserve(bytes.size() + bytes.size() / 4);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80 || byte >= 0xA0) {
            appendAsUtf8(byte, text);
            continue;
        }
        const std::uint16_t codePoint = kWindows1252From0x80[byte - 0x80];
        if (codePoint == 0) {
            throw std::logic_error(fmt::format(
                "The names CSV is neither UTF-8 nor Windows-1252 text: line {} holds the byte 0x{:02X}, "
                "which Windows-1252 leaves undefined. Save the file as UTF-8 and import it again.",
                lineAt(bytes, at), byte));
        }
        appendAsUtf8(codePoint, text);
    }
    return text;
}

[[noreturn]] void throwBrokenUtf16(const std::string& decodedSoFar) {
    throw std::logic_error(
        fmt::format("The names CSV is UTF-16 text with a broken character on line {} (half of a surrogate "
                    "pair, or a last byte without its pair). Save the file again, as UTF-8, and import it "
                    "again.",
                    lineAt(decodedSoFar, decodedSoFar.size())));
}

std::string fromUtf16(std::string_view bytes, bool littleEndian) {
    const auto unitAt = [&](std::size_t at) -> std::uint32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return littleEndian ? (second << 8U) | first : (first << 8U) | second;
    };
    std::string text;
    text.reserve(bytes.size());
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2) {
        const std::uint32_t unit = unitAt(at);
        if (unit < 0xD800 || unit > 0xDFFF) {
            appendAsUtf8(unit, text);
            continue;
        }
        if (unit > 0xDBFF || at + 3 >= bytes.size()) {
            throwBrokenUtf16(text);
        }
        const std::uint32_t low = unitAt(at + 2);
        if (low < 0xDC00 || low > 0xDFFF) {
            throwBrokenUtf16(text);
        }
        appendAsUtf8(0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00), text);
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
    if (looksLikeUtf16(bytes)) {
        throw std::logic_error(
            "The names CSV looks like UTF-16 text without a byte-order mark (every other byte is a NUL "
            "byte). Save it as UTF-8, or as UTF-16 with a byte-order mark, and import it again.");
    }
    if (isUtf8(bytes)) {
        return {std::string(bytes), CsvEncoding::utf8};
    }
    return {fromWindows1252(bytes), CsvEncoding::windows1252};
}

}  // namespace vemra::tallymark::tallymarker::parsers
