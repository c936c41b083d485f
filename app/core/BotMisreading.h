// Texts that the bot or the chat would read differently from what the officer sees: the
// command's fields are delimited by brackets, so a bracket in a name moves the fields, and
// the chat acts on mentions when the command is posted. Checked on every text bound for a
// command, by the names import for chat names and by the history parsers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vemra::tallymark::tallymarker::parsers {

struct Misreading {
    // What the text holds: "[", "]", "@everyone", "@here", "<@", "<#" or "<:".
    std::string_view found;
    // How it would be read, as the end of a sentence: "which the bot reads as ...".
    std::string_view effect;
};

// The first such text in `text`, if any.
std::optional<Misreading> findMisreading(std::string_view text);

// The warning for an entry skipped for it: "{subject} skipped: {field} '{text}' holds
// '{found}', {effect}.", with control characters of `text` escaped.
std::string misreadingWarning(std::string_view subject, std::string_view field, std::string_view text,
                              const Misreading& misreading);

}  // namespace vemra::tallymark::tallymarker::parsers
