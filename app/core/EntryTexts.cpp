#include "app/core/EntryTexts.h"

namespace vemra::tallymark::tallymarker::data {

std::string joinCommands(const EntryList& entries) {
    // About the length of a raid's command; saves most of the regrowing of a large paste.
    constexpr std::size_t kTypicalCommandSize = 128;
    std::string text;
    text.reserve(entries.size() * kTypicalCommandSize);
    for (const auto& entry : entries) {
        entry->appendCommand(text);
    }
    return text;
}

std::string joinDescriptions(const EntryList& entries) {
    std::string text;
    for (const auto& entry : entries) {
        entry->appendDescription(text);
    }
    return text;
}

}  // namespace vemra::tallymark::tallymarker::data
