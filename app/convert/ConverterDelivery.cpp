/*
 * Reads the options on parts and on the memory file, and shapes converted commands into the text
 * to print. readDeliveryOption stores the values in DeliveryOptions, from which deliverCommands
 * works out a part size and the choice of parts. deliverCommands also notes in printedLines which
 * command lines it gave out. deliverNewEntries wraps it: the store first filters the entries, and
 * afterwards those line numbers tell which of them to record.
 */
#include "app/convert/ConverterDelivery.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/core/MessageParts.h"
#include "app/core/SentSelection.h"

namespace vemra::tallymark::converter {

namespace {

namespace data = tallymarker::data;

// The member pointer lets a single loop in readDeliveryOption fill either field. smallest is the
// least value accepted, and expected completes the message after the word 'needs'.
struct NumberOption {
    std::string_view name;
    std::optional<std::size_t> DeliveryOptions::*field;
    std::size_t smallest;
    std::string_view expected;
};

constexpr std::string_view kSentOption = "--sent";

// The order of the rows does not matter although '--part' begins '--part-size': a name matches
// only where the argument ends after it or goes on with '='.
constexpr NumberOption kNumberOptions[] = {
    {"--part-size", &DeliveryOptions::partSize, 0,
     "a number of characters (UTF-16 code units; 0 turns parts off)"},
    {"--part", &DeliveryOptions::part, 1, "a part number from 1 on"},
};

// from_chars skips no spaces, takes no sign for an unsigned type and reports overflow, and the
// whole text must be used up: '12' gives 12, while '12x', '-1' and an empty text give nothing.
std::optional<std::size_t> wholeNumber(std::string_view text) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// A size of 0 gets here through '--part-size 0', which still counts as asking for parts.
std::string sizeNote(std::size_t partSize) {
    return partSize == 0 ? std::string("parts off") : fmt::format("at most {} characters each", partSize);
}

// Moves every part but the first along by the line feeds before it, from the last part on,
// so the commands' own buffer becomes the output without a second copy.
std::string withEmptyLinesBetween(std::string commands, const data::MessageParts& split) {
    // Take three parts of two bytes each, 'a', 'b' and 'c' with their line feeds: the text grows
    // from 6 to 8 bytes. The last part moves from offset 4 to 6 and a line feed goes to 5, then
    // the middle one moves from 2 to 3 and a line feed goes to 2. The split must hold at least one
    // part, or count - 1 would wrap around.
    const std::size_t count = split.parts.size();
    commands.resize(commands.size() + count - 1);
    // Going forwards instead, a moved part would overwrite the start of the next one before that
    // had moved.
    for (std::size_t index = count - 1; index >= 1; --index) {
        const data::MessagePart& part = split.parts[index];
        // Source and target overlap whenever a part is longer than index bytes, which memcpy does
        // not allow.
        std::memmove(commands.data() + part.begin + index, commands.data() + part.begin,
                     part.end - part.begin);
        commands[part.begin + index - 1] = '\n';
    }
    return commands;
}

}  // namespace

OptionMatch readDeliveryOption(std::span<const std::string_view> arguments, std::size_t& index,
                               DeliveryOptions& options, std::string& problem) {
    const std::string_view argument = arguments[index];
    // The character after the name is checked so that an argument such as '--sentinel' is not
    // taken for this option.
    if (argument == kSentOption ||
        (argument.starts_with(kSentOption) && argument[kSentOption.size()] == '=')) {
        if (argument == kSentOption && index + 1 == arguments.size()) {
            problem = "--sent needs the path of the memory file of entries sent";
            return OptionMatch::problem;
        }
        const std::string_view path =
            argument == kSentOption ? arguments[++index] : argument.substr(kSentOption.size() + 1);
        if (options.sentPath) {
            problem = "--sent is given more than once";
            return OptionMatch::problem;
        }
        options.sentPath = std::string(path);
        return OptionMatch::read;
    }
    for (const NumberOption& option : kNumberOptions) {
        std::string_view value;
        if (argument == option.name) {
            if (index + 1 == arguments.size()) {
                problem = fmt::format("{} needs {}", option.name, option.expected);
                return OptionMatch::problem;
            }
            value = arguments[++index];
        } else if (argument.starts_with(option.name) &&
                   argument.substr(option.name.size()).starts_with('=')) {
            value = argument.substr(option.name.size() + 1);
        } else {
            continue;
        }
        std::optional<std::size_t>& field = options.*option.field;
        const std::optional<std::size_t> number = wholeNumber(value);
        // A repeat is reported ahead of a bad value, so '--part 1 --part x' is told that --part is
        // given more than once. Either problem leaves the field as it was.
        if (field) {
            problem = fmt::format("{} is given more than once", option.name);
        } else if (!number || *number < option.smallest) {
            problem = fmt::format("{} needs {}, not '{}'", option.name, option.expected, value);
        } else {
            field = number;
            return OptionMatch::read;
        }
        return OptionMatch::problem;
    }
    return OptionMatch::other;
}

Delivery deliverCommands(std::string commands, const DeliveryOptions& options) {
    // Parts are asked for: without a parts option the commands stay whole, byte for byte what
    // the converter wrote before there were parts.
    const std::size_t partSize =
        options.partsAsked() ? options.partSize.value_or(data::kDefaultPartSize) : std::size_t{0};
    // Split even when the commands stay whole, because deliverNewEntries needs the line count.
    // With --part alone the default size applies.
    const data::MessageParts split = data::splitIntoParts(commands, partSize);
    Delivery delivery;
    if (!options.partsAsked() && split.parts.size() == 1) {
        delivery.printedLines.lineCount = split.parts[0].lineCount;
        delivery.standardOutput = std::move(commands);
        return delivery;
    }
    for (const std::string& warning : split.warnings) {
        delivery.standardError += fmt::format("warning: {}\n", warning);
    }
    const std::size_t count = split.parts.size();
    if (options.part) {
        // readDeliveryOption refuses part 0, so only the upper end is checked here and the
        // subtraction below cannot wrap around.
        if (*options.part > count) {
            delivery.usageProblem =
                fmt::format("--part {} asks for a part past the last: the commands make {} {}", *options.part,
                            count, count == 1 ? "part" : "parts");
            return delivery;
        }
        const data::MessagePart& part = split.parts[*options.part - 1];
        delivery.printedLines.firstLine = part.firstLine;
        delivery.printedLines.lineCount = part.lineCount;
        delivery.standardOutput = data::partText(commands, part);
        delivery.standardError +=
            fmt::format("info: part {} of {} ({})\n", *options.part, count, sizeNote(partSize));
        return delivery;
    }
    delivery.standardError += count == 1 ? fmt::format("info: 1 part ({})\n", sizeNote(partSize))
                                         : fmt::format("info: {} parts ({}), one empty line between them\n",
                                                       count, sizeNote(partSize));
    // Counts command lines, not the empty lines put between parts: a last part with firstLine 40
    // and 10 lines gives 50.
    delivery.printedLines.lineCount = split.parts.back().firstLine + split.parts.back().lineCount;
    delivery.standardOutput = withEmptyLinesBetween(std::move(commands), split);
    return delivery;
}

Delivery deliverNewEntries(const data::EntryList& entries, const DeliveryOptions& options,
                           data::SentEntriesStore& store, data::SentTime now) {
    const std::vector<data::SentKey> keys = data::sentKeysOf(entries);
    const data::SentClassification classified = store.classify(keys);
    data::SelectedEntries selected = data::selectEntries(entries, keys, classified, true);
    Delivery delivery = deliverCommands(std::move(selected.commands), options);
    // A part past the last prints nothing, so nothing may be recorded, or entries nobody has seen
    // would be left out next time. selected has given up its command text by now, so the line
    // range says what was printed.
    if (!delivery.usageProblem) {
        store.recordSent(data::keysOfPart(selected, delivery.printedLines), now);
    }
    std::string notes;
    // Collected only now, so that problems met while recording are reported along with those from
    // classifying.
    for (const std::string& problem : store.takeProblems()) {
        notes += fmt::format("warning: {}\n", problem);
    }
    notes += fmt::format("info: {} of the {} entries were printed before and are left out\n",
                         classified.sentBeforeCount, classified.entryCount());
    delivery.standardError = notes + delivery.standardError;
    return delivery;
}

}  // namespace vemra::tallymark::converter
