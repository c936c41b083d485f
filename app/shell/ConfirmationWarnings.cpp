/*
 * Builds the warnings' share of a message box's text, ready to be appended straight after a
 * sentence.
 */
#include "app/shell/ConfirmationWarnings.h"

#include <fmt/format.h>

namespace vemra::tallymark::scenes {

std::string confirmationWarningLines(const std::vector<std::string>& warnings) {
    std::string lines;
    const std::size_t shown = warnings.size() < kWarningsShownInFull ? warnings.size() : kWarningsShownInFull;
    for (std::size_t index = 0; index < shown; ++index) {
        lines += '\n';
        lines += warnings[index];
    }
    // Seven warnings give five lines and "and 2 more"; exactly five give no such line.
    if (warnings.size() > shown) {
        lines += fmt::format("\nand {} more", warnings.size() - shown);
    }
    return lines;
}

}  // namespace vemra::tallymark::scenes
