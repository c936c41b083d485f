// Reading the child elements of one history entry, shared by the two history parsers. The
// errors name the entry ("lootentry 4") and the element so the officer can find it.
#pragma once

#include <cstddef>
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
void forEachEntry(const tinyxml2::XMLNode* firstNode, std::string_view kind, Convert&& convert)
{
    EntryPosition position{kind, 0};
    for (const tinyxml2::XMLNode* node = firstNode; node != nullptr; node = node->NextSibling()) {
        const tinyxml2::XMLElement* element = node->ToElement();
        if (element != nullptr && kind == element->Name()) {
            ++position.number;
            convert(*element, position);
        }
    }
}

// The text of the first child element of that name, or the empty view when the element is
// missing or has no text.
std::string_view optionalText(const tinyxml2::XMLElement& entry, const char* name);

// As optionalText, but a missing or empty element is a std::logic_error.
std::string_view requiredText(const tinyxml2::XMLElement& entry, const char* name, const EntryPosition& position);

// Rejects text bound for a command that holds a control character (C0, DEL or C1): a line
// break there would smuggle extra commands into the paste. Throws std::logic_error.
void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position);

}  // namespace vemra::tallymark::tallymarker::parsers
