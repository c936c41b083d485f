// What of the converted commands the converter prints: everything, or parts that each fit a
// chat message (--part-size, --part), through the same splitting the window uses.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vemra::tallymark::converter {

struct DeliveryOptions {
    std::optional<std::size_t> partSize;
    std::optional<std::size_t> part;  // counted from 1

    bool partsAsked() const { return partSize.has_value() || part.has_value(); }
};

enum class OptionMatch { other, read, problem };

// Reads --part-size N or --part K (or --part-size=N, --part=K) at arguments[index], moving
// `index` past a value given separately. `problem` says what is wrong with a matched option.
OptionMatch readDeliveryOption(std::span<const std::string_view> arguments, std::size_t& index,
                               DeliveryOptions& options, std::string& problem);

struct Delivery {
    std::string standardOutput;
    // Whole lines for standard error: warnings and how many parts there are.
    std::string standardError;
    // Set when the options ask for a part the commands do not have.
    std::optional<std::string> usageProblem;
};

// Without part options, commands that fit one part come back unchanged and alone. Otherwise
// the output is part K, or all parts with one empty line between them, and standard error
// says how many parts there are.
Delivery deliverCommands(std::string commands, const DeliveryOptions& options);

}  // namespace vemra::tallymark::converter
