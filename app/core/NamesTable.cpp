#include "app/core/NamesTable.h"

#include <utility>

#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

NamesTable::NamesTable(std::vector<std::unique_ptr<data::NameTranslationEntry>> entries)
    : entries_(std::move(entries))
{
    firstDiscordNameByInGameName_.reserve(entries_.size());
    for (const auto& entry : entries_) {
        firstDiscordNameByInGameName_.try_emplace(entry->inGameName(), &entry->discordName());
        anyDiscordNameHasControlCharacter_ =
            anyDiscordNameHasControlCharacter_ || containsControlCharacter(entry->discordName());
    }
}

const std::string* NamesTable::findDiscordName(std::string_view inGameName) const
{
    const auto found = firstDiscordNameByInGameName_.find(inGameName);
    return found == firstDiscordNameByInGameName_.end() ? nullptr : found->second;
}

NamesTableHolder& processNamesTable()
{
    static NamesTableHolder holder;
    return holder;
}

std::string translateName(std::string_view name, const NamesTableHolder* holder)
{
    if (name.empty() || holder == nullptr || !*holder) {
        return std::string(name);
    }
    const std::string* discordName = (*holder)->findDiscordName(name);
    return discordName != nullptr ? *discordName : std::string(name);
}

}  // namespace vemra::tallymark::tallymarker::parsers
