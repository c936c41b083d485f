// Fuzzes the conversion of an export, optionally after importing a names table: the input is
// the export alone, or a names CSV, one NUL byte and the export.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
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

// Imports the names table when the input has one, then hands the export to `convertXml`,
// which fills the outcome from a registry that parses in pieces of `pieceSize` bytes where it
// can. What either step throws becomes the outcome's error.
template <typename ConvertXml>
Outcome convertWith(std::string_view input, std::size_t pieceSize, ConvertXml convertXml) {
    Outcome outcome;
    core::parsers::NamesTableHolder names;
    const std::size_t nul = input.find('\0');
    try {
        if (nul != std::string_view::npos) {
            outcome.warnings = core::parsers::NameTranslationParser(&names)
                                   .parse(std::string(input.substr(0, nul)))
                                   .warnings;
        }
        const std::string_view xml = nul == std::string_view::npos ? input : input.substr(nul + 1);
        core::parsers::XmlParserRegistry registry(&names, pieceSize);
        convertXml(registry, xml, outcome);
        outcome.converted = true;
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    return outcome;
}

template <typename Warnings>
void appendWarnings(Outcome& outcome, const Warnings& warnings) {
    outcome.warnings.insert(outcome.warnings.end(), warnings.begin(), warnings.end());
}

// Through the records, as the window converts.
Outcome convert(std::string_view input, std::size_t pieceSize) {
    return convertWith(input, pieceSize, [](auto& registry, std::string_view xml, Outcome& outcome) {
        const auto result = registry.parseText(xml, core::parsers::ImportSource::file("fuzz.xml"));
        outcome.commands = core::data::joinCommands(result.entries);
        outcome.descriptions = core::data::joinDescriptions(result.entries);
        appendWarnings(outcome, result.warnings);
        appendWarnings(outcome, result.historyWarnings);
    });
}

// Straight into command text, as the converter converts.
Outcome convertToText(std::string_view input, std::size_t pieceSize) {
    return convertWith(input, pieceSize, [](auto& registry, std::string_view xml, Outcome& outcome) {
        auto result = registry.convertTextToCommands(xml, core::parsers::ImportSource::file("fuzz.xml"));
        outcome.commands = std::move(result.commands);
        appendWarnings(outcome, result.warnings);
        appendWarnings(outcome, result.historyWarnings);
    });
}

bool sameCommands(const Outcome& a, const Outcome& b) {
    return a.converted == b.converted && a.commands == b.commands && a.warnings == b.warnings &&
           a.error == b.error;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t kWholeDocument = std::numeric_limits<std::size_t>::max();
    const Outcome first = convert(input, kWholeDocument);
    core::fuzz::requirePrintable(first.error);
    for (const std::string& warning : first.warnings) {
        core::fuzz::requirePrintable(warning);
    }
    if (first.converted) {
        core::fuzz::requireCommandLines(first.commands);
    }

    const Outcome second = convert(input, kWholeDocument);
    require(sameCommands(second, first) && second.descriptions == first.descriptions,
            "a second run gives the same output");
    // Small pieces cut the export at almost every entry.
    const Outcome pieces = convert(input, 16);
    require(sameCommands(pieces, first) && pieces.descriptions == first.descriptions,
            "parsing in pieces gives what the whole document gives");
    require(sameCommands(convertToText(input, 16), first),
            "the command text sink writes what the records write");
    return 0;
}
