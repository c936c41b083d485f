// Fuzzes the conversion of an export, optionally after importing a names table: the input is
// the export alone, or a names CSV, one NUL byte and the export.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/EntryTexts.h"
#include "app/core/NameTranslationParser.h"
#include "app/core/XmlParserRegistry.h"
#include "app/core/fuzz/FuzzChecks.h"

namespace {

namespace core = vemra::tallymark::tallymarker;
using core::fuzz::require;

struct Outcome {
    bool converted = false;
    std::string commands;
    std::string descriptions;
    std::vector<std::string> warnings;
    std::string error;
};

Outcome convert(std::string_view input) {
    Outcome outcome;
    core::parsers::NamesTableHolder names;
    const std::size_t nul = input.find('\0');
    try {
        if (nul != std::string_view::npos) {
            const auto table =
                core::parsers::NameTranslationParser(&names).parse(std::string(input.substr(0, nul)));
            outcome.warnings = table.warnings;
        }
        const std::string_view xml = nul == std::string_view::npos ? input : input.substr(nul + 1);
        const auto result = core::parsers::XmlParserRegistry(&names).parseText(xml, "fuzz.xml");
        outcome.converted = true;
        outcome.commands = core::data::joinCommands(result.entries);
        outcome.descriptions = core::data::joinDescriptions(result.entries);
        outcome.warnings.insert(outcome.warnings.end(), result.warnings.begin(), result.warnings.end());
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Outcome first = convert(input);
    core::fuzz::requirePrintable(first.error);
    for (const std::string& warning : first.warnings) {
        core::fuzz::requirePrintable(warning);
    }
    if (first.converted) {
        core::fuzz::requireCommandLines(first.commands);
    }

    const Outcome second = convert(input);
    require(second.converted == first.converted && second.commands == first.commands &&
                second.descriptions == first.descriptions && second.warnings == first.warnings &&
                second.error == first.error,
            "a second run gives the same output");
    return 0;
}
