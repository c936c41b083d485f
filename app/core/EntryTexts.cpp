#include "app/core/EntryTexts.h"

namespace vemra::tallymark::tallymarker::data {

std::string joinCommands(const EntryList& entries)
{
    // About the length of a raid's command; saves most of the regrowing of a large paste.
    constexpr std::size_t kTypicalCommandSize = 128;
    fmt::memory_buffer text;
    text.reserve(entries.size() * kTypicalCommandSize);
    for (const auto& entry : entries) {
        entry->appendCommand(text);
    }
    return fmt::to_string(text);
}

std::string joinDescriptions(const EntryList& entries)
{
    fmt::memory_buffer text;
    for (const auto& entry : entries) {
        entry->appendDescription(text);
    }
    return fmt::to_string(text);
}

}  // namespace vemra::tallymark::tallymarker::data
