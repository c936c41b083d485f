// What of the converted commands the converter prints: everything, or parts that each fit a
// chat message (--part-size, --part), and only the entries not printed before (--sent),
// through the same splitting and the same memory of entries sent as the window.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/core/DataEntry.h"
#include "app/core/MessageParts.h"
#include "app/core/SentEntries.h"
#include "app/core/SentEntriesStore.h"

namespace vemra::tallymark::converter {

struct DeliveryOptions {
    std::optional<std::size_t> partSize;
    std::optional<std::size_t> part;  // counted from 1
    std::optional<std::string> sentPath;

    bool partsAsked() const { return partSize.has_value() || part.has_value(); }
};

enum class OptionMatch { other, read, problem };

// Reads --part-size N, --part K or --sent FILE (or --part-size=N, ...) at arguments[index], moving
// `index` past a value given separately. `problem` says what is wrong with a matched option.
OptionMatch readDeliveryOption(std::span<const std::string_view> arguments, std::size_t& index,
                               DeliveryOptions& options, std::string& problem);

struct Delivery {
    std::string standardOutput;
    // Whole lines for standard error: warnings and how many parts there are.
    std::string standardError;
    // Set when the options ask for a part the commands do not have.
    std::optional<std::string> usageProblem;
    // Which lines of the commands went to standard output (the byte offsets and length are
    // left out).
    tallymarker::data::MessagePart printedLines;
};

// Without part options, commands that fit one part come back unchanged and alone. Otherwise
// the output is part K, or all parts with one empty line between them, and standard error
// says how many parts there are.
Delivery deliverCommands(std::string commands, const DeliveryOptions& options);

// The same for the commands of the entries `store` does not know as sent; the entries
// printed are then recorded as sent at `now`. Standard error also says how many entries
// were left out, and any problem with the store's file.
Delivery deliverNewEntries(const tallymarker::data::EntryList& entries, const DeliveryOptions& options,
                           tallymarker::data::SentEntriesStore& store, tallymarker::data::SentTime now);

}  // namespace vemra::tallymark::converter
