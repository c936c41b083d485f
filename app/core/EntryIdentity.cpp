/*
 * Reduces an entry's kind and its fields' names and texts to one canonical byte string and hashes
 * that to 128 bits. startEntry collects, sorts and serialises the fields; nextRecord then hashes
 * the same bytes again and again, each time with the next seed, so it depends on a startEntry
 * before it. The remaining functions write an identity as hexadecimal text and read it back.
 */
#include "app/core/EntryIdentity.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <fmt/format.h>
#include <tinyxml2.h>
#include <xxhash.h>

#include "app/core/XmlEntryFields.h"

namespace vemra::tallymark::tallymarker::data {

namespace {

// Walks the subtree depth first, so texts are joined in document order. Nodes that are neither
// text nor element, such as comments, add nothing.
void appendNodeText(const tinyxml2::XMLNode& node, std::string& out) {
    for (const tinyxml2::XMLNode* child = node.FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* text = child->ToText()) {
            const std::size_t start = out.size();
            // A reference to NUL stops no identity: the piece is then taken as written.
            if (text->CData() || !parsers::appendWithReferencesReplaced(text->Value(), out)) {
                // Drops whatever a failed replacement may already have appended, so the raw text
                // does not follow half of itself.
                out.resize(start);
                out += text->Value();
            }
        } else if (child->ToElement() != nullptr) {
            appendNodeText(*child, out);
        }
    }
}

// Each text behind its length, so no two lists of texts make the same bytes.
void appendCounted(std::string_view text, std::string& out) {
    // Little-endian whatever the machine, so a memory file means the same everywhere.
    const std::uint64_t size = text.size();
    // Lowest byte first: a length of 258 (0x102) gives the bytes 02, 01 and then six zeros.
    for (unsigned shift = 0; shift < 64; shift += 8) {
        out += static_cast<char>((size >> shift) & 0xFF);
    }
    out += text;
}

// The text of a field that is one plain piece, as most are, without a copy.
std::optional<std::string_view> plainText(const tinyxml2::XMLElement& field) {
    // A field without children has an empty text, which differs from the nullopt that sends the
    // caller to appendNodeText.
    const tinyxml2::XMLNode* first = field.FirstChild();
    if (first == nullptr) {
        return std::string_view();
    }
    const tinyxml2::XMLText* only = first->NextSibling() == nullptr ? first->ToText() : nullptr;
    // CDATA is literal, so an ampersand in it is no reference; in other text one calls for the
    // slower path.
    if (only != nullptr && (only->CData() || std::strchr(only->Value(), '&') == nullptr)) {
        return std::string_view(only->Value());
    }
    return std::nullopt;
}

// Upper-case digits are refused, so an identity has just one accepted spelling.
bool hexDigitValue(char c, std::uint64_t& value) {
    if (c >= '0' && c <= '9') {
        value = static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<std::uint64_t>(c - 'a') + 10;
    } else {
        return false;
    }
    return true;
}

// The caller passes 16 digits, which fill the 64 bits exactly; with more, the first ones would be
// shifted out.
std::optional<std::uint64_t> hexHalf(std::string_view digits) {
    std::uint64_t value = 0;
    for (const char c : digits) {
        std::uint64_t digit = 0;
        if (!hexDigitValue(c, digit)) {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

}  // namespace

std::string identityText(const EntryIdentity& identity) {
    // The zero padding keeps small halves at 16 digits, the width identityFromText splits at.
    return fmt::format("{:016x}{:016x}", identity.high, identity.low);
}

std::optional<EntryIdentity> identityFromText(std::string_view text) {
    constexpr std::size_t kHalfDigits = 16;
    if (text.size() != 2 * kHalfDigits) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> high = hexHalf(text.substr(0, kHalfDigits));
    const std::optional<std::uint64_t> low = hexHalf(text.substr(kHalfDigits));
    if (!high || !low) {
        return std::nullopt;
    }
    return EntryIdentity{*high, *low};
}

void EntryIdentityBuilder::startEntry(std::string_view kind, const tinyxml2::XMLElement& entry) {
    std::size_t count = 0;
    for (const tinyxml2::XMLElement* field = entry.FirstChildElement(); field != nullptr;
         field = field->NextSiblingElement()) {
        // Slots are kept from entry to entry to reuse their memory, and both containers grow
        // together so one index serves both. Slots from `count` on may hold views of an earlier
        // entry and must not be read.
        if (_fields.size() <= count) {
            _fields.emplace_back();
            _storage.emplace_back();
        }
        auto& [name, text] = _fields[count];
        name = field->Name();
        if (const std::optional<std::string_view> plain = plainText(*field)) {
            text = *plain;
        } else {
            std::string& storage = _storage[count];
            storage.clear();
            appendNodeText(*field, storage);
            text = storage;
        }
        ++count;
    }
    // The order of the fields in the file is no part of the entry.
    std::sort(_fields.begin(), _fields.begin() + static_cast<std::ptrdiff_t>(count));
    // The pairs are sorted by name and then by text, so repeated field names also end up in a
    // fixed order.
    _canonical.clear();
    appendCounted(kind, _canonical);
    for (std::size_t index = 0; index < count; ++index) {
        appendCounted(_fields[index].first, _canonical);
        appendCounted(_fields[index].second, _canonical);
    }
    _recordIndex = 0;
}

EntryIdentity EntryIdentityBuilder::nextRecord() {
    // The index is the seed: the first record hashes with 0, the second with 1, over unchanged
    // bytes.
    const XXH128_hash_t hash = XXH3_128bits_withSeed(_canonical.data(), _canonical.size(), _recordIndex++);
    return {hash.high64, hash.low64};
}

}  // namespace vemra::tallymark::tallymarker::data
