#include "app/core/BotMisreading.h"

#include <fmt/format.h>

#include "app/core/ControlCharacters.h"

namespace vemra::tallymark::tallymarker::parsers {

namespace {

constexpr std::string_view kPingEffect = "which pings the whole channel when the command is posted";
constexpr std::string_view kMentionEffect =
    "which the chat turns into a mention or a link when the command is posted";

// The misreadings that start with each of the bytes findMisreading stops at.
constexpr Misreading kMisreadings[] = {
    {"[", "which the bot reads as the start of a field"},
    {"]", "which the bot reads as the end of a field"},
    {"@everyone", kPingEffect},
    {"@here", kPingEffect},
    {"<@", kMentionEffect},
    {"<#", kMentionEffect},
    {"<:", kMentionEffect},
};

}  // namespace

std::optional<Misreading> findMisreading(std::string_view text) {
    for (std::size_t at = text.find_first_of("[]@<"); at != std::string_view::npos;
         at = text.find_first_of("[]@<", at + 1)) {
        const std::string_view rest = text.substr(at);
        for (const Misreading& misreading : kMisreadings) {
            if (rest.starts_with(misreading.found)) {
                return misreading;
            }
        }
    }
    return std::nullopt;
}

std::string misreadingWarning(std::string_view subject, std::string_view field, std::string_view text,
                              const Misreading& misreading) {
    return fmt::format("{} skipped: {} '{}' holds '{}', {}.", subject, field, escapeControlCharacters(text),
                       misreading.found, misreading.effect);
}

}  // namespace vemra::tallymark::tallymarker::parsers
