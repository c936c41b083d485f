/*
 * Finds out which encoding an export declares and converts single-byte text to UTF-8. The two
 * steps are separate: declaredEncoding only looks at the declaration, and its result tells the
 * caller whether decodeToUtf8 is needed.
 */
#include "app/core/ExportEncoding.h"

#include <algorithm>
#include <cstdint>

#include "app/core/Utf8.h"
#include "app/core/Windows1252.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kXmlWhiteSpace = " \t\r\n";

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The value of the declaration's encoding attribute, or empty.
std::string_view encodingName(std::string_view declaration) {
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return {};
    }
    // Skips the 8 letters of "encoding". In <?xml encoding="ISO-8859-1" the word is at 6, the
    // equals sign at 14 and the quote at 15; the closing quote at 26 leaves the 10 characters from
    // 16.
    at = declaration.find_first_not_of(kXmlWhiteSpace, at + 8);
    if (at == std::string_view::npos || declaration[at] != '=') {
        return {};
    }
    at = declaration.find_first_not_of(kXmlWhiteSpace, at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) {
        return {};
    }
    // The value ends at the same kind of quote that opened it.
    const std::size_t end = declaration.find(declaration[at], at + 1);
    return end == std::string_view::npos ? std::string_view() : declaration.substr(at + 1, end - at - 1);
}

}  // namespace

ExportEncoding declaredEncoding(std::string_view xml) {
    const std::size_t start = xml.find_first_not_of(kXmlWhiteSpace);
    // White space must follow "<?xml", or a processing instruction such as <?xml-stylesheet would
    // pass for the declaration.
    if (start == std::string_view::npos || !xml.substr(start).starts_with("<?xml") ||
        xml.size() <= start + 5 || kXmlWhiteSpace.find(xml[start + 5]) == std::string_view::npos) {
        return ExportEncoding::utf8;
    }
    const std::size_t end = xml.find("?>", start);
    const std::string_view name =
        encodingName(xml.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (equalIgnoringCase(name, "ISO-8859-1")) {
        return ExportEncoding::iso88591;
    }
    if (equalIgnoringCase(name, "Windows-1252")) {
        return ExportEncoding::windows1252;
    }
    return ExportEncoding::utf8;
}

std::string decodeToUtf8(std::string_view bytes, ExportEncoding encoding) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte like 0xE9 could be negative and pass
        // as ASCII.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else if (encoding == ExportEncoding::windows1252) {
            // As Windows reads them: the undefined bytes become the control characters of the
            // same value, which no command takes.
            appendUtf8(windows1252CodePoint(byte).value_or(byte), text);
        } else {
            // An ISO-8859-1 byte is its own code point: 0xE9 is U+00E9, written as C3 A9. The
            // value utf8 would land here too, so text already in UTF-8 must not be passed.
            appendUtf8(byte, text);
        }
    }
    return text;
}

}  // namespace vemra::tallymark::tallymarker::parsers
