/*
 * Appends finished command lines to a string the caller owns, without clearing it, so repeated
 * calls build up a list of commands. Both line forms have four fields after [add]; a points line
 * puts a dash where a loot line has the item id.
 */
#include "app/core/CommandText.h"

#include <fmt/format.h>

#include "app/core/JoinTexts.h"

namespace vemra::tallymark::tallymarker::data {

namespace {

template <typename Integer>
void appendNumber(std::string& out, Integer value) {
    // The digits live in this local object's buffer, so they are copied out before it goes; -15 is
    // appended as "-15".
    const fmt::format_int digits(value);
    out.append(digits.data(), digits.size());
}

// The command is the clipboard's and the converter's hot path, so it is appended piece by
// piece rather than through a format string.
template <typename Item>
void appendPoints(std::string& out, std::span<const Item> players, std::int16_t value, ReasonKind reason) {
    out.append("!dkp [add] [");
    appendJoinedTexts(out, BasicJoinedTexts<Item>{players, ","});
    out.append("] [");
    appendNumber(out, value);
    out.append("] [-] [");
    out.append(reasonKindText(reason));
    out.append("]\n");
}

}  // namespace

// Both overloads forward to the one template, so owned strings and views give the same line.
void appendPointsCommand(std::string& out, std::span<const std::string> players, std::int16_t value,
                         ReasonKind reason) {
    appendPoints(out, players, value, reason);
}

void appendPointsCommand(std::string& out, std::span<const std::string_view> players, std::int16_t value,
                         ReasonKind reason) {
    appendPoints(out, players, value, reason);
}

// Names go in unescaped, so a bracket in either would shift the fields; callers must screen them
// first.
void appendLootCommand(std::string& out, std::string_view player, std::int16_t cost, std::uint32_t itemId,
                       std::string_view itemName) {
    out.append("!dkp [add] [");
    out.append(player);
    out.append("] [");
    appendNumber(out, cost);
    out.append("] [");
    appendNumber(out, itemId);
    out.append("] [");
    out.append(itemName);
    out.append("]\n");
}

}  // namespace vemra::tallymark::tallymarker::data
