#include "app/core/XmlEntryFields.h"

#include <stdexcept>

#include <fmt/format.h>

namespace vemra::tallymark::tallymarker::parsers {

std::string_view optionalText(const tinyxml2::XMLElement& entry, const char* name)
{
    const tinyxml2::XMLElement* element = entry.FirstChildElement(name);
    const char* text = element != nullptr ? element->GetText() : nullptr;
    return text != nullptr ? std::string_view(text) : std::string_view();
}

std::string_view requiredText(const tinyxml2::XMLElement& entry, const char* name, const EntryPosition& position)
{
    const std::string_view text = optionalText(entry, name);
    if (text.empty()) {
        throw std::logic_error(fmt::format("{} {}: the element '{}' is missing or empty.", position.kind,
                                           position.number, name));
    }
    return text;
}

namespace {

bool containsControlCharacter(std::string_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        // U+0080 to U+009F, encoded as 0xC2 0x80 to 0xC2 0x9F.
        if (byte == 0xC2 && at + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[at + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position)
{
    if (containsControlCharacter(text)) {
        throw std::logic_error(fmt::format(
            "{} {}: the text from '{}' holds a control character (such as a line break), which would break the bot "
            "command.",
            position.kind, position.number, name));
    }
}

}  // namespace vemra::tallymark::tallymarker::parsers
