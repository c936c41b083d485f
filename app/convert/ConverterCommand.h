// The command-line converter: turns a history export into the exact text the export screen
// puts on the clipboard, through the same registries and parsers.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace vemra::tallymark::converter {

inline constexpr std::string_view kProgramName = "pointbridge-convert";

enum ExitStatus : int {
    kSuccess = 0,
    kConversionFailed = 1,
    kUsageError = 2,
};

// What the process writes: `standardOutput` stays empty unless the status is kSuccess.
struct ConverterOutput {
    int status = kSuccess;
    std::string standardOutput;
    std::string standardError;
};

// `arguments` excludes the program name. Relative paths are taken from the working
// directory. An export path of "-" reads `standardInput`.
ConverterOutput runConverter(std::span<const std::string_view> arguments, std::FILE* standardInput = stdin);

}  // namespace vemra::tallymark::converter
