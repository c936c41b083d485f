#include "app/core/BotMisreading.h"

#include <cstdint>
#include <cstring>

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

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

bool mayStartMisreading(char c) { return c == '[' || c == ']' || c == '@' || c == '<'; }

// Eight bytes at a time: does any byte start a misreading?
bool wordMayStartMisreading(std::uint64_t word) {
    const auto holds = [word](char c) {
        const std::uint64_t value = word ^ (kOnes * static_cast<unsigned char>(c));
        return ((value - kOnes) & ~value & kHighBits) != 0;
    };
    return holds('[') || holds(']') || holds('@') || holds('<');
}

// Where the first byte that may start a misreading stands, or the text's size.
std::size_t firstCandidate(std::string_view text, std::size_t from) {
    std::size_t at = from;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (wordMayStartMisreading(word)) {
            break;
        }
    }
    while (at < text.size() && !mayStartMisreading(text[at])) {
        ++at;
    }
    return at;
}

}  // namespace

// Every player of every entry passes here, so the bytes are looked at a word at a time.
std::optional<Misreading> findMisreading(std::string_view text) {
    for (std::size_t at = firstCandidate(text, 0); at < text.size(); at = firstCandidate(text, at + 1)) {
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
