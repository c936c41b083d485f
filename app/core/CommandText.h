// The one writer of bot command lines: a record's command and the line the converter writes
// straight from what a parser read come from here, so the clipboard and the converter
// cannot differ.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/core/ReasonKind.h"

namespace vemra::tallymark::tallymarker::data {

// "!dkp [add] [{players}] [{value}] [-] [{reason}]\n", the players joined by commas with
// trailing separators and white space trimmed.
void appendPointsCommand(std::string& out, std::span<const std::string> players, std::int16_t value,
                         ReasonKind reason);
void appendPointsCommand(std::string& out, std::span<const std::string_view> players, std::int16_t value,
                         ReasonKind reason);

// "!dkp [add] [{player}] [{cost}] [{itemId}] [{itemName}]\n".
void appendLootCommand(std::string& out, std::string_view player, std::int16_t cost, std::uint32_t itemId,
                       std::string_view itemName);

}  // namespace vemra::tallymark::tallymarker::data
