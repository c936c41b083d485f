// Reading the child elements of one history entry, shared by the two history parsers. The
// errors name the entry ("lootentry 4") and the element so the officer can find it.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include <tinyxml2.h>

namespace vemra::tallymark::tallymarker::parsers {

// Identifies an entry in messages: its element name and its 1-based position among the
// entries of the history.
struct EntryPosition {
    std::string_view kind;
    std::size_t number = 0;
};

// Calls `convert(entryElement, position)` for every child element named `kind` from
// `firstNode` on, passing over comments, text and elements of other names. `counted` holds
// the entries seen before and is counted on.
template <typename Convert>
void forEachEntry(const tinyxml2::XMLNode* firstNode, const char* kind, std::size_t& counted,
                  Convert&& convert) {
    EntryPosition position{kind, counted};
    for (const tinyxml2::XMLNode* node = firstNode; node != nullptr; node = node->NextSibling()) {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element != nullptr && std::strcmp(element->Name(), kind) == 0) {
            counted = ++position.number;
            convert(*element, position);
        }
    }
}

// The text of one field element as a document parsed without entity processing holds it:
// all its text and CDATA pieces joined, comments passed over, references replaced. A view
// into the document when the text is one piece without references, else into `storage`.
// Throws std::logic_error when the field holds an element or a reference to NUL.
std::string_view fieldText(const tinyxml2::XMLElement& field, std::string& storage, const char* name,
                           const EntryPosition& position);

// Appends `raw` to `out` with the predefined entities and character references replaced.
// A reference that names no character is kept as written. False when `raw` refers to NUL.
bool appendWithReferencesReplaced(std::string_view raw, std::string& out);

// The texts of the first child element of each of `names`, gathered in one pass over an
// entry's children. A missing element gives the empty view. The views stay valid until the
// next read or the document goes.
template <std::size_t N>
class EntryFields {
public:
    explicit EntryFields(const std::array<const char*, N>& names) : _names(names) {}

    void read(const tinyxml2::XMLElement& entry, const EntryPosition& position) {
        _texts = {};
        std::array<bool, N> found{};
        std::size_t remaining = N;
        for (const tinyxml2::XMLElement* child = entry.FirstChildElement(); child != nullptr && remaining > 0;
             child = child->NextSiblingElement()) {
            const char* name = child->Name();
            for (std::size_t index = 0; index < N; ++index) {
                if (!found[index] && name[0] == _names[index][0] && std::strcmp(name, _names[index]) == 0) {
                    found[index] = true;
                    --remaining;
                    _texts[index] = fieldText(*child, _storage[index], _names[index], position);
                    break;
                }
            }
        }
    }

    std::string_view operator[](std::size_t index) const { return _texts[index]; }

private:
    const std::array<const char*, N>& _names;
    std::array<std::string_view, N> _texts{};
    std::array<std::string, N> _storage;
};

// `text` itself, or a std::logic_error naming the entry and the element when it is empty
// (the element is missing or has no text).
std::string_view requireText(std::string_view text, const char* name, const EntryPosition& position);

// Rejects text bound for a command that holds a control character: a line break there
// would smuggle extra commands into the paste. Throws std::logic_error.
void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position);

std::string numberErrorText(const char* conversionText, std::string_view text, const char* name,
                            const EntryPosition& position);

// Runs the number conversion `convert(text)`; its std::invalid_argument or std::out_of_range
// comes back as the same kind of error whose text also says where the number stands:
// "historyentry 12, element 'dkp' ('32768'): stoi argument out of range".
template <typename Convert>
auto convertNumber(Convert&& convert, std::string_view text, const char* name,
                   const EntryPosition& position) {
    try {
        return convert(text);
    } catch (const std::invalid_argument& error) {
        throw std::invalid_argument(numberErrorText(error.what(), text, name, position));
    } catch (const std::out_of_range& error) {
        throw std::out_of_range(numberErrorText(error.what(), text, name, position));
    }
}

}  // namespace vemra::tallymark::tallymarker::parsers
