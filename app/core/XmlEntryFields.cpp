/*
 * Turns the content of one XML field into plain text and raises the errors that name its entry. A
 * single piece with nothing to replace is returned as a view into the parsed document; anything
 * else is joined in the caller's storage, where each piece outside CDATA passes through the
 * reference scanner. The scanner tries the part between '&' and ';' as a name, then as a number,
 * and the outcome decides whether the reference is replaced, kept or rejected. The checks for
 * empty text and control characters expect this finished text, so they come after the reading.
 */
#include "app/core/XmlEntryFields.h"

#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"
#include "app/core/Utf8.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

struct Entity {
    std::string_view name;
    char character;
};

// A name must match whole and in lower case, so "&AMP;" stays as written.
constexpr Entity kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};

constexpr std::uint32_t kLargestCodePoint = 0x10FFFF;
// Bounds the search for a reference's ';', so a text full of '&' costs linear time. Longer
// than any entity name or "#x10FFFF", with room for leading zeros.
constexpr std::size_t kLongestReferenceBody = 32;

bool isSurrogate(std::uint32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

// The code point of "#65" or "#x41"; empty when the digits are missing, not digits or too
// large for any character.
std::optional<std::uint32_t> characterNumber(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') {
        return std::nullopt;
    }
    // Only a lower-case x marks hexadecimal: in "#X41" the X is taken for a decimal digit and
    // rejected.
    const bool hex = body[1] == 'x';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // "#x41" gives 4, then 4 * 16 + 1 = 65. Testing the limit after each digit keeps the next
        // product within 32 bits, however many digits follow.
        value = value * (hex ? 16 : 10) + digit;
        if (value > kLargestCodePoint) {
            return std::nullopt;
        }
    }
    return value;
}

// `no` keeps the '&' as text and lets the scan go on, while `nul` ends it.
enum class Replaced { no, yes, nul };

// Replaces the reference whose body (between '&' and ';') is `body`.
Replaced appendReference(std::string_view body, std::string& out) {
    for (const Entity& entity : kEntities) {
        if (body == entity.name) {
            out += entity.character;
            return Replaced::yes;
        }
    }
    const std::optional<std::uint32_t> codePoint = characterNumber(body);
    // A surrogate has no well-formed UTF-8, so "&#xD800;" is kept as written instead of being
    // encoded.
    if (!codePoint || isSurrogate(*codePoint)) {
        return Replaced::no;
    }
    if (*codePoint == 0) {
        return Replaced::nul;
    }
    appendUtf8(*codePoint, out);
    return Replaced::yes;
}

[[noreturn]] void throwElementInField(const tinyxml2::XMLElement& inner, const char* name,
                                      const EntryPosition& position) {
    throw std::logic_error(
        fmt::format("{} {}: the element '{}' holds the element '{}'; only text is read there.", position.kind,
                    position.number, name, escapeControlCharacters(inner.Name())));
}

[[noreturn]] void throwNulReference(const char* name, const EntryPosition& position) {
    throw std::logic_error(
        fmt::format("{} {}: the element '{}' refers to the character NUL (&#0;), which no "
                    "text of a command may hold.",
                    position.kind, position.number, name));
}

void appendPiece(const tinyxml2::XMLText& text, std::string& out, const char* name,
                 const EntryPosition& position) {
    const std::string_view raw = text.Value();
    // References have no meaning in CDATA, so "&amp;" there stays five characters.
    if (text.CData()) {
        out += raw;
    } else if (!appendWithReferencesReplaced(raw, out)) {
        throwNulReference(name, position);
    }
}

}  // namespace

// The scan resumes after a replaced reference and does not read its result again, so "&amp;lt;"
// gives "&lt;" and not "<". On false, `out` still holds what was appended before the reference to
// NUL.
bool appendWithReferencesReplaced(std::string_view raw, std::string& out) {
    std::size_t start = 0;
    for (std::size_t amp = raw.find('&'); amp != std::string_view::npos; amp = raw.find('&', start)) {
        out += raw.substr(start, amp - start);
        // The window ends 32 characters after the '&', the ';' included, so the longest body found
        // has 31.
        const std::size_t semicolon = raw.substr(0, amp + 1 + kLongestReferenceBody).find(';', amp + 1);
        const Replaced replaced = semicolon == std::string_view::npos
                                      ? Replaced::no
                                      : appendReference(raw.substr(amp + 1, semicolon - amp - 1), out);
        if (replaced == Replaced::nul) {
            return false;
        }
        if (replaced == Replaced::yes) {
            start = semicolon + 1;
        } else {
            // Only the '&' is passed, since the rejected body may hold a reference of its own:
            // "&a&amp;" fails with the body "a&amp", then finds "amp" and gives "&a&".
            out += '&';
            start = amp + 1;
        }
    }
    out += raw.substr(start);
    return true;
}

std::string_view fieldText(const tinyxml2::XMLElement& field, std::string& storage, const char* name,
                           const EntryPosition& position) {
    const tinyxml2::XMLNode* first = field.FirstChild();
    if (first == nullptr) {
        return {};
    }
    // A lone comment or element gives null too and is left to the loop below.
    const tinyxml2::XMLText* only = first->NextSibling() == nullptr ? first->ToText() : nullptr;
    if (only != nullptr && (only->CData() || std::strchr(only->Value(), '&') == nullptr)) {
        return only->Value();
    }
    // The caller may reuse `storage`, so text from an earlier field has to go first. A field of
    // comments alone leaves it empty, which requireText treats like a missing element.
    storage.clear();
    for (const tinyxml2::XMLNode* child = first; child != nullptr; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* text = child->ToText()) {
            appendPiece(*text, storage, name, position);
        } else if (const tinyxml2::XMLElement* inner = child->ToElement()) {
            throwElementInField(*inner, name, position);
        }
    }
    return storage;
}

// White space counts as text here: a field holding one blank passes.
std::string_view requireText(std::string_view text, const char* name, const EntryPosition& position) {
    if (text.empty()) {
        throw std::logic_error(fmt::format("{} {}: the element '{}' is missing or empty.", position.kind,
                                           position.number, name));
    }
    return text;
}

// Run this on text whose references are already replaced: "&#10;" holds no control character until
// fieldText turns it into a line break.
void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position) {
    if (containsControlCharacter(text)) {
        throw std::logic_error(
            fmt::format("{} {}: the text from '{}' holds a control character (such as a line break), which "
                        "would break the bot command.",
                        position.kind, position.number, name));
    }
}

std::string numberErrorText(const char* conversionText, std::string_view text, const char* name,
                            const EntryPosition& position) {
    return fmt::format("{} {}, element '{}' ('{}'): {}", position.kind, position.number, name,
                       escapeControlCharacters(text), conversionText);
}

}  // namespace vemra::tallymark::tallymarker::parsers
