#include "app/core/EntryTexts.h"

namespace vemra::tallymark::tallymarker::data {

std::string joinCommands(const EntryList& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        entry->appendCommand(text);
    }
    return text;
}

std::string joinDescriptions(const EntryList& entries)
{
    std::string text;
    for (const auto& entry : entries) {
        entry->appendDescription(text);
    }
    return text;
}

}  // namespace vemra::tallymark::tallymarker::data
