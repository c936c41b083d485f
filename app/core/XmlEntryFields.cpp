#include "app/core/XmlEntryFields.h"

#include <stdexcept>

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

std::string_view requireText(std::string_view text, const char* name, const EntryPosition& position) {
    if (text.empty()) {
        throw std::logic_error(fmt::format("{} {}: the element '{}' is missing or empty.", position.kind,
                                           position.number, name));
    }
    return text;
}

void requireNoControlCharacter(std::string_view text, const char* name, const EntryPosition& position) {
    if (containsControlCharacter(text)) {
        throw std::logic_error(
            fmt::format("{} {}: the text from '{}' holds a control character (such as a line break), which "
                        "would break the bot "
                        "command.",
                        position.kind, position.number, name));
    }
}

}  // namespace vemra::tallymark::tallymarker::parsers
