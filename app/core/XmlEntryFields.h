// Reading the child elements of one history entry, shared by the two history parsers. The
// errors name the entry ("lootentry 4") and the element so the officer can find it.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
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
// `firstNode` on, passing over comments, text and elements of other names.
template <typename Convert>
void forEachEntry(const tinyxml2::XMLNode* firstNode, const char* kind, Convert&& convert) {
    EntryPosition position{kind, 0};
    for (const tinyxml2::XMLNode* node = firstNode; node != nullptr; node = node->NextSibling()) {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element != nullptr && std::strcmp(element->Name(), kind) == 0) {
            ++position.number;
            convert(*element, position);
        }
    }
}

// The texts of the first child element of each of `names`, gathered in one pass over the
// entry's children. A missing element, or one whose first child is no text, gives the
// empty view.
template <std::size_t N>
std::array<std::string_view, N> childTexts(const tinyxml2::XMLElement& entry,
                                           const std::array<const char*, N>& names) {
    std::array<std::string_view, N> texts{};
    std::array<bool, N> found{};
    std::size_t remaining = N;
    for (const tinyxml2::XMLElement* child = entry.FirstChildElement(); child != nullptr && remaining > 0;
         child = child->NextSiblingElement()) {
        const char* name = child->Name();
        for (std::size_t index = 0; index < N; ++index) {
            if (!found[index] && name[0] == names[index][0] && std::strcmp(name, names[index]) == 0) {
                found[index] = true;
                --remaining;
                const char* text = child->GetText();
                texts[index] = text != nullptr ? std::string_view(text) : std::string_view();
                break;
            }
        }
    }
    return texts;
}

// `text` itself, or a std::logic_error naming the entry and the element when it is empty
// (the element is missing or has no text).
std::string_view requireText(std::string_view text, const char* name, const EntryPosition& position);

// Rejects text bound for a command that holds a control character: a line break there
// would smuggle extra commands into the paste. Throws std::logic_error.
void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position);

}  // namespace vemra::tallymark::tallymarker::parsers
